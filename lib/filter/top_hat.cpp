// top_hat.cpp: the two-level top-hat: windows that are mostly object paint a
// square with the object level, the others with the background level.
#include "filter/neighbourhood.h"
#include "filter/nonlinear.h"
#include "geometry/affine.h"
#include "measure/histogram.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mv {

namespace {

// Writes `value` into columns x0 .. x1 - 1 of line y on every plane.
void fillSpan(const MVImage* dst, int64_t y, int64_t x0, int64_t x1, uint8_t value) {
    if (x0 >= x1) return;
    const auto line = static_cast<int32_t>(y);
    if (isInterleaved(dst)) {
        uint8_t* start = lineStart(dst, line) + x0 * dst->planes;
        std::fill(start, start + (x1 - x0) * dst->planes, value);
        return;
    }
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView d = planeView(dst, p);
        for (int64_t x = x0; x < x1; ++x) *d.at(static_cast<int32_t>(x), line) = value;
    }
}

// Writes levels[i] into column x0 + i of line y (n columns) on every plane.
void writeLevels(const MVImage* dst, int64_t y, int64_t x0, const uint8_t* levels, int64_t n) {
    const auto line = static_cast<int32_t>(y);
    if (isInterleaved(dst)) {
        uint8_t* o = lineStart(dst, line) + x0 * dst->planes;
        if (dst->planes == 1) return static_cast<void>(std::copy(levels, levels + n, o));
        if (dst->planes == 3 && n > 0) {
            // A word of four level bytes a pixel; its fourth byte is the next
            // pixel's first, written again by the next store.
            for (int64_t i = 0; i + 1 < n; ++i) {
                const uint32_t word = levels[i] * 0x01010101u;
                std::memcpy(o + 3 * i, &word, 4);
            }
            std::fill(o + 3 * (n - 1), o + 3 * n, levels[n - 1]);
            return;
        }
        for (int64_t i = 0; i < n; ++i) std::fill(o + i * dst->planes, o + (i + 1) * dst->planes, levels[i]);
        return;
    }
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView d = planeView(dst, p);
        uint8_t* o = d.at(static_cast<int32_t>(x0), line);
        for (int64_t i = 0; i < n; ++i) o[i * d.xStep] = levels[i];
    }
}

// Object pixels of n bytes `step` apart as 0 / 1: (v ^ flip) < bound.
void objectMask(const uint8_t* line, ptrdiff_t step, size_t n, uint8_t flip, uint8_t bound, uint8_t* __restrict mask) {
    if (step == 1) {
        for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>((line[i] ^ flip) < bound);
        return;
    }
    for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>((line[static_cast<ptrdiff_t>(i) * step] ^ flip) < bound);
}

// The column counts move by one line: the entering mask added, the leaving one
// taken off (either may be none).
template <class Count>
void moveCounts(Count* __restrict count, const uint8_t* __restrict entering, const uint8_t* __restrict leaving,
                size_t n) {
    if (entering && leaving) {
        for (size_t i = 0; i < n; ++i) count[i] = static_cast<Count>(count[i] + entering[i] - leaving[i]);
    } else if (entering) {
        for (size_t i = 0; i < n; ++i) count[i] = static_cast<Count>(count[i] + entering[i]);
    } else if (leaving) {
        for (size_t i = 0; i < n; ++i) count[i] = static_cast<Count>(count[i] - leaving[i]);
    }
}

