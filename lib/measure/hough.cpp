// hough.cpp: the plain line Hough transform on the worker pool and the
// enhanced transform of gradient votes, with their shared accumulator image.
#include "measure/hough.h"

#include "frame/rows.h"
#include "geometry/affine.h"
#include "measure/angle.h"
#include "search/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <vector>

namespace mv {

int64_t houghHalfDiagonal(int64_t regionWidth, int64_t regionHeight) {
    const double w = static_cast<double>(regionWidth), h = static_cast<double>(regionHeight);
    return static_cast<int64_t>((std::sqrt(w * w + h * h) + 1) * 0.5);
}

HoughTables makeHoughTables() {
    HoughTables t{};
    for (int32_t l = 0; l < kHoughColumns; ++l) {
        if (l == 0 || l == 45 || l == 90 || l == 135) continue;
        // The conversion (l - 90) * (1/180) * pi, as the rotations use it.
        const double theta = (l - 90) * (1.0 / 180) * kPi;
        const double tangent = std::tan(theta);
        const double k = 1 / std::sqrt(tangent * tangent + 1);
        t.sinT[l] = static_cast<int32_t>(1024 * tangent * k);
        t.cosT[l] = static_cast<int32_t>(1024 * k);
    }
    return t;
}

namespace {

// Accumulators are column-major: column l holds its 2g + 1 distance rows and
// one spill bin for the votes whose row falls outside, which count as bin 0
// (column 0, row 0) once the columns are summed.
struct AccumulatorShape {
    int64_t g;
    size_t rows;    // 2g + 1
    size_t stride;  // rows + 1: the spill bin last
    size_t bins() const { return stride * kHoughColumns; }
};

AccumulatorShape accumulatorShape(int64_t g) {
    const auto rows = static_cast<size_t>(2 * g + 1);
    return {g, rows, rows + 1};
}

// Columns startAngle + 90 ... endAngle + 90 that exist; empty when from > to.
struct ColumnRange {
    int64_t from, to;
    bool contains(int64_t l) const { return l >= from && l <= to; }
};

ColumnRange columnRange(int32_t startAngle, int32_t endAngle) {
    return {std::max<int64_t>(int64_t{startAngle} + 90, 0),
            std::min<int64_t>(int64_t{endAngle} + 90, kHoughColumns - 1)};
}

// 255 * count / max truncated, for count <= max. Below 2^32 the product with
// the rounded reciprocal is the quotient or one less, which the test
// corrects; larger maxima divide in 128 bits.
class CountScale {
public:
    explicit CountScale(uint64_t max) : max_(max), inverse_(max != 0 ? 1.0 / static_cast<double>(max) : 0) {}
    uint8_t operator()(uint64_t count) const {
        if (count == 0) return 0;
        const uint64_t scaled = 255 * count;
        if (max_ < (uint64_t{1} << 32)) {
            auto q = static_cast<uint64_t>(static_cast<double>(scaled) * inverse_);
            if ((q + 1) * max_ <= scaled) ++q;
            return static_cast<uint8_t>(q);
        }
        __extension__ typedef unsigned __int128 Wide128;
        return static_cast<uint8_t>(Wide128{255} * count / max_);
    }

private:
    uint64_t max_;
    double inverse_;
};

// Largest count of each column, over its rows.
using ColumnMaxima = std::vector<uint64_t>;

// Bin 0 (column 0, row 0) is passed apart: the plain transform keeps the
// votes that fell outside in 64 bits beside narrower counts.
template <class Count>
void findColumnMaxima(const Count* acc, const AccumulatorShape& shape, uint64_t bin0, int32_t from,
                      int32_t to, ColumnMaxima& maxima) {
    for (int32_t l = from; l < to; ++l) {
        const Count* column = acc + static_cast<size_t>(l) * shape.stride;
        uint64_t most = l == 0 ? bin0 : column[0];
        for (size_t r = 1; r < shape.rows; ++r) most = std::max<uint64_t>(most, column[r]);
        maxima[static_cast<size_t>(l)] = most;
    }
}

uint64_t largestInRange(const ColumnMaxima& maxima, ColumnRange range) {
    uint64_t max = 0;
    for (int64_t l = range.from; l <= range.to; ++l) max = std::max(max, maxima[static_cast<size_t>(l)]);
    return max;
}

bool columnWritten(const ColumnMaxima& maxima, ColumnRange range, int32_t l) {
    return maxima[static_cast<size_t>(l)] != 0 && range.contains(l);
}

// The accumulator image of columns [from, to) into `image`, rows of 180
// bytes: counts of columns in range scaled to the largest of them, 0
// elsewhere and for empty columns, which are not read. Rows go in blocks, so
// that each column's counts of a block are read in one run.
template <class Count>
void scaleColumns(const Count* acc, const AccumulatorShape& shape, uint64_t bin0,
                  const ColumnMaxima& maxima, ColumnRange range, const CountScale& scale,
                  int32_t from, int32_t to, uint8_t* image) {
    constexpr size_t kBlock = 64;
    for (size_t r0 = 0; r0 < shape.rows; r0 += kBlock) {
        const size_t n = std::min(kBlock, shape.rows - r0);
        uint8_t* rows = image + r0 * kHoughColumns;
        for (int32_t l = from; l < to; ++l) {
            const Count* column = acc + static_cast<size_t>(l) * shape.stride + r0;
            const bool written = columnWritten(maxima, range, l);
            for (size_t i = 0; i < n; ++i)
                rows[i * kHoughColumns + static_cast<size_t>(l)] = written ? scale(column[i]) : 0;
            if (l == 0 && r0 == 0) rows[0] = written ? scale(bin0) : 0;
        }
    }
}

// Rows 0 ... 2g of plane 0 of dst from the byte image. With keepLarger each
// pixel keeps the larger of old and new, and columns without a count stay.
void copyAccumulatorImage(const uint8_t* image, const AccumulatorShape& shape,
                          const ColumnMaxima& maxima, ColumnRange range, MVImage* dst,
                          bool keepLarger) {
    std::vector<int32_t> columns;
    for (int32_t l = 0; l < kHoughColumns; ++l)
        if (!keepLarger || columnWritten(maxima, range, l)) columns.push_back(l);
    const PlaneView d = planeView(dst, 0);
    for (size_t r = 0; r < shape.rows; ++r) {
        const uint8_t* line = image + r * kHoughColumns;
        uint8_t* out = d.row(static_cast<int32_t>(r));
        if (d.xStep == 1 && !keepLarger) {
            std::copy(line, line + kHoughColumns, out);
            continue;
        }
        for (int32_t l : columns) {
            uint8_t& px = out[static_cast<ptrdiff_t>(l) * d.xStep];
            px = keepLarger ? std::max(px, line[l]) : line[l];
        }
    }
}

// The whole accumulator image on the calling thread.
template <class Count>
void writeAccumulatorImage(const Count* acc, const AccumulatorShape& shape, uint64_t bin0,
                           const ColumnMaxima& maxima, ColumnRange range, MVImage* dst,
                           bool keepLarger) {
    const CountScale scale(largestInRange(maxima, range));
    std::vector<uint8_t> image(shape.rows * kHoughColumns);
    scaleColumns(acc, shape, bin0, maxima, range, scale, 0, kHoughColumns, image.data());
    copyAccumulatorImage(image.data(), shape, maxima, range, dst, keepLarger);
}

// ---- Plain transform ----

// One strip of rows; the job builds its own tables and accumulator and hands
// the accumulator back here.
struct StripJob {
    const MVImage* src;
    int32_t left, right, first, last;  // rows first ... last, empty when first > last
    int32_t cx, cy, threshold;
    AccumulatorShape shape;
    bool narrowCounts;   // 255 votes a pixel over the whole region fit 32 bits
    bool narrowProducts; // every 1024 * rho and row fits 32 bits
    std::vector<uint32_t> counts32;
    std::vector<uint64_t> counts64;
};

// The pixels above the threshold, as offsets from the centre and values.
struct Voters {
    std::vector<int32_t> dx, dy;
    std::vector<uint8_t> value;
};

Voters collectVoters(const StripJob& job) {
    Voters voters;
    const PlaneView s = planeView(job.src, 0);
    const int32_t t = std::clamp(job.threshold, -1, 255);
    auto take = [&](const uint8_t* p, int32_t x, int32_t y) {
        if (*p <= t) return;
        voters.dx.push_back(x - job.cx);
        voters.dy.push_back(y - job.cy);
        voters.value.push_back(*p);
    };
    constexpr int32_t kRun = 32;
    for (int32_t y = job.first; y <= job.last; ++y) {
        const uint8_t* p = s.at(job.left, y);
        int32_t x = job.left;
        // Packed rows skip runs without a voter by their maximum.
        if (s.xStep == 1) {
            for (; x + kRun - 1 <= job.right; x += kRun, p += kRun) {
                uint8_t most = 0;
                for (int32_t i = 0; i < kRun; ++i) most = std::max(most, p[i]);
                if (most <= t) continue;
                for (int32_t i = 0; i < kRun; ++i) take(p + i, x + i, y);
            }
        }
        for (; x <= job.right; ++x, p += s.xStep) take(p, x, y);
    }
    return voters;
}

// 1024 * rho = a*dx + b*dy in a column, plus the dither on the diagonals.
struct Coefficients {
    int32_t a, b;
};

Coefficients coefficientsOf(const HoughTables& t, int32_t l) {
    switch (l) {
        case 0: return {-1023, 0};
        case 90: return {0, -1023};
        case 45: return {-724, -724};
        case 135: return {724, -724};
        default: return {t.sinT[l], -t.cosT[l]};
    }
}

// The bin of 1024 * rho in a column: g + rho rounded as hough.h states it,
// which for integers is floor((rho + 512 - (rho > 0)) / 1024), and rows
// outside 0 ... 2g go to the spill bin. `base` is 1024 * g + 512.
template <class Product>
inline size_t binOf(Product rho, Product base, std::make_unsigned_t<Product> top,
                    std::make_unsigned_t<Product> spill) {
    using Unsigned = std::make_unsigned_t<Product>;
    const Product row = (rho + base - static_cast<Product>(rho > 0)) >> 10;
    return static_cast<Unsigned>(row) <= top ? static_cast<Unsigned>(row) : spill;
}

// Votes every voter into N columns at once. Interleaving the columns keeps the
// increments of neighbouring voters, which often hit the same bin of a
// column, from waiting on each other.
template <class Count, class Product, int N, bool Dither>
void voteColumns(const Voters& v, const int32_t* columns, const HoughTables& t, int32_t cx,
                 int32_t cy, const AccumulatorShape& shape, Count* acc) {
    using Unsigned = std::make_unsigned_t<Product>;
    const auto base = static_cast<Product>(1024 * shape.g + 512);
    const auto top = static_cast<Unsigned>(2 * shape.g);
    const auto spill = static_cast<Unsigned>(shape.rows);
    Product a[N], b[N];
    Count* bins[N];
    for (int k = 0; k < N; ++k) {
        const Coefficients c = coefficientsOf(t, columns[k]);
        a[k] = c.a;
        b[k] = c.b;
        bins[k] = acc + static_cast<size_t>(columns[k]) * shape.stride;
    }
    const int32_t* dxs = v.dx.data();
    const int32_t* dys = v.dy.data();
    const uint8_t* values = v.value.data();
    const size_t n = v.value.size();
    for (size_t i = 0; i < n; ++i) {
        const Product dx = dxs[i], dy = dys[i];
        const Count value = values[i];
        for (int k = 0; k < N; ++k) {
            Product rho = a[k] * dx + b[k] * dy;
            if constexpr (Dither)
                rho += static_cast<Product>(houghDither(dxs[i] + cx, dys[i] + cy, columns[k]));
            bins[k][binOf(rho, base, top, spill)] += value;
        }
    }
}

template <class Count, class Product>
void voteStrip(const Voters& voters, const StripJob& job, Count* acc) {
    const HoughTables t = makeHoughTables();
    static constexpr int32_t kDithered[2] = {45, 135};
    voteColumns<Count, Product, 2, true>(voters, kDithered, t, job.cx, job.cy, job.shape, acc);
    int32_t plain[kHoughColumns];
    int32_t n = 0;
    for (int32_t l = 0; l < kHoughColumns; ++l)
        if (l != 45 && l != 135) plain[n++] = l;
    int32_t k = 0;
    for (; k + 4 <= n; k += 4)
        voteColumns<Count, Product, 4, false>(voters, plain + k, t, job.cx, job.cy, job.shape, acc);
    for (; k < n; ++k)
        voteColumns<Count, Product, 1, false>(voters, plain + k, t, job.cx, job.cy, job.shape, acc);
}

template <class Count>
void voteStrip(const Voters& voters, const StripJob& job, std::vector<Count>& acc) {
    acc.assign(job.shape.bins(), 0);
    if (voters.value.empty()) return;
    if (job.narrowProducts)
        voteStrip<Count, int32_t>(voters, job, acc.data());
    else
        voteStrip<Count, int64_t>(voters, job, acc.data());
}

void runStrip(void* arg) {
    StripJob& job = *static_cast<StripJob*>(arg);
    const Voters voters = collectVoters(job);
    if (job.narrowCounts)
        voteStrip(voters, job, job.counts32);
    else
        voteStrip(voters, job, job.counts64);
}

// Sum of the strips' accumulators (into the first strip's, in slot order)
// and the scaling, split by columns into jobs of their own: each job writes
// only the columns its record names, in the total, the maxima and the image.
template <class Count>
struct ColumnsJob {
    std::vector<std::vector<Count>*> parts;  // slot order; parts[0] is the total
    const AccumulatorShape* shape;
    int32_t from, to;
    ColumnMaxima* maxima;
    // The scaling pass.
    uint64_t bin0;
    ColumnRange range;
    const CountScale* scale;
    uint8_t* image;
};

template <class Count>
void mergeColumns(void* arg) {
    const ColumnsJob<Count>& job = *static_cast<const ColumnsJob<Count>*>(arg);
    const size_t begin = static_cast<size_t>(job.from) * job.shape->stride;
    const size_t end = static_cast<size_t>(job.to) * job.shape->stride;
    Count* total = job.parts[0]->data();
    for (size_t k = 1; k < job.parts.size(); ++k) {
        const Count* part = job.parts[k]->data();
        for (size_t i = begin; i < end; ++i) total[i] += part[i];
    }
    // Bin 0 is settled once the spill bins of every column are known.
    findColumnMaxima(total, *job.shape, 0, job.from, job.to, *job.maxima);
}

template <class Count>
void scaleColumnsJob(void* arg) {
    const ColumnsJob<Count>& job = *static_cast<const ColumnsJob<Count>*>(arg);
    scaleColumns(job.parts[0]->data(), *job.shape, job.bin0, *job.maxima, job.range, *job.scale,
                 job.from, job.to, job.image);
}

// Merges the strips' accumulators and writes the image; bin 0 takes every
// column's spill bin in 64 bits. With a batch the two passes run on the pool.
template <class Count>
int32_t mergeAndWrite(WorkerBatch* batch, std::vector<StripJob>& jobs,
                      std::vector<Count> StripJob::*counts, ColumnRange range, MVImage* dst) {
    const AccumulatorShape& shape = jobs[0].shape;
    std::vector<std::vector<Count>*> parts;
    if (batch != nullptr)
        batch->visit([&](void* arg) { parts.push_back(&(static_cast<StripJob*>(arg)->*counts)); });
    else
        parts.push_back(&(jobs[0].*counts));
    ColumnMaxima maxima(kHoughColumns, 0);
    std::vector<ColumnsJob<Count>> columnJobs;
    const int32_t n = batch != nullptr ? kWorkerSlots : 1;
    for (int32_t k = 0; k < n; ++k)
        columnJobs.push_back({parts, &shape, kHoughColumns * k / n, kHoughColumns * (k + 1) / n, &maxima,
                              0, range, nullptr, nullptr});
    auto pass = [&](JobFunction fn) {
        if (batch == nullptr) {
            fn(&columnJobs[0]);
            return int32_t{MV_OK};
        }
        batch->reset();
        for (ColumnsJob<Count>& job : columnJobs) batch->queue(fn, &job);
        return batch->run();
    };
    if (int32_t rc = pass(mergeColumns<Count>)) return rc;
    const std::vector<Count>& total = *parts[0];
    uint64_t bin0 = total[0];
    for (int32_t l = 0; l < kHoughColumns; ++l) bin0 += total[static_cast<size_t>(l) * shape.stride + shape.rows];
    maxima[0] = std::max(maxima[0], bin0);
    const CountScale scale(largestInRange(maxima, range));
    std::vector<uint8_t> image(shape.rows * kHoughColumns);
    for (ColumnsJob<Count>& job : columnJobs) {
        job.bin0 = bin0;
        job.scale = &scale;
        job.image = image.data();
    }
    if (int32_t rc = pass(scaleColumnsJob<Count>)) return rc;
    copyAccumulatorImage(image.data(), shape, maxima, range, dst, false);
    return MV_OK;
}

// Allocates a destination without pixels to 180 x rows, 1 plane; a height
// beyond 32 bits is refused as allocation refuses it.
int32_t allocateAccumulatorImage(MVImage* dst, int64_t rows) {
    if (dst->data != nullptr) return MV_OK;
    if (rows > INT32_MAX) return MV_ERR_DIMENSIONS;
    return allocateImage(dst, kHoughColumns, static_cast<int32_t>(rows), 1);
}

bool fitsAccumulator(const MVImage* dst, int64_t rows) {
    return dst->width == kHoughColumns && dst->height >= rows && dst->planes >= 1;
}

}  // namespace

int32_t houghTransform(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t threshold, int32_t startAngle, int32_t endAngle,
                       int32_t strips) {
    if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
    const int64_t rw = int64_t{right} - left + 1, rh = int64_t{bottom} - top + 1;
    const int64_t g = houghHalfDiagonal(rw, rh);
    if (int32_t rc = allocateAccumulatorImage(dst, 2 * g + 1)) return rc;
    if (startAngle < -90 || endAngle > 90) return MV_ERR_PARAMETERS;
    if (!fitsAccumulator(dst, 2 * g + 1)) return MV_ERR_DIMENSIONS;

    const AccumulatorShape shape = accumulatorShape(g);
    const int32_t cx = static_cast<int32_t>((int64_t{left} + right) / 2);
    const int32_t cy = static_cast<int32_t>((int64_t{top} + bottom) / 2);
    // |1024 * rho| <= 1024 * (|dx| + |dy|) + 512, and the row adds 1024 * g + 512
    // with g <= |dx| + |dy| + 1.
    const int64_t reach = std::max<int64_t>(cx - left, right - cx) + std::max<int64_t>(cy - top, bottom - cy);
    const bool narrowProducts = 2049 * reach + 4096 < INT32_MAX;

    // Strip k covers rows top + k*h/n ... min(bottom, top + (k+1)*h/n - 1), h = RH + 1.
    const int64_t n = std::max(strips, 1), h = rh + 1;
    std::vector<StripJob> jobs(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        StripJob& job = jobs[static_cast<size_t>(k)];
        job.src = src;
        job.left = left;
        job.right = right;
        job.first = static_cast<int32_t>(top + k * h / n);
        job.last = static_cast<int32_t>(std::min<int64_t>(bottom, top + (k + 1) * h / n - 1));
        job.cx = cx;
        job.cy = cy;
        job.threshold = threshold;
        job.shape = shape;
        job.narrowCounts = rw * rh <= UINT32_MAX / 255;
        job.narrowProducts = narrowProducts;
    }
    WorkerBatch* pool = nullptr;
    std::optional<WorkerBatch> batch;
    if (n == 1) {
        runStrip(&jobs[0]);
    } else {
        pool = &batch.emplace();
        for (StripJob& job : jobs) batch->queue(runStrip, &job);
        if (int32_t rc = batch->run()) return rc;
    }
    const ColumnRange range = columnRange(startAngle, endAngle);
    if (jobs[0].narrowCounts) return mergeAndWrite(pool, jobs, &StripJob::counts32, range, dst);
    return mergeAndWrite(pool, jobs, &StripJob::counts64, range, dst);
}

// ---- Enhanced transform ----

namespace {

// Adds the votes of one plane: every pixel of the inscribed ellipse whose
// 3-10-3 gradient weight M exceeds 16 * threshold votes into the seven
// columns around its direction.
void voteGradients(const PlaneView& s, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int64_t threshold, const HoughTables& t, const AccumulatorShape& shape,
                   uint64_t* acc, ColumnMaxima& maxima) {
    const int64_t rw = int64_t{right} - left + 1, rh = int64_t{bottom} - top + 1;
    const int64_t cx = (int64_t{left} + right) / 2, cy = (int64_t{top} + bottom) / 2;
    const double ex = static_cast<double>(rw) / 2 + left + 0.5;
    const double ratio = static_cast<double>(rh) / static_cast<double>(rw);
    const int64_t limit = 16 * threshold;
    // Rows rounded as in the plain transform: base = 1024 * g + 512.
    const int64_t base = 1024 * shape.g + 512;
    const auto top2g = static_cast<uint64_t>(2 * shape.g);
    Coefficients coefficients[kHoughColumns];
    for (int32_t l = 0; l < kHoughColumns; ++l) coefficients[l] = coefficientsOf(t, l);
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t e = rh * rh / 4 - (y - cy) * (y - cy);
        if (e < 0) continue;
        const double half = std::sqrt(static_cast<double>(e)) / ratio;
        const int64_t x0 = std::max<int64_t>(left, static_cast<int64_t>(ex - half));
        const int64_t x1 = std::min<int64_t>(right, static_cast<int64_t>(ex + half));
        for (int64_t x = x0; x <= x1; ++x) {
            const uint8_t* c = s.at(static_cast<int32_t>(x), y);
            const int32_t tl = c[-s.yStep - s.xStep], tc = c[-s.yStep], tr = c[-s.yStep + s.xStep];
            const int32_t l = c[-s.xStep], r = c[s.xStep];
            const int32_t bl = c[s.yStep - s.xStep], bc = c[s.yStep], br = c[s.yStep + s.xStep];
            const int32_t ay = 3 * (tl + tr - bl - br) + 10 * (tc - bc);
            const int32_t ax = 3 * (tl + bl - tr - br) + 10 * (l - r);
            const int64_t m = std::abs(ax) + std::abs(ay);
            if (m <= limit) continue;
            // o lies in 0 ... 360; one fold leaves 0 ... 180.
            int32_t o = static_cast<int32_t>(180.49 - 57.29577951308232 * std::atan2(ax, ay));
            if (o >= 180) o -= 180;
            const bool doubled = o == 44 || o == 46 || o == 134 || o == 136;
            const int64_t divisor = o == 45 || o == 135 ? 2048 : 1024;
            for (int32_t d = -3; d <= 3; ++d) {
                int32_t column = o + d;
                if (column >= kHoughColumns) column -= kHoughColumns;
                if (column < 0) column += kHoughColumns;
                int64_t w = (4 - std::abs(d)) * m * 256 / divisor;
                if (doubled) w *= 2;
                int64_t rho = coefficients[column].a * (x - cx) + coefficients[column].b * (y - cy);
                if (column == 45 || column == 135) rho += houghDither(static_cast<int32_t>(x), y, column);
                const int64_t row = (rho + base - (rho > 0)) >> 10;
                const bool inside = static_cast<uint64_t>(row) <= top2g;
                const size_t bin = inside ? static_cast<size_t>(column) * shape.stride + static_cast<size_t>(row) : 0;
                acc[bin] += static_cast<uint64_t>(w);
                uint64_t& columnMax = maxima[inside ? static_cast<size_t>(column) : 0];
                columnMax = std::max(columnMax, acc[bin]);
            }
        }
    }
}

void clearImage(MVImage* image) {
    for (int32_t p = 0; p < image->planes; ++p) {
        const PlaneView v = planeView(image, p);
        for (int32_t y = 0; y < v.height; ++y) {
            uint8_t* row = v.row(y);
            for (int32_t x = 0; x < v.width; ++x) row[static_cast<ptrdiff_t>(x) * v.xStep] = 0;
        }
    }
}

}  // namespace

