// top_hat.cpp: the two-level top-hat: windows that are mostly object paint a
// square with the object level, the others with the background level.
#include "filter/neighbourhood.h"
#include "filter/nonlinear.h"
#include "geometry/affine.h"
#include "measure/histogram.h"

#include <algorithm>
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
    if (dst->planes == 1 && dst->xInc == 1) {
        std::copy(levels, levels + n, pixelAt(dst, static_cast<int32_t>(x0), line, 0));
        return;
    }
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView d = planeView(dst, p);
        uint8_t* o = d.at(static_cast<int32_t>(x0), line);
        for (int64_t i = 0; i < n; ++i) o[i * d.xStep] = levels[i];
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
    for (int32_t y = top; y <= bottom; ++y) fillSpan(dst, y, left, int64_t{right} + 1, background);

    // Centres: every line of the rectangle, columns firstX .. lastX.
    const int64_t firstX = int64_t{left} + windowRadius, lastX = int64_t{right} - windowRadius;
    if (paintRadius < 0 || firstX > lastX) return MV_OK;
    const int32_t width = src->width, height = src->height;
    const auto centres = static_cast<size_t>(lastX - firstX + 1);
    const int64_t side = 2 * int64_t{windowRadius} + 1;
    const auto columns = static_cast<size_t>(right - left + 1);

    // Levels of the centres, line by line: a window's columns lie inside the
    // rectangle, its lines are clipped to the image.
    std::vector<uint8_t> decided(centres * static_cast<size_t>(bottom - top + 1));
    std::vector<int32_t> columnCount(columns);
    std::vector<int64_t> prefix(columns + 1);
    std::vector<int32_t> windowCount(centres);
    constexpr int64_t kDirectSide = 16;
    const PlaneView s = planeView(src, 0);
    // Object pixels as one test for both backgrounds: v < middle on a bright
    // one, 255 - v < 255 - middle (v > middle) on a dark one.
    const auto flip = static_cast<uint8_t>(brightBackground ? 0 : 255);
    const int32_t bound = brightBackground ? middle : 255 - middle;
    auto addLine = [&](int64_t y, int32_t sign) {
        const uint8_t* line = s.at(left, static_cast<int32_t>(y));
        int32_t* count = columnCount.data();
        if (s.xStep == 1) {
            for (size_t i = 0; i < columns; ++i) count[i] += (line[i] ^ flip) < bound ? sign : 0;
            return;
        }
        for (size_t i = 0; i < columns; ++i)
            count[i] += (line[static_cast<ptrdiff_t>(i) * s.xStep] ^ flip) < bound ? sign : 0;
    };
    // Lines counted: windowTop <= y < windowEnd; both ends only move down.
    int64_t windowTop = std::max<int64_t>(0, int64_t{top} - windowRadius), windowEnd = windowTop;
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t from = std::max<int64_t>(0, int64_t{y} - windowRadius);
        const int64_t to = std::min<int64_t>(height, int64_t{y} + windowRadius + 1);
        for (; windowTop < from; ++windowTop) addLine(windowTop, -1);
        for (; windowEnd < to; ++windowEnd) addLine(windowEnd, 1);
        const int64_t limit = 8 * (side * (to - from)) / 10;
        uint8_t* out = decided.data() + static_cast<size_t>(y - top) * centres;
        const auto levelFlip = static_cast<uint8_t>(object ^ background);
        if (side <= kDirectSide && limit < INT32_MAX) {
            // Narrow windows: each count summed directly, in vectors.
            std::fill(windowCount.begin(), windowCount.end(), 0);
            for (int64_t k = 0; k < side; ++k) {
                const int32_t* column = columnCount.data() + k;
                for (size_t c = 0; c < centres; ++c) windowCount[c] += column[c];
            }
            const auto lim = static_cast<int32_t>(limit);
            for (size_t c = 0; c < centres; ++c)
                out[c] = static_cast<uint8_t>(background ^ (levelFlip & -static_cast<uint8_t>(windowCount[c] > lim)));
            continue;
        }
        for (size_t i = 0; i < columns; ++i) prefix[i + 1] = prefix[i] + columnCount[i];
        const int64_t* upper = prefix.data() + side;
        for (size_t c = 0; c < centres; ++c)
            out[c] = static_cast<uint8_t>(background ^ (levelFlip & -static_cast<uint8_t>(upper[c] - prefix[c] > limit)));
    }

    // Every pixel within paintRadius of a centre takes its last centre's
    // level: centre x + paintRadius, or lastX from lastX - paintRadius on.
    const int64_t paintTop = std::max<int64_t>(0, int64_t{top} - paintRadius);
    const int64_t paintBottom = std::min<int64_t>(height - 1, int64_t{bottom} + paintRadius);
    const int64_t paintLeft = std::max<int64_t>(0, firstX - paintRadius);
    const int64_t paintEnd = std::min<int64_t>(width, lastX + paintRadius + 1);
    const int64_t shiftedEnd = std::clamp<int64_t>(lastX - paintRadius + 1, paintLeft, paintEnd);
    for (int64_t y = paintTop; y <= paintBottom; ++y) {
        const int64_t lastY = std::min<int64_t>(y + paintRadius, bottom);
        const uint8_t* row = decided.data() + static_cast<size_t>(lastY - top) * centres;
        if (shiftedEnd > paintLeft)
            writeLevels(dst, y, paintLeft, row + (paintLeft + paintRadius - firstX), shiftedEnd - paintLeft);
        fillSpan(dst, y, shiftedEnd, paintEnd, row[centres - 1]);
    }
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