// sum[c] = column[c] + ... + column[c + side - 1] for c < n: directly for
// narrow windows, else by doubling (runs of 1, 2, 4 ... columns, each run
// added where side has its bit). `runs` holds n + side - 1 counts.
template <class Count>
void windowSums(const Count* column, int64_t side, size_t n, Count* __restrict sum, Count* __restrict runs) {
    constexpr int64_t kDirectSide = 16;
    if (side <= kDirectSide) {
        if (side == 1) return static_cast<void>(std::copy(column, column + n, sum));
        for (size_t i = 0; i < n; ++i) sum[i] = static_cast<Count>(column[i] + column[i + 1]);
        for (int64_t k = 2; k < side; ++k) {
            const Count* c = column + k;
            for (size_t i = 0; i < n; ++i) sum[i] = static_cast<Count>(sum[i] + c[i]);
        }
        return;
    }
    size_t length = n + static_cast<size_t>(side) - 1;  // valid runs in `runs`
    std::copy(column, column + length, runs);
    std::fill(sum, sum + n, Count{0});
    size_t offset = 0;
    for (int64_t run = 1; run <= side; run *= 2) {
        if (side & run) {
            const Count* r = runs + offset;
            for (size_t i = 0; i < n; ++i) sum[i] = static_cast<Count>(sum[i] + r[i]);
            offset += static_cast<size_t>(run);
        }
        if (2 * run > side) break;
        // Runs of 2 * run columns: the two runs of `run` that meet.
        length -= static_cast<size_t>(run);
        const Count* next = runs + run;
        for (size_t i = 0; i < length; ++i) runs[i] = static_cast<Count>(runs[i] + next[i]);
    }
}

// Levels of one line's centres: object where the window count exceeds limit.
template <class Count>
void decideLevels(const Count* sum, size_t n, Count limit, uint8_t background, uint8_t levelFlip,
                  uint8_t* __restrict out) {
    for (size_t c = 0; c < n; ++c)
        out[c] = static_cast<uint8_t>(background ^ (levelFlip & -static_cast<uint8_t>(sum[c] > limit)));
}

// The centres' levels, line by line, each line's handed to done(y, levels):
// a window's columns lie inside the rectangle, its lines are clipped to the
// image. Counts of type Count hold side * min(side, height).
template <class Count, class Done>
void decideCentres(const PlaneView& s, int32_t left, int32_t top, int32_t bottom, size_t columns, int64_t side,
                   int64_t windowRadius, uint8_t flip, uint8_t bound, uint8_t background, uint8_t levelFlip,
                   Done done) {
    const size_t centres = columns - static_cast<size_t>(side) + 1;
    std::vector<Count> columnCount(columns), windowCount(centres), runs(columns);
    std::vector<uint8_t> entering(columns), leaving(columns), levels(centres);
    auto mask = [&](int64_t y, std::vector<uint8_t>& to) {
        objectMask(s.at(left, static_cast<int32_t>(y)), s.xStep, columns, flip, bound, to.data());
        return to.data();
    };
    // Lines counted: windowTop <= y < windowEnd; both ends only move down.
    int64_t windowTop = std::max<int64_t>(0, int64_t{top} - windowRadius), windowEnd = windowTop;
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t from = std::max<int64_t>(0, int64_t{y} - windowRadius);
        const int64_t to = std::min<int64_t>(s.height, int64_t{y} + windowRadius + 1);
        // Lines leave and enter in pairs while both ends move, then alone.
        while (windowTop < from || windowEnd < to) {
            const uint8_t* out = windowTop < from ? mask(windowTop++, leaving) : nullptr;
            const uint8_t* in = windowEnd < to ? mask(windowEnd++, entering) : nullptr;
            moveCounts(columnCount.data(), in, out, columns);
        }
        const int64_t limit = 8 * (side * (to - from)) / 10;
        windowSums(columnCount.data(), side, centres, windowCount.data(), runs.data());
        decideLevels(windowCount.data(), centres, static_cast<Count>(limit), background, levelFlip, levels.data());
        done(y, levels.data());
    }
}

}  // namespace

