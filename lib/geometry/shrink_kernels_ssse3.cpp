// shrink_kernels_ssse3.cpp: the 2 x 2 block mean of three-byte pixels with
// SSSE3 shuffles; compiled with -mssse3 and called only when the processor
// has it.
#include "shrink_kernels.h"

#include <tmmintrin.h>

namespace mv {
namespace {

// Output byte o = 3x + c is the mean found at input byte 6x + c = 2o - o % 3.
// m[k][j] gathers, for output vector k (bytes 16k .. 16k + 15), the bytes that
// lie in input vector j (bytes 16j .. 16j + 15); -1 clears the rest. Plain
// arrays, so that no library template is instantiated with this unit's flags.
struct Masks {
    int8_t m[3][6][16];
};
constexpr Masks makeMasks() {
    Masks masks{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 6; ++j)
            for (int r = 0; r < 16; ++r) {
                const int o = 16 * k + r, t = 2 * o - o % 3;
                masks.m[k][j][r] = static_cast<int8_t>(t / 16 == j ? t % 16 : -1);
            }
    return masks;
}
alignas(16) constexpr Masks kMasks = makeMasks();

__m128i mask(int k, int j) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.m[k][j])); }

}  // namespace

// Sixteen output pixels from 32 bytes of each line per step: the low and the
// high byte of each 16-bit lane are a horizontal pair.
void mean2x2Row1Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    auto sums = [&](__m128i pa, __m128i pb) {
        const __m128i pairsA = _mm_add_epi16(_mm_and_si128(pa, low), _mm_srli_epi16(pa, 8));
        const __m128i pairsB = _mm_add_epi16(_mm_and_si128(pb, low), _mm_srli_epi16(pb, 8));
        return _mm_srli_epi16(_mm_add_epi16(pairsA, pairsB), 2);
    };
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, a += 32, b += 32, d += 16) {
        const __m128i lo = sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
        const __m128i hi = sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
    mean2x2Row1(a, b, d, n - x);
}

// Sixteen output pixels (48 bytes) from 96 bytes of each line per step. The
// vertical pairs are summed in 16-bit lanes; adding the lanes three on (the
// same byte of the right neighbour) completes every 2 x 2 sum at every byte;
// the sums of the even pixels are then gathered into place.
void mean2x2Row3Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m00 = mask(0, 0), m01 = mask(0, 1);
    const __m128i m11 = mask(1, 1), m12 = mask(1, 2), m13 = mask(1, 3);
    const __m128i m23 = mask(2, 3), m24 = mask(2, 4), m25 = mask(2, 5);
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, a += 96, b += 96, d += 48) {
        __m128i v[13];
        for (int j = 0; j < 6; ++j) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * j));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * j));
            v[2 * j] = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
            v[2 * j + 1] = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        }
        // Lanes past the 96 bytes only meet output bytes that are not kept.
        v[12] = zero;
        __m128i t[6];
        for (int j = 0; j < 6; ++j) {
            const __m128i lo = _mm_add_epi16(v[2 * j], _mm_alignr_epi8(v[2 * j + 1], v[2 * j], 6));
            const __m128i hi = _mm_add_epi16(v[2 * j + 1], _mm_alignr_epi8(v[2 * j + 2], v[2 * j + 1], 6));
            t[j] = _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2));
        }
        const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(t[0], m00), _mm_shuffle_epi8(t[1], m01));
        const __m128i o1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(t[1], m11), _mm_shuffle_epi8(t[2], m12)),
                                        _mm_shuffle_epi8(t[3], m13));
        const __m128i o2 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(t[3], m23), _mm_shuffle_epi8(t[4], m24)),
                                        _mm_shuffle_epi8(t[5], m25));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), o0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), o1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), o2);
    }
    mean2x2Row3(a, b, d, n - x);
}

}  // namespace mv
