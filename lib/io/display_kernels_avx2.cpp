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
inline void store(uint8_t* d, __m256i v, bool stream) {
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
}

// The first pixels are written one by one up to a 32-byte boundary, which
// rows of 4-byte aligned pixels reach, so that no vector store splits a cache
// line (and streaming stores, which need the boundary, can be used); other
// rows are written unaligned through the caches. The pixels after the last
// whole block are written by one more block that ends at the row's end and
// overlaps pixels already written with the same bytes (source and
// destination never share memory). `block(x, aligned)` writes `size` pixels
// from pixel x and reads `reach` pixels' bytes.
template <bool Stream, class Block, class Loop>
void blockRow(uint8_t* d, int32_t n, int32_t size, int32_t reach, Block block, Loop loop) {
    int32_t x = 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(d) & 3) == 0;
    if (aligned)
        for (; x < n && (reinterpret_cast<uintptr_t>(d + 4 * static_cast<ptrdiff_t>(x)) & 31) != 0; ++x) loop(x, 1);
    const bool stream = Stream && aligned;
    for (; x + reach <= n; x += size) block(x, stream);
    if (x < n && n >= reach) {
        const int32_t last = n - reach;
        block(last, false);
        x = last + size;
    }
    if (x < n) loop(x, n - x);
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
    auto block = [&](int32_t x, bool stream) {
        const uint8_t* p = s + x;
        uint8_t* q = d + 4 * static_cast<ptrdiff_t>(x);
        const __m256i lo = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m256i hi = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        store(q, _mm256_or_si256(_mm256_shuffle_epi8(lo, m0), alpha), stream);
        store(q + 32, _mm256_or_si256(_mm256_shuffle_epi8(lo, m1), alpha), stream);
        store(q + 64, _mm256_or_si256(_mm256_shuffle_epi8(hi, m0), alpha), stream);
        store(q + 96, _mm256_or_si256(_mm256_shuffle_epi8(hi, m1), alpha), stream);
    };
    blockRow<Stream>(d, n, 32, 32, block,
                     [&](int32_t x, int32_t m) { greyLoop(s + x, d + 4 * static_cast<ptrdiff_t>(x), m); });
}

// Eight three-byte pixels (24 bytes) per vector: a 32-byte load whose words
// 0-2 go to the low lane and 3-5 to the high one, then one in-lane shuffle.
// A block of sixteen pixels reads 8 bytes past its 48, so it needs 19 pixels
// of the row.
template <bool Reverse, bool Stream>
void threeRowAvx2(const uint8_t* s, uint8_t* d, int32_t n) {
    static const int8_t straight[32] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                        0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
    static const int8_t reversed[32] = {2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,
                                        2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1};
    const __m256i m = maskOf(Reverse ? reversed : straight);
    const __m256i words = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    auto block = [&](int32_t x, bool stream) {
        const uint8_t* p = s + 3 * static_cast<ptrdiff_t>(x);
        uint8_t* q = d + 4 * static_cast<ptrdiff_t>(x);
        const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), words);
        const __m256i b =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 24)), words);
        store(q, _mm256_or_si256(_mm256_shuffle_epi8(a, m), alpha), stream);
        store(q + 32, _mm256_or_si256(_mm256_shuffle_epi8(b, m), alpha), stream);
    };
    blockRow<Stream>(d, n, 16, 19, block, [&](int32_t x, int32_t k) {
        threeLoop<Reverse>(s + 3 * static_cast<ptrdiff_t>(x), d + 4 * static_cast<ptrdiff_t>(x), k);
    });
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
