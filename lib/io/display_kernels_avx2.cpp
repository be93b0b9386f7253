// display_kernels_avx2.cpp: the raster row kernels with AVX2 byte shuffles;
// compiled with -mavx2 and called only when the processor has it.
#include "display_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace mv {

#if defined(__AVX2__)
namespace {

inline __m256i maskOf(const int8_t (&m)[32]) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m)); }
// Streaming stores need 32-byte aligned addresses.
template <bool Stream>
inline void store(uint8_t* d, __m256i v) {
    if constexpr (Stream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
}

// For streaming, the first pixels are written one by one up to a 32-byte
// boundary, which rows of 4-byte aligned pixels reach (the kernels send other
// rows through the caches). Returns the pixels written.
template <bool Stream, class Loop>
inline int32_t alignForStream(const uint8_t*& s, int bytes, uint8_t*& d, int32_t n, Loop loop) {
    int32_t x = 0;
    if constexpr (Stream)
        for (; x < n && (reinterpret_cast<uintptr_t>(d) & 31) != 0; ++x, s += bytes, d += 4) loop(s, d, 1);
    return x;
}

// Sixteen grey bytes, copied to both lanes, give two vectors of eight pixels
// (the shuffle works within a lane, so each lane's mask picks its own pixels).
template <bool Stream>
void greyRowAvx2(const uint8_t* s, uint8_t* d, int32_t n) {
    static const int8_t spread[2][32] = {
        {0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1,
         4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1},
        {8, 8, 8, -1, 9, 9, 9, -1, 10, 10, 10, -1, 11, 11, 11, -1,
         12, 12, 12, -1, 13, 13, 13, -1, 14, 14, 14, -1, 15, 15, 15, -1}};
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i m0 = maskOf(spread[0]), m1 = maskOf(spread[1]);
    if (Stream && (reinterpret_cast<uintptr_t>(d) & 3) != 0) return greyRowAvx2<false>(s, d, n);
    int32_t x = alignForStream<Stream>(s, 1, d, n, greyLoop);
    for (; x + 32 <= n; x += 32, s += 32, d += 128) {
        const __m256i lo = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        const __m256i hi = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)));
        store<Stream>(d, _mm256_or_si256(_mm256_shuffle_epi8(lo, m0), alpha));
        store<Stream>(d + 32, _mm256_or_si256(_mm256_shuffle_epi8(lo, m1), alpha));
        store<Stream>(d + 64, _mm256_or_si256(_mm256_shuffle_epi8(hi, m0), alpha));
        store<Stream>(d + 96, _mm256_or_si256(_mm256_shuffle_epi8(hi, m1), alpha));
    }
    greyLoop(s, d, n - x);
}

// Eight three-byte pixels (24 bytes) per vector: a 32-byte load whose words
// 0-2 go to the low lane and 3-5 to the high one, then one in-lane shuffle.
// The load reads 8 bytes past the 24 it uses, so the loop stops while those
// still belong to the row.
template <bool Reverse, bool Stream>
void threeRowAvx2(const uint8_t* s, uint8_t* d, int32_t n) {
    static const int8_t straight[32] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                        0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
    static const int8_t reversed[32] = {2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,
                                        2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1};
    const __m256i m = maskOf(Reverse ? reversed : straight);
    const __m256i words = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    if (Stream && (reinterpret_cast<uintptr_t>(d) & 3) != 0) return threeRowAvx2<Reverse, false>(s, d, n);
    int32_t x = alignForStream<Stream>(s, 3, d, n, threeLoop<Reverse>);
    for (; x + 19 <= n; x += 16, s += 48, d += 64) {
        const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), words);
        const __m256i b =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 24)), words);
        store<Stream>(d, _mm256_or_si256(_mm256_shuffle_epi8(a, m), alpha));
        store<Stream>(d + 32, _mm256_or_si256(_mm256_shuffle_epi8(b, m), alpha));
    }
    threeLoop<Reverse>(s, d, n - x);
}

const DisplayKernels kAvx2{{greyRowAvx2<false>, threeRowAvx2<false, false>, threeRowAvx2<true, false>},
                           {greyRowAvx2<true>, threeRowAvx2<false, true>, threeRowAvx2<true, true>},
                           [] { _mm_sfence(); }};

}  // namespace

const DisplayKernels* avx2DisplayTable() { return &kAvx2; }
#else
const DisplayKernels* avx2DisplayTable() { return nullptr; }
#endif

}  // namespace mv
