// gradients.h: the 3-10-3 angle gradients and their byte code, which the
// corner detector and the enhanced Hough transform call, and the routines
// behind the gradient exports.
#pragma once

#include "frame/rows.h"

#include <cmath>
#include <cstdint>

namespace mv {

// 127 / pi: one code step per 1/127 of a half turn.
constexpr double kAngleCodeFactor = 40.42535554534142;

// The direction code of the gradients (ax, ay): floor(atan2(ax, ay) * 127/pi +
// 128), 1 ... 255; 128 for a pixel brighter above than below.
inline uint8_t angleCode(int32_t ax, int32_t ay) {
    const double theta = std::atan2(static_cast<double>(ax), static_cast<double>(ay));
    return static_cast<uint8_t>(std::floor(theta * kAngleCodeFactor + 128));
}

// The codes of n gradient pairs, equal to angleCode for every pair in
// -4080 ... 4080: a polynomial arctangent (error below 1e-5) decides the code
// where the value lies more than 2e-3 from a code boundary, angleCode the rest.
void angleCodes(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out);

// Angle codes of row y, columns x0 <= x < x1 (1 <= y <= height - 2,
// 1 <= x0, x1 <= width - 1): the code where |Ax| + |Ay| > limit, else 0.
// Ax = 3 (TL + BL) + 10 L - 3 (TR + BR) - 10 R, Ay = 3 (TL + TR) + 10 T -
// 3 (BL + BR) - 10 B.
void angleCodeRow(const PlaneView& src, int32_t y, int32_t x0, int32_t x1, int64_t limit, uint8_t* out);

// The pixel work of the gradient exports on checked records of equal size
// (dst has src's planes, or one plane for sobelToMono), rectangles inclusive
// and inside the image. Each reads from a copy when src and dst share bytes.
// Frame 0, inside the angle code where |Ax| + |Ay| > 16 * threshold, else 0.
int32_t sobelAngle(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, int32_t threshold);
// Frame 0, inside clamp(((TL + L + T) - (R + BR + B)) / 2 + 128, 0, 255).
int32_t sobelEmboss(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
// Mono dst: rectangle 0, then per source plane the larger of the byte held
// and the uncut magnitude, stored as its low 8 bits.
int32_t sobelToMono(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
// Whole dst 0, then the magnitude byte on the elliptical ring (pixels whose
// neighbourhood leaves the image stay 0).
int32_t sobelFilterAnnulus(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t ringWidth);
// Diagonal Laplacian d = n c - (the n diagonal neighbours that exist) of every
// pixel: min(|d|, 255), or clamp(trunc(d / 4) + 128, 0, 255) when signed.
int32_t laplacianFilter(const MVImage* src, MVImage* dst, bool signedResult);

}  // namespace mv
