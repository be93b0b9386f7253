// locator_kernels_avx2.cpp: the locator's pattern row match on 32 bytes at a
// time; only called after the CPU has been found to support AVX2.
#include "locator/locator_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace mv {

#if defined(__AVX2__)
namespace {

int32_t matchRowAvx2(const uint8_t* pattern, const uint8_t* window, int32_t n) {
    const __m256i undefined = _mm256_set1_epi8(static_cast<char>(128));
    __m256i total = _mm256_setzero_si256();
    int32_t j = 0;
    // Counts as bytes of 0 or -1 per lane, folded into 64-bit sums every 255 blocks.
    while (j + 32 <= n) {
        __m256i counts = _mm256_setzero_si256();
        for (int32_t blocks = 0; blocks < 255 && j + 32 <= n; ++blocks, j += 32) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + j));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + j));
            const __m256i hit = _mm256_andnot_si256(_mm256_cmpeq_epi8(p, undefined), _mm256_cmpeq_epi8(p, w));
            counts = _mm256_sub_epi8(counts, hit);
        }
        total = _mm256_add_epi64(total, _mm256_sad_epu8(counts, _mm256_setzero_si256()));
    }
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
    int64_t count = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; j < n; ++j) count += (pattern[j] != 128) & (pattern[j] == window[j]);
    return static_cast<int32_t>(count);
}

}  // namespace

const LocatorKernels* avx2LocatorKernels() {
    static const LocatorKernels k{matchRowAvx2};
    return &k;
}
#else
const LocatorKernels* avx2LocatorKernels() { return nullptr; }
#endif

}  // namespace mv
