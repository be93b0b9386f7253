// angle_kernels.h: the approximate angle code of gradient pairs, compiled
// once per instruction set, and the choice of the best version for the CPU.
#pragma once

#include "filter/gradients.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace mv {

// Codes of n gradient pairs from a polynomial arctangent, and unsure[i] = 1
// where the value lies within a margin of a code boundary (there the exact
// code must be taken).
using AngleCodeRow = void (*)(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out, uint8_t* unsure);

struct AngleKernels {
    AngleCodeRow approximate;
};

// The kernels for this CPU, chosen once; the portable version is the reference.
const AngleKernels& angleKernels();
const AngleKernels& portableAngleKernels();
// The AVX2 version, or none when the build has none.
const AngleKernels* avx2AngleKernels();

// angleCodes with the given kernels (the tests compare every set).
void angleCodes(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out, const AngleKernels& kernels);

// Defined with internal linkage in each file that includes it, so that a copy
// compiled for one instruction set is never linked in place of another. Every
// operation is a single float operation without fused multiply-add, so each
// instruction set gives the same bits.
namespace {

// GCC keeps float selections and conversions out of vectors while it must
// assume that they trap; these never do (finite values, no division by 0).
#if defined(__GNUC__) && !defined(__clang__)
#define MV_FLOAT_VECTORS __attribute__((optimize("no-trapping-math")))
#else
#define MV_FLOAT_VECTORS
#endif

// Codes from a polynomial arctangent, and unsure[i] = 1 where the value lies
// within the margin of a code boundary.
MV_FLOAT_VECTORS inline void approximateAngleCodes(const int16_t* __restrict px, const int16_t* __restrict py,
                                                   int32_t n, uint8_t* __restrict out, uint8_t* __restrict unsure) {
    // Odd polynomial for atan on [0, 1], error below 1e-5 rad.
    constexpr float a1 = 0.9998660f, a3 = -0.3302995f, a5 = 0.1801410f, a7 = -0.0851330f, a9 = 0.0208351f;
    constexpr float halfPi = 1.5707963705f, pi = 3.1415927410f;
    constexpr auto factor = static_cast<float>(kAngleCodeFactor);
    // The code's error stays below 40.5 * 1e-5 plus float rounding: 2e-3 is safe.
    constexpr float margin = 2e-3f;
    for (int32_t i = 0; i < n; ++i) {
        const int x = std::abs(px[i]), y = std::abs(py[i]);
        const auto lo = static_cast<float>(std::min(x, y));
        const auto hi = static_cast<float>(std::max(std::max(x, y), 1));
        const float r = lo / hi, r2 = r * r;
        const float phi = r * (a1 + r2 * (a3 + r2 * (a5 + r2 * (a7 + r2 * a9))));
        // Selections as arithmetic, so that the loop runs in vectors.
        const auto steep = static_cast<float>(x > y), down = static_cast<float>(py[i] < 0);
        const float fromAy = phi + steep * (halfPi - 2 * phi);  // angle from the +Ay axis
        const float theta = fromAy + down * (pi - 2 * fromAy);
        const float sign = 1.0f - 2.0f * static_cast<float>(px[i] < 0);
        const float t = 128.0f + sign * theta * factor;
        const auto below = static_cast<int32_t>(t - margin), above = static_cast<int32_t>(t + margin);
        out[i] = static_cast<uint8_t>(below);
        unsure[i] = static_cast<uint8_t>(above - below);
    }
}

}  // namespace
}  // namespace mv
