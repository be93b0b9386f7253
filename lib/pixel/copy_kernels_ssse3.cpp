// copy_kernels_ssse3.cpp: the copy kernels compiled for SSSE3; only called
// after the CPU has been found to support it.
#include "pixel/copy_kernels.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace mv {

#if defined(__SSSE3__)
namespace {

// Five pixels a shuffle: 16 bytes are read and written, the sixteenth byte
// (the next pixel's first, unswapped) is overwritten by the next step or the
// tail, so a step needs a sixth pixel after its five.
void swapPlanes3Row(const uint8_t* s, uint8_t* d, int32_t n) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int32_t i = 0;
    for (; i + 6 <= n; i += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * i), _mm_shuffle_epi8(v, order));
    }
    swapPlanes3Loop(s, d, i, n);
}

constexpr CopyKernels kSsse3{swapPlanes3Row};

}  // namespace

const CopyKernels* ssse3CopyKernels() { return &kSsse3; }
#else
const CopyKernels* ssse3CopyKernels() { return nullptr; }
#endif

}  // namespace mv
