// smart_binarise.cpp: adaptive binarisation: a threshold per tile from the
// tile's grey range, spread by a second set of tiles shifted by half a tile.
#include "filter/neighbourhood.h"
#include "filter/nonlinear.h"
#include "geometry/affine.h"

#include <algorithm>
#include <vector>

namespace mv {
namespace {

inline int64_t floorHalf(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
inline int64_t floorQuarter(int64_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// Pass 2 on n cells of a line, with the threshold of the tile over each
// cell: an empty cell takes t (mid when t is 0 too), a held one the truncated
// mean with a non-zero t.
void mergeCells(int32_t* __restrict cell, const int32_t* __restrict t, int64_t n, int32_t mid) {
    for (int64_t i = 0; i < n; ++i) {
        const int32_t c = cell[i], v = t[i];
        const int32_t empty = v != 0 ? v : mid, held = v != 0 ? static_cast<int32_t>((int64_t{c} + v) / 2) : c;
        cell[i] = c == 0 ? empty : held;
    }
}

// The output of n packed pixels: 255 or 0 where the cell holds a threshold.
void thresholdPixels(const uint8_t* __restrict in, const int32_t* __restrict cell, uint8_t* __restrict out,
                     int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t t = cell[i];
        const uint8_t v = in[i] >= t ? uint8_t{255} : uint8_t{0};
        out[i] = t != 0 ? v : out[i];
    }
}

// Lowest and highest byte of each of n columns over lines y0 .. y1 - 1;
// `line` holds n bytes for planes of a wider step.
void columnRange(const PlaneView& s, int32_t x0, int32_t n, int64_t y0, int64_t y1, uint8_t* __restrict lowest,
                 uint8_t* __restrict highest, uint8_t* __restrict gathered) {
    std::fill(lowest, lowest + n, uint8_t{255});
    std::fill(highest, highest + n, uint8_t{0});
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* line = s.at(x0, static_cast<int32_t>(y));
        if (s.xStep != 1) {
            for (int32_t i = 0; i < n; ++i) gathered[i] = line[static_cast<ptrdiff_t>(i) * s.xStep];
            line = gathered;
        }
        for (int32_t i = 0; i < n; ++i) {
            lowest[i] = std::min(lowest[i], line[i]);
            highest[i] = std::max(highest[i], line[i]);
        }
    }
}

struct Span {
    int64_t begin, end;
};

// The tiles along one axis: centres from `first` on, `size` apart, while they
// lie before end - size / 2; each tile clipped to from .. end - 1.
std::vector<Span> tileSpans(int64_t from, int64_t end, int64_t first, int64_t size) {
    const int64_t half = size / 2;
    std::vector<Span> spans;
    for (int64_t c = first; c < end - half; c += size)
        spans.push_back({std::max(c - half, from), std::min(c - half + size, end)});
    return spans;
}

// The threshold map over the rectangle without its last column and line,
// made a line at a time: a line of cells from the tile rows that cover it.
// Cells that pass 1 never writes (the columns after its last tile, the lines
// after its last tile row) keep their value from the previous plane in
// `carried`.
class ThresholdLines {
public:
    ThresholdLines(int32_t left, int32_t top, int32_t right, int32_t bottom, int64_t sizeX, int64_t sizeY,
                   int64_t minContrast, int64_t lower, int64_t upper)
        : left_(left), top_(top), width_(right - left), minContrast_(minContrast), lower_(lower), upper_(upper),
          mid_(static_cast<int32_t>(floorHalf(lower + upper))),
          x1_(tileSpans(left, right, left + sizeX / 2, sizeX)), y1_(tileSpans(top, bottom, top + sizeY / 2, sizeY)),
          x2_(tileSpans(left, right, left + sizeX, sizeX)), y2_(tileSpans(top, bottom, top + sizeY, sizeY)),
          coveredX_(x1_.empty() ? left : x1_.back().end), coveredY_(y1_.empty() ? top : y1_.back().end),
          cells_(static_cast<size_t>(width_)), t1_(cells_.size()), t2_(cells_.size()), lowest_(cells_.size()),
          highest_(cells_.size()), gathered_(cells_.size()), merged_(cells_.size()) {
        if (y1_.empty()) coveredX_ = left;  // no tile row: every column carried
        const auto carriedColumns = static_cast<size_t>(right - coveredX_);
        carried_.assign(carriedColumns * static_cast<size_t>(coveredY_ - top) +
                            static_cast<size_t>(width_) * static_cast<size_t>(bottom - coveredY_),
                        0);
    }

    // Starts a plane: its tile rows are read as the lines reach them.
    void startPlane(const PlaneView& s) {
        s_ = s;
        row1_ = row2_ = 0;
        stale_ = true;
    }