// The squares are painted in line order, later ones over earlier ones, so a
// pixel ends with the level of the last centre whose square covers it: the
// one with the largest line and, on that line, the largest column within
// paintRadius. Each pixel takes that centre's decision directly.
int32_t topHatFilter(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t windowRadius, int32_t paintRadius) {
    HistogramStats stats;
    histogramInfoRect(src, left, top, right, bottom, 5, 95, stats);
    const int32_t lo = stats.leftTail, hi = stats.rightTail;
    const int32_t middle = (lo + hi) / 2;  // tails are grey levels, never negative
    const bool brightBackground = middle < stats.mean;
    const auto background = static_cast<uint8_t>(brightBackground ? hi : lo);
    const auto object = static_cast<uint8_t>(brightBackground ? lo : hi);

    WorkingImage hold;
    src = separateSource(src, dst, hold);
    // Centres: every line of the rectangle, columns firstX .. lastX.
    const int64_t firstX = int64_t{left} + windowRadius, lastX = int64_t{right} - windowRadius;
    if (paintRadius < 0 || firstX > lastX) {
        for (int32_t y = top; y <= bottom; ++y) fillSpan(dst, y, left, int64_t{right} + 1, background);
        return MV_OK;
    }
    const int32_t width = src->width, height = src->height;
    const auto centres = static_cast<size_t>(lastX - firstX + 1);
    const int64_t side = 2 * int64_t{windowRadius} + 1;
    const auto columns = static_cast<size_t>(right - left + 1);

    // Every pixel within paintRadius of a centre takes its last centre's
    // level: centre x + paintRadius, or lastX from lastX - paintRadius on;
    // on line y, the centres of line min(y + paintRadius, bottom).
    const int64_t paintTop = std::max<int64_t>(0, int64_t{top} - paintRadius);
    const int64_t paintBottom = std::min<int64_t>(height - 1, int64_t{bottom} + paintRadius);
    const int64_t paintLeft = std::max<int64_t>(0, firstX - paintRadius);
    const int64_t paintEnd = std::min<int64_t>(width, lastX + paintRadius + 1);
    const int64_t shiftedEnd = std::clamp<int64_t>(lastX - paintRadius + 1, paintLeft, paintEnd);
    // The background goes where no square reaches; the squares cover the rest.
    for (int32_t y = top; y <= bottom; ++y) {
        if (y < paintTop || y > paintBottom) {
            fillSpan(dst, y, left, int64_t{right} + 1, background);
            continue;
        }
        fillSpan(dst, y, left, std::min<int64_t>(paintLeft, int64_t{right} + 1), background);
        fillSpan(dst, y, std::max<int64_t>(left, paintEnd), int64_t{right} + 1, background);
    }
    auto paintLine = [&](int64_t y, const uint8_t* row) {
        if (shiftedEnd > paintLeft)
            writeLevels(dst, y, paintLeft, row + (paintLeft + paintRadius - firstX), shiftedEnd - paintLeft);
        fillSpan(dst, y, shiftedEnd, paintEnd, row[centres - 1]);
    };
    auto paintFrom = [&](int64_t y, const uint8_t* row) {
        if (y < bottom) {
            if (int64_t line = y - paintRadius; line >= paintTop) paintLine(line, row);
            return;
        }
        for (int64_t line = std::max<int64_t>(paintTop, y - paintRadius); line <= paintBottom; ++line)
            paintLine(line, row);
    };

    // Object pixels as one test for both backgrounds: v < middle on a bright
    // one, 255 - v < 255 - middle (v > middle) on a dark one; middle is a grey
    // level, so both bounds fit a byte.
    const PlaneView s = planeView(src, 0);
    const auto flip = static_cast<uint8_t>(brightBackground ? 0 : 255);
    const auto bound = static_cast<uint8_t>(brightBackground ? middle : 255 - middle);
    const auto levelFlip = static_cast<uint8_t>(object ^ background);
    if (side * std::min<int64_t>(side, height) <= UINT16_MAX)
        decideCentres<uint16_t>(s, left, top, bottom, columns, side, windowRadius, flip, bound, background,
                                levelFlip, paintFrom);
    else
        decideCentres<int64_t>(s, left, top, bottom, columns, side, windowRadius, flip, bound, background,
                               levelFlip, paintFrom);
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_TopHatFilter(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t windowRadius, int32_t paintRadius) {
    return guarded([&] {
        if (int32_t rc = checkRectangleFirst(src, dest, left, top, right, bottom)) return rc;
        if (windowRadius < 0) return MV_ERR_PARAMETERS;
        return topHatFilter(src, *dest, left, top, right, bottom, windowRadius, paintRadius);
    });
}

}  // extern "C"
