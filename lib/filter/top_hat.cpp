// top_hat.cpp: the two-level top-hat: windows that are mostly object paint a
// square with the object level, the others with the background level.
#include "filter/neighbourhood.h"
#include "filter/nonlinear.h"
#include "geometry/affine.h"
#include "measure/histogram.h"

#include <algorithm>
#include <vector>

namespace mv {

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
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView d = planeView(dst, p);
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) *d.at(x, y) = background;
    }

    // Centres: every line of the rectangle, columns firstX .. lastX.
    const int64_t firstX = int64_t{left} + windowRadius, lastX = int64_t{right} - windowRadius;
    if (paintRadius < 0 || firstX > lastX) return MV_OK;
    const int32_t width = src->width, height = src->height;
    const auto centres = static_cast<size_t>(lastX - firstX + 1);
    const int64_t side = 2 * int64_t{windowRadius} + 1;

    // Decisions of the centres, line by line: a window's columns lie inside
    // the rectangle, its lines are clipped to the image.
    std::vector<uint8_t> decided(centres * static_cast<size_t>(bottom - top + 1));
    std::vector<uint32_t> columnCount(static_cast<size_t>(right - left + 1));
    const PlaneView s = planeView(src, 0);
    auto addLine = [&](int64_t y, uint32_t sign) {
        const uint8_t* line = s.at(left, static_cast<int32_t>(y));
        for (int32_t i = 0; i <= right - left; ++i) {
            const int v = line[static_cast<ptrdiff_t>(i) * s.xStep];
            columnCount[static_cast<size_t>(i)] += sign * ((brightBackground ? v < middle : v > middle) ? 1u : 0u);
        }
    };
    // Lines counted: windowTop <= y < windowEnd; both ends only move down.
    int64_t windowTop = std::max<int64_t>(0, int64_t{top} - windowRadius), windowEnd = windowTop;
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t from = std::max<int64_t>(0, int64_t{y} - windowRadius);
        const int64_t to = std::min<int64_t>(height, int64_t{y} + windowRadius + 1);
        for (; windowTop < from; ++windowTop) addLine(windowTop, ~0u);
        for (; windowEnd < to; ++windowEnd) addLine(windowEnd, 1u);
        const int64_t limit = 8 * (side * (to - from)) / 10;
        uint8_t* out = decided.data() + static_cast<size_t>(y - top) * centres;
        uint64_t count = 0;
        for (int64_t i = 0; i < side; ++i) count += columnCount[static_cast<size_t>(i)];
        for (size_t c = 0;; ++c) {
            out[c] = static_cast<int64_t>(count) > limit;
            if (c + 1 == centres) break;
            count += columnCount[c + static_cast<size_t>(side)];
            count -= columnCount[c];
        }
    }

    // Every pixel within paintRadius of a centre takes its last centre's level.
    const int64_t paintTop = std::max<int64_t>(0, int64_t{top} - paintRadius);
    const int64_t paintBottom = std::min<int64_t>(height - 1, int64_t{bottom} + paintRadius);
    const int64_t paintLeft = std::max<int64_t>(0, firstX - paintRadius);
    const int64_t paintRight = std::min<int64_t>(width - 1, lastX + paintRadius);
    std::vector<PlaneView> planes;
    for (int32_t p = 0; p < dst->planes; ++p) planes.push_back(planeView(dst, p));
    for (int64_t y = paintTop; y <= paintBottom; ++y) {
        const int64_t lastY = std::min<int64_t>(y + paintRadius, bottom);
        const uint8_t* row = decided.data() + static_cast<size_t>(lastY - top) * centres;
        for (int64_t x = paintLeft; x <= paintRight; ++x) {
            const int64_t lastCentre = std::min<int64_t>(x + paintRadius, lastX);
            const uint8_t level = row[lastCentre - firstX] ? object : background;
            for (const PlaneView& d : planes) *d.at(static_cast<int32_t>(x), static_cast<int32_t>(y)) = level;
        }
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
