// affine.h: the transform record and the linear warps in 12-bit fixed point
// that the rotations and the affine warp share.
#pragma once

#include "frame/frame.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Six doubles in this order; (x, y) maps to (a*x + b*y + e, c*x + d*y + f).
struct TransformData {
    double a, b, c, d, e, f;
};

namespace mv {

// 128-bit integers for row origins, whose terms (a coefficient of up to 2^31
// times a distance of up to 2^32) can leave the 64-bit range.
__extension__ typedef __int128 Wide;

// A destination-to-source map with 12 fractional bits: destination pixel
// (j, i) samples the source at X = x0 + xPerCol*j + xPerRow*i, and Y alike.
struct LinearMap {
    Wide x0, y0;
    int64_t xPerCol, yPerCol, xPerRow, yPerRow;
};

enum class Sampling {
    // Pixel (X >> 12, Y >> 12) when it lies in the source, else 0.
    Nearest,
    // The bilinear value (below) when 1 <= X >> 12 <= width - 2 and
    // 1 <= Y >> 12 <= height - 2, else 0: the outer row and column never count.
    BilinearInner,
};

// Writes columns [from, to) of destination line i by the map; every plane
// uses the same positions. src and dst must not share pixels.
void warpLine(const MVImage* src, MVImage* dst, const LinearMap& map, Sampling sampling,
              int32_t i, int32_t from, int32_t to);
// Writes every pixel of dst by the map.
void warpImage(const MVImage* src, MVImage* dst, const LinearMap& map, Sampling sampling);

// trunc(4096 * sin) and trunc(4096 * cos) of an angle in degrees, converted
// as angle * (1/180) * pi; false for an angle that is not finite.
bool fixedSinCos(double angle, int32_t& sinFixed, int32_t& cosFixed);

// The source to read while writing dst: src itself, or a copy of it in
// `hold` when the two share pixels, so that no output reads what was written.
const MVImage* separateSource(const MVImage* src, const MVImage* dst, WorkingImage& hold);

// The bilinear value in eighths, ((P11*fx + P01*(8 - fx))*fy + (P10*fx +
// P00*(8 - fx))*(8 - fy)) >> 6 with Pij the pixel i columns right and j lines
// down. With top = 8*P00 + (P10 - P00)*fx and bottom = 8*P01 + (P11 - P01)*fx
// the sum is exactly 8*top + (bottom - top)*fy: the same integer with three
// products instead of eight. The fractions are bits 9..11 of the fixed
// positions: fx = (X >> 9) - 8*(X >> 12).
struct Fractions {
    int32_t fx, fy;
};
inline Fractions fractionsAt(int64_t x, int64_t y) {
    return {static_cast<int32_t>((x >> 9) & 7), static_cast<int32_t>((y >> 9) & 7)};
}
// p is P00; right and down are the byte steps to P10 and P01.
inline uint8_t bilinearAt(const uint8_t* p, ptrdiff_t right, ptrdiff_t down, Fractions f) {
    const int32_t top = (p[0] << 3) + (p[right] - p[0]) * f.fx;
    const int32_t bottom = (p[down] << 3) + (p[down + right] - p[down]) * f.fx;
    return static_cast<uint8_t>(((top << 3) + (bottom - top) * f.fy) >> 6);
}

// bilinearAt for the three interleaved bytes of a pixel at p (pixels three
// bytes apart, P01 `down` bytes on). The four-byte loads at p and p + 2 stay
// within P00 and P10, so they never reach past the pixels the value uses.
inline void bilinearPixel3(const uint8_t* p, ptrdiff_t down, Fractions f, uint8_t* d) {
#if defined(__SSE2__)
    uint32_t p00, p10, p01, p11;
    std::memcpy(&p00, p, 4);
    std::memcpy(&p10, p + 2, 4);
    std::memcpy(&p01, p + down, 4);
    std::memcpy(&p11, p + down + 2, 4);
    // 16-bit lanes 0..2 hold the upper line, lanes 4..6 the lower one.
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)), _mm_cvtsi32_si128(static_cast<int>(p01))), zero);
    const __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p10 >> 8)),
                                                               _mm_cvtsi32_si128(static_cast<int>(p11 >> 8))),
                                            zero);
    const __m128i rows = _mm_add_epi16(
        _mm_slli_epi16(left, 3),
        _mm_mullo_epi16(_mm_sub_epi16(right, left), _mm_set1_epi16(static_cast<int16_t>(f.fx))));
    const __m128i lower = _mm_unpackhi_epi64(rows, rows);
    const __m128i sum = _mm_add_epi16(
        _mm_slli_epi16(rows, 3),
        _mm_mullo_epi16(_mm_sub_epi16(lower, rows), _mm_set1_epi16(static_cast<int16_t>(f.fy))));
    const auto out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 6), zero)));
    d[0] = static_cast<uint8_t>(out);
    d[1] = static_cast<uint8_t>(out >> 8);
    d[2] = static_cast<uint8_t>(out >> 16);
#else
    for (int k = 0; k < 3; ++k) d[k] = bilinearAt(p + k, 3, down, f);
#endif
}

// The bilinear values of all bytes of an interleaved pixel of P bytes (P = 0:
// `bytes` at run time) at p.
template <int P>
inline void bilinearPixel(const uint8_t* p, ptrdiff_t bytes, ptrdiff_t down, Fractions f, uint8_t* d) {
    if constexpr (P == 3)
        bilinearPixel3(p, down, f, d);
    else
        for (ptrdiff_t k = 0; k < (P > 0 ? P : bytes); ++k) d[k] = bilinearAt(p + k, bytes, down, f);
}

// The warp of `src` by a transform record about (centreX, centreY); checks
// plane counts (MV_ERR_DIMENSIONS) and record values that do not fit the
// 32-bit fixed point (MV_ERR_PARAMETERS). dst without pixels is allocated to
// the source's size.
int32_t affineTransform(const MVImage* src, MVImage* dst, const TransformData& transform,
                        int32_t centreX, int32_t centreY);

}  // namespace mv