int32_t houghEnhancedTransform(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                               int32_t right, int32_t bottom, int32_t threshold,
                               int32_t startAngle, int32_t endAngle) {
    // A one-pixel margin keeps every visited pixel's neighbourhood inside.
    if (left == 0) left = 1;
    if (top == 0) top = 1;
    if (int64_t{right} == int64_t{src->width} - 1) right = src->width - 2;
    if (int64_t{bottom} == int64_t{src->height} - 1) bottom = src->height - 2;
    const int64_t g = houghHalfDiagonal(int64_t{right} - left + 1, int64_t{bottom} - top + 1);
    if (int32_t rc = allocateAccumulatorImage(dst, 2 * g + 1)) return rc;
    // left is never 0 here, so the whole-image shorthand cannot apply.
    if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
    if (startAngle < -90 || endAngle > 90) return MV_ERR_PARAMETERS;
    if (!fitsAccumulator(dst, 2 * g + 1)) return MV_ERR_DIMENSIONS;

    // The destination is cleared before the source is read: read a copy when
    // the two share pixels.
    WorkingImage hold;
    const MVImage* in = separateSource(src, dst, hold);
    clearImage(dst);
    const AccumulatorShape shape = accumulatorShape(g);
    const HoughTables t = makeHoughTables();
    const ColumnRange range = columnRange(startAngle, endAngle);
    std::vector<uint64_t> acc(shape.bins(), 0);
    ColumnMaxima maxima(kHoughColumns, 0);
    for (int32_t p = 0; p < in->planes; ++p) {
        voteGradients(planeView(in, p), left, top, right, bottom, threshold, t, shape, acc.data(), maxima);
        writeAccumulatorImage(acc.data(), shape, acc[0], maxima, range, dst, true);
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_HoughTransform(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, int32_t threshold,
                                 int32_t startAngle, int32_t endAngle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return houghTransform(src, *dest, left, top, right, bottom, threshold, startAngle, endAngle,
                              kWorkerSlots);
    });
}

MV_API int32_t MV_HoughEnhancedTransform(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                         int32_t right, int32_t bottom, int32_t threshold,
                                         int32_t startAngle, int32_t endAngle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return houghEnhancedTransform(src, *dest, left, top, right, bottom, threshold, startAngle,
                                      endAngle);
    });
}

}  // extern "C"
