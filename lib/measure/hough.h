// hough.h: the line Hough transforms shared by the angle finders: 180 columns
// of line-normal angle by 2g + 1 rows of distance from the region centre.
#pragma once

#include "frame/frame.h"

#include <cstdint>

namespace mv {

inline constexpr int32_t kHoughColumns = 180;

// g = trunc((sqrt(RW^2 + RH^2) + 1) * 0.5), half the region's diagonal
// rounded; the accumulator has 2g + 1 rows.
int64_t houghHalfDiagonal(int64_t regionWidth, int64_t regionHeight);

// 1024-scaled sine and cosine of the line-normal angle of every column but 0,
// 45, 90 and 135, whose distances have their own formulas.
struct HoughTables {
    int32_t sinT[kHoughColumns];
    int32_t cosT[kHoughColumns];
};
HoughTables makeHoughTables();

// The dither n in -512 ... 512 that the diagonal columns 45 and 135 add to
// 1024 * rho: trunc(q * 1024 / 32767 - 512) for q in 0 ... 32767 taken from a
// hash of the pixel position and the column, so that results repeat and do
// not depend on how the rows are split between threads.
inline int32_t houghDither(int32_t x, int32_t y, int32_t column) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                 static_cast<uint32_t>(column) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const int32_t q = static_cast<int32_t>(h >> 17);  // 0 ... 32767
    return (q * 1024 - 512 * 32767) / 32767;          // truncates toward zero
}

// The row of 1024 * rho is g + rho rounded to the nearest pixel, halves away
// from zero: g + (rho + 511) div 1024 for rho >= 1, g + (rho - 511) div 1024
// otherwise (division truncating). Rows outside 0 ... 2g count in bin 0.

// The plain transform on records that passed CheckImageAndDest: rectangle rule
// (0, 0, 0, 0 the whole image), destination on demand, angle range, then the
// votes of every plane-0 pixel above `threshold` with its grey level, split
// into `strips` jobs on the worker pool (1: on the calling thread). Rows 0 ...
// 2g of the destination's plane 0 receive the accumulator image.
int32_t houghTransform(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t threshold, int32_t startAngle, int32_t endAngle,
                       int32_t strips);

// The enhanced transform on records that passed CheckImageAndDest: one-pixel
// margin, destination on demand, then the checks; gradient votes of every
// plane inside the ellipse inscribed in the rectangle, on the calling thread.
// The whole destination is cleared; plane 0 keeps the largest image value
// over the planes processed so far.
int32_t houghEnhancedTransform(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                               int32_t right, int32_t bottom, int32_t threshold,
                               int32_t startAngle, int32_t endAngle);

}  // namespace mv
