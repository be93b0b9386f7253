// sobel.h: the Sobel magnitude routines that other families call (angle
// finding, best plane, code finding, ring contrast, threshold finding).
#pragma once

#include "frame/rows.h"

#include <cstdint>

namespace mv {

// Uncut Sobel magnitudes (|Gx| + |Gy|) / 4, 0 ... 382, of row y of a plane for
// columns x0 <= x < x1. Every pixel's 3 x 3 neighbourhood must lie inside the
// plane (1 <= y <= height - 2, 1 <= x0, x1 <= width - 1). Callers that store
// bytes keep the low 8 bits.
void sobelMagnitudeRow(const PlaneView& src, int32_t y, int32_t x0, int32_t x1, uint16_t* out);

// The pixel work of MV_SobelFilter on records already checked: every plane of
// `dst` (same size and planes as `src`, registered or working image) gets 0 on
// the frame of the rectangle and the magnitude byte strictly inside it; the
// rest of `dst` is not written. The rectangle is inclusive and inside the
// image. Reads from a copy when the two share bytes.
int32_t sobelFilter(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);

}  // namespace mv
