// sobel.cpp: the Sobel magnitude: one row kernel, the row routine that other
// families call and the filter of a rectangle into a destination.
#include "filter/sobel.h"

#include "filter/neighbourhood.h"
#include "filter/sobel_kernel.h"
#include "geometry/affine.h"


namespace mv {
namespace {

// Magnitudes of row y, columns x0 <= x < x1 of a plane of any step, through
// line copies of at most kChunk pixels where the step is not 1.
void sobelPlaneRow(const PlaneView& src, int32_t y, int32_t x0, int32_t x1, uint16_t* out) {
    if (src.xStep == 1) {
        sobelLoop(src.at(x0, y - 1), src.at(x0, y), src.at(x0, y + 1), 1, x1 - x0, out);
        return;
    }
    ThreeLines lines;
    for (int32_t x = x0; x < x1; x += ThreeLines::kChunk) {
        const int32_t n = std::min(ThreeLines::kChunk, x1 - x);
        lines.gather(src, x - 1, y - 1, n + 2);
        sobelLoop(lines.above + 1, lines.middle + 1, lines.below + 1, 1, n, out + (x - x0));
    }
}

}  // namespace

void sobelMagnitudeRow(const PlaneView& src, int32_t y, int32_t x0, int32_t x1, uint16_t* out) {
    if (x0 < x1) sobelPlaneRow(src, y, x0, x1, out);
}

int32_t sobelFilter(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    WorkingImage hold;
    src = separateSource(src, dst, hold);
    for (int32_t p = 0; p < dst->planes; ++p) zeroFrame(planeView(dst, p), left, top, right, bottom);
    forInsideRows(src, dst, left, top, right, bottom,
                  [](const uint8_t* a, const uint8_t* m, const uint8_t* b, ptrdiff_t s, int32_t n,
                     uint8_t* out) { sobelLoop(a, m, b, s, n, out); });
    return MV_OK;
}

}  // namespace mv
