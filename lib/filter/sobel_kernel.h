// sobel_kernel.h: the one Sobel magnitude kernel, on contiguous bytes with
// neighbours a chosen step apart (1 for a plane, the plane count for
// interleaved lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace mv {
namespace {

// (|Gx| + |Gy|) / 4 for the bytes m[0 .. n-1] of a line: `a` and `b` are the
// lines above and below, left and right neighbours lie s bytes away. Out is
// uint16_t for the uncut value or uint8_t for its low 8 bits (a mask, not a
// saturation).
template <class Out>
void sobelLoop(const uint8_t* __restrict a, const uint8_t* __restrict m, const uint8_t* __restrict b,
               ptrdiff_t s, int32_t n, Out* __restrict out) {
    for (int32_t i = 0; i < n; ++i) {
        const int tl = a[i - s], t = a[i], tr = a[i + s];
        const int l = m[i - s], r = m[i + s];
        const int bl = b[i - s], bo = b[i], br = b[i + s];
        const int gx = (tl + 2 * l + bl) - (tr + 2 * r + br);
        const int gy = (tl + 2 * t + tr) - (bl + 2 * bo + br);
        out[i] = static_cast<Out>((std::abs(gx) + std::abs(gy)) >> 2);
    }
}

}  // namespace
}  // namespace mv
