// edges.cpp: the first edge along one row of an image, refined to its
// steepest step, and the grey level at the strongest gradient of a rectangle.
#include "filter/sobel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mv {
namespace {

// Plane 0 of one row, read at the image's pixel step; positions are 64-bit
// because m + s may leave the 32-bit range before the scan bounds it.
struct RowReader {
    const uint8_t* p;
    ptrdiff_t step;
    int operator()(int64_t x) const { return p[x * step]; }
};

int32_t findEdge(const MVImage* src, int32_t row, int32_t startX, int32_t endX, int32_t minContrast,
                 int32_t separation, int32_t* position, int32_t* contrast) {
    if (int32_t rc = CheckImage(src)) return rc;
    if (position == nullptr || contrast == nullptr) return MV_ERR_PARAMETERS;
    if (startX < 0 || startX >= src->width || endX < 0 || endX >= src->width || row < 0 ||
        row >= src->height || minContrast == 0)
        return MV_ERR_PARAMETERS;
    const PlaneView v = planeView(src, 0);
    const RowReader P{v.row(row), v.xStep};
    const int64_t d = endX > startX ? 1 : -1;
    const int64_t s = d * std::llabs(int64_t{separation});
    // Whether the position x lies on the near side of endX (or on it).
    auto within = [&](int64_t x) { return d > 0 ? x <= endX : x >= endX; };

    // Coarse scan for the first contrast above minContrast.
    int64_t m = startX;
    int64_t o = 0;
    for (;; m += d) {
        if (!within(m + s)) return MV_OK;  // no edge: outputs unchanged
        o = std::abs(P(m) - P(m + s));
        if (o > minContrast) break;
    }
    // Climb to the local maximum of the contrast.
    while (within(m + d + s)) {
        const int64_t u = std::abs(P(m + d) - P(m + d + s));
        if (u <= o) break;
        o = u;
        m += d;
    }
    int64_t found = m + s / 2;
    // Refinement: the steepest single step inside the edge, where it is
    // steeper than the mean slope. A separation of 0 has no step to look at.
    if (s != 0) {
        int64_t a = std::llabs(2 * o / s);
        for (int64_t i = 0, k = m; i < std::llabs(s); ++i, k += d) {
            const int64_t b = std::abs(P(k) - P(k + d));
            if (b > a) {
                found = k;
                a = b;
            }
        }
    }
    *position = static_cast<int32_t>(found);
    *contrast = P(m) - P(m + s);
    return MV_OK;
}

// Calls fn(y, m) with the uncut Sobel magnitudes m[0 ... x1 - x0) of rows
// y = y0 ... y1 of a plane, columns x0 <= x < x1 (neighbourhoods inside the
// plane). A plane whose pixels are not adjacent is first gathered a band of
// rows at a time into packed lines, so each line is gathered once, not three
// times.
template <class Fn>
void forEachMagnitudeRow(const PlaneView& v, int32_t y0, int32_t y1, int32_t x0, int32_t x1, Fn&& fn) {
    constexpr int32_t kBand = 16;
    const int32_t n = x1 - x0;
    std::vector<uint16_t> magnitudes(static_cast<size_t>(n));
    if (v.xStep == 1) {
        for (int32_t y = y0; y <= y1; ++y) {
            sobelMagnitudeRow(v, y, x0, x1, magnitudes.data());
            fn(y, magnitudes.data());
        }
        return;
    }
    const int32_t stride = n + 2;
    std::vector<uint8_t> lines(static_cast<size_t>(stride) * (kBand + 2));
    for (int32_t y = y0; y <= y1; y += kBand) {
        const int32_t rows = std::min(kBand, y1 - y + 1);
        for (int32_t r = 0; r < rows + 2; ++r) {
            const uint8_t* s = v.at(x0 - 1, y - 1 + r);
            uint8_t* d = lines.data() + static_cast<ptrdiff_t>(r) * stride;
            for (int32_t x = 0; x < stride; ++x) d[x] = s[static_cast<ptrdiff_t>(x) * v.xStep];
        }
        const PlaneView band{lines.data(), 1, stride, stride, rows + 2};
        for (int32_t r = 1; r <= rows; ++r) {
            sobelMagnitudeRow(band, r, 1, n + 1, magnitudes.data());
            fn(y + r - 1, magnitudes.data());
        }
    }
}

// Rows top + 1 ... bottom - 2 and columns left + 1 ... right - 2 of the Sobel
// magnitude bytes of plane 0, computed row by row; the first largest wins.
int32_t findThreshold(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t* threshold) {
    if (int32_t rc = CheckImage(src)) return rc;
    if (threshold == nullptr) return MV_ERR_PARAMETERS;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    const PlaneView v = planeView(src, 0);
    const int32_t x0 = left + 1, x1 = right - 1;  // columns x0 <= x < x1
    int32_t best = 0, bestX = 0, bestY = 0;
    if (x0 < x1 && top + 1 <= bottom - 2)
        forEachMagnitudeRow(v, top + 1, bottom - 2, x0, x1, [&](int32_t y, const uint16_t* m) {
            // The row's largest byte first (a plain reduction), then, only
            // when it beats the best so far, its first position.
            const int32_t n = x1 - x0;
            uint16_t rowBest = 0;
            for (int32_t i = 0; i < n; ++i) rowBest = std::max<uint16_t>(rowBest, m[i] & 0xFF);
            if (rowBest <= best) return;
            int32_t i = 0;
            while ((m[i] & 0xFF) != rowBest) ++i;
            best = rowBest;
            bestX = x0 + i;
            bestY = y;
        });
    if (best == 0) {
        *threshold = 128;
        return MV_ERR_PARAMETERS;
    }
    *threshold = *v.at(bestX, bestY);
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_FindEdge(MVImage* src, int32_t row, int32_t startX, int32_t endX,
                           int32_t minContrast, int32_t separation, int32_t* position,
                           int32_t* contrast) {
    return guarded([&] {
        return findEdge(src, row, startX, endX, minContrast, separation, position, contrast);
    });
}

MV_API int32_t MV_FindThreshold(MVImage* src, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t* threshold) {
    return guarded([&] { return findThreshold(src, left, top, right, bottom, threshold); });
}

}  // extern "C"