    // The cells of line y (lines in order from top; the lines a tile row
    // reads are read when its first line comes, before any of them is
    // written). Lines of the same two tile rows share their cells but for
    // the carried ones, so those are merged once for them all.
    const int32_t* line(int64_t y) {
        int32_t* cell = cells_.data();
        const int64_t covered = coveredX_ - left_;
        const size_t carriedColumns = static_cast<size_t>(width_ - covered);
        if (y < coveredY_) {
            while (y1_[row1_].end <= y) ++row1_;
            if (y1_[row1_].begin == y) rowThresholds(y1_[row1_], x1_, t1_), stale_ = true;
        }
        while (row2_ < y2_.size() && y2_[row2_].end <= y) ++row2_;
        const bool inRow2 = row2_ < y2_.size() && y2_[row2_].begin <= y && !x2_.empty();
        if (inRow2 && y2_[row2_].begin == y) rowThresholds(y2_[row2_], x2_, t2_), stale_ = true;
        if (inRow2 != inRow2_) stale_ = true;
        inRow2_ = inRow2;
        const int64_t from2 = inRow2 ? x2_.front().begin - left_ : 0, end2 = inRow2 ? x2_.back().end - left_ : 0;
        // Pass 2 over the cells first .. end - 1 of the line.
        auto merge = [&](int32_t* line, int64_t first, int64_t end) {
            const int64_t b = std::max(first, from2), e = std::min(end, end2);
            if (b < e) mergeCells(line + b, t2_.data() + b, e - b, mid_);
        };
        int32_t* keep;
        if (y < coveredY_) {
            if (stale_) {
                std::copy(t1_.data(), t1_.data() + covered, merged_.data());
                merge(merged_.data(), 0, covered);
                stale_ = false;
            }
            std::copy(merged_.data(), merged_.data() + covered, cell);
            keep = carried_.data() + static_cast<size_t>(y - top_) * carriedColumns;
            std::copy(keep, keep + carriedColumns, cell + covered);
            merge(cell, covered, width_);
            std::copy(cell + covered, cell + width_, keep);
        } else {
            keep = carried_.data() + static_cast<size_t>(coveredY_ - top_) * carriedColumns +
                   static_cast<size_t>(y - coveredY_) * static_cast<size_t>(width_);
            std::copy(keep, keep + width_, cell);
            merge(cell, 0, width_);
            std::copy(cell, cell + width_, keep);
        }
        return cell;
    }

private:
    // A tile's threshold from its lowest and highest quarter values: hi is 0
    // when every pixel has the same quarter value.
    int32_t tileThreshold(uint8_t lowest, uint8_t highest) const {
        const int lo = lowest >> 2;
        const int hi = (highest >> 2) == lo ? 0 : highest >> 2;
        if (hi - lo <= floorQuarter(minContrast_)) return 0;
        // The lower limit first, then the upper, even when they cross.
        return static_cast<int32_t>(std::min(std::max<int64_t>(2 * (lo + hi), lower_), upper_));
    }

    // The thresholds of the tiles `columns` on the lines of `row`, each
    // spread over its columns of t (columns counted from left).
    void rowThresholds(const Span& row, const std::vector<Span>& columns, std::vector<int32_t>& t) {
        columnRange(s_, left_, width_, row.begin, row.end, lowest_.data(), highest_.data(), gathered_.data());
        for (const Span& c : columns) {
            const auto b = static_cast<size_t>(c.begin - left_), e = static_cast<size_t>(c.end - left_);
            const uint8_t lo = *std::min_element(lowest_.data() + b, lowest_.data() + e);
            const uint8_t hi = *std::max_element(highest_.data() + b, highest_.data() + e);
            std::fill(t.data() + b, t.data() + e, tileThreshold(lo, hi));
        }
    }

    int32_t left_, top_, width_;
    int64_t minContrast_, lower_, upper_;
    int32_t mid_;
    std::vector<Span> x1_, y1_, x2_, y2_;
    int64_t coveredX_, coveredY_;
    std::vector<int32_t> cells_, t1_, t2_, carried_;
    std::vector<uint8_t> lowest_, highest_, gathered_;
    std::vector<int32_t> merged_;
    PlaneView s_{};
    size_t row1_ = 0, row2_ = 0;
    bool stale_ = true, inRow2_ = false;
};

}  // namespace

int32_t smartBinarise(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t filterSizeX, int32_t filterSizeY, int32_t minContrast,
                      int32_t lowerThreshold, int32_t upperThreshold) {
    WorkingImage hold;
    if (src != dst) src = separateSource(src, dst, hold);
    if (right <= left || bottom <= top) return MV_OK;
    ThresholdLines map(left, top, right, bottom, filterSizeX, filterSizeY, minContrast, lowerThreshold,
                       upperThreshold);
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        map.startPlane(s);
        for (int32_t y = top; y < bottom; ++y) {
            const int32_t* cell = map.line(y);
            if (s.xStep == 1 && d.xStep == 1) {
                thresholdPixels(s.at(left, y), cell, d.at(left, y), right - left);
                continue;
            }
            const uint8_t* in = s.at(left, y);
            uint8_t* out = d.at(left, y);
            for (int32_t i = 0; i < right - left; ++i) {
                const int32_t t = cell[i];
                uint8_t& o = out[i * d.xStep];
                o = t != 0 ? (in[i * s.xStep] >= t ? uint8_t{255} : uint8_t{0}) : o;
            }
        }
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_SmartBinarise(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t FilterSizeX, int32_t FilterSizeY, int32_t MinContrast,
                                int32_t LowerThreshold, int32_t UpperThreshold) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        MVImage* dst = *dest;
        if (int32_t rc = allocateIfEmpty(dst, src, src->planes)) return rc;
        if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
        if (FilterSizeX < 1 || FilterSizeY < 1) return MV_ERR_PARAMETERS;
        if (dst->width != src->width || dst->height != src->height) return MV_ERR_DIMENSIONS;
        if (dst->planes != 1 && dst->planes != 3) return MV_ERR_DIMENSIONS;
        if (dst->planes > src->planes) return MV_ERR_DIMENSIONS;
        return smartBinarise(src, dst, left, top, right, bottom, FilterSizeX, FilterSizeY, MinContrast,
                             LowerThreshold, UpperThreshold);
    });
}

}  // extern "C"
