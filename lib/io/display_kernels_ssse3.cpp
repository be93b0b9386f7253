// display_kernels_ssse3.cpp: the raster row kernels with SSSE3 byte shuffles;
// compiled with -mssse3 and called only when the processor has it.
#include "display_kernels.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace mv {

#if defined(__SSSE3__)
namespace {

inline __m128i maskOf(const int8_t (&m)[16]) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m)); }
inline void store(uint8_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }

// Sixteen grey bytes give four vectors of four pixels; the fourth byte of
// every pixel is zeroed by the shuffle and set by the OR.
void greyRowSsse3(const uint8_t* s, uint8_t* d, int32_t n) {
    static const int8_t spread[4][16] = {{0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1},
                                         {4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1},
                                         {8, 8, 8, -1, 9, 9, 9, -1, 10, 10, 10, -1, 11, 11, 11, -1},
                                         {12, 12, 12, -1, 13, 13, 13, -1, 14, 14, 14, -1, 15, 15, 15, -1}};
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i m0 = maskOf(spread[0]), m1 = maskOf(spread[1]), m2 = maskOf(spread[2]), m3 = maskOf(spread[3]);
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, s += 16, d += 64) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        store(d, _mm_or_si128(_mm_shuffle_epi8(v, m0), alpha));
        store(d + 16, _mm_or_si128(_mm_shuffle_epi8(v, m1), alpha));
        store(d + 32, _mm_or_si128(_mm_shuffle_epi8(v, m2), alpha));
        store(d + 48, _mm_or_si128(_mm_shuffle_epi8(v, m3), alpha));
    }
    greyLoop(s, d, n - x);
}

// Sixteen three-byte pixels are exactly three loads; the byte alignments put
// each group of four pixels at the start of a vector, so nothing past the
// pixels is read.
template <bool Reverse>
void threeRowSsse3(const uint8_t* s, uint8_t* d, int32_t n) {
    static const int8_t straight[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
    static const int8_t reversed[16] = {2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1};
    const __m128i m = maskOf(Reverse ? reversed : straight);
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, s += 48, d += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        store(d, _mm_or_si128(_mm_shuffle_epi8(a, m), alpha));
        store(d + 16, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), m), alpha));
        store(d + 32, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), m), alpha));
        store(d + 48, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), m), alpha));
    }
    threeLoop<Reverse>(s, d, n - x);
}

const PackedKernels kRows{greyRowSsse3, threeRowSsse3<false>, threeRowSsse3<true>};
const DisplayKernels kSsse3{kRows, kRows, [] {}};

}  // namespace

const DisplayKernels* ssse3DisplayTable() { return &kSsse3; }
#else
const DisplayKernels* ssse3DisplayTable() { return nullptr; }
#endif

}  // namespace mv
