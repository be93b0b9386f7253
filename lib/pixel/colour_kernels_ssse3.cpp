// colour_kernels_ssse3.cpp: colour-to-grey row kernel with SSSE3 byte shuffles;
// compiled with -mssse3 and called only when the processor has it.
#include "colour_kernels.h"

#include <tmmintrin.h>

namespace mv {

// Sixteen interleaved three-byte pixels per step: the shuffles gather byte k of
// every pixel, the sums are taken in 16 bits and (sum * 21846) >> 16, which is
// sum / 3 exactly for sums up to 765, is one multiply-high.
void meanOfThreeRowSsse3(const uint8_t* s, uint8_t* d, int32_t n) {
    const __m128i divide = _mm_set1_epi16(21846);
    const __m128i zero = _mm_setzero_si128();
    // For byte k of the pixels: where each of the three source vectors holds it.
    alignas(16) static const int8_t masks[3][3][16] = {
        {{0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13}},
        {{1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14}},
        {{2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15}},
    };
    __m128i m[3][3];
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 3; ++v) m[k][v] = _mm_load_si128(reinterpret_cast<const __m128i*>(masks[k][v]));
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, s += 48, d += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        __m128i lo = zero, hi = zero;
        for (int k = 0; k < 3; ++k) {
            const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m[k][0]), _mm_shuffle_epi8(b, m[k][1])),
                                               _mm_shuffle_epi8(c, m[k][2]));
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(bytes, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(bytes, zero));
        }
        lo = _mm_mulhi_epu16(lo, divide);
        hi = _mm_mulhi_epu16(hi, divide);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
    meanOfThreeRow(s, d, n - x);
}

}  // namespace mv
