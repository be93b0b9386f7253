// run_kernels_ssse3.cpp: plane 0 of interleaved colour lines, 16 pixels from
// three 16-byte loads and byte shuffles.
#include "run_kernels.h"

#include <tmmintrin.h>

#include <cstddef>

namespace mv {

void gatherThirdsSsse3(const uint8_t* src, int32_t n, uint8_t* dst) {
    // Bytes 0, 3, ... 45 of each 48: six from the first load, five from each
    // of the others.
    const __m128i fromA = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fromB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i fromC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    int32_t i = 0;
    // A block reads src[3i .. 3i + 47]; with i + 17 <= n that stays at or
    // before src[3(n - 1)].
    for (; i + 17 <= n; i += 16) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(i) * 3;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, fromA), _mm_shuffle_epi8(b, fromB)),
                                         _mm_shuffle_epi8(c, fromC));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < n; ++i) dst[i] = src[static_cast<ptrdiff_t>(i) * 3];
}

}  // namespace mv
