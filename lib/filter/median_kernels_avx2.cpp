// median_kernels_avx2.cpp: the median kernel compiled for AVX2; only called
// after the CPU has been found to support it.
#include "filter/median_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace mv {

#if defined(__AVX2__)
namespace {
struct Vector {
    static constexpr ptrdiff_t kWidth = 32;
    static __m256i load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i min(__m256i x, __m256i y) { return _mm256_min_epu8(x, y); }
    static __m256i max(__m256i x, __m256i y) { return _mm256_max_epu8(x, y); }
};

void medianRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, ptrdiff_t s, int32_t n, uint8_t* scratch,
               uint8_t* out) {
    medianVectorLoop<Vector>(a, b, c, s, n, scratch, out);
}
constexpr MedianKernels kAvx2{medianRow};
}  // namespace

const MedianKernels* avx2MedianKernels() { return &kAvx2; }
#else
const MedianKernels* avx2MedianKernels() { return nullptr; }
#endif

}  // namespace mv
