// median_kernels_ssse3.cpp: the median kernel compiled for SSSE3; only called
// after the CPU has been found to support it.
#include "filter/median_kernels.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace mv {

#if defined(__SSSE3__)
namespace {
struct Vector {
    static constexpr ptrdiff_t kWidth = 16;
    static __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static __m128i min(__m128i x, __m128i y) { return _mm_min_epu8(x, y); }
    static __m128i max(__m128i x, __m128i y) { return _mm_max_epu8(x, y); }
};

void medianRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, ptrdiff_t s, int32_t n, uint8_t* scratch,
               uint8_t* out) {
    medianVectorLoop<Vector>(a, b, c, s, n, scratch, out);
}
constexpr MedianKernels kSsse3{medianRow};
}  // namespace

const MedianKernels* ssse3MedianKernels() { return &kSsse3; }
#else
const MedianKernels* ssse3MedianKernels() { return nullptr; }
#endif

}  // namespace mv
