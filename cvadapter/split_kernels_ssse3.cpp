// split_kernels_ssse3.cpp: the split kernel with SSSE3 byte shuffles, 16 pixels
// (48 bytes) a step; compiled with -mssse3 and called only when the processor has it.
#include "split_kernels.h"

#include <tmmintrin.h>

namespace mvcv {
namespace {

// masks[k][s]: picks from source block s (bytes 16s ... 16s + 15) the bytes of
// plane k that land in output lanes 0 ... 15; lanes fed by other blocks get
// 0x80 (zero).
struct Masks {
    alignas(16) uint8_t bytes[3][3][16];
    Masks() {
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 3; ++s)
                for (int lane = 0; lane < 16; ++lane) {
                    const int from = 3 * lane + k - 16 * s;
                    bytes[k][s][lane] = from >= 0 && from < 16 ? static_cast<uint8_t>(from) : 0x80;
                }
    }
};

}  // namespace

void splitLineSsse3(const uint8_t* in, uint8_t* a, uint8_t* b, uint8_t* c, int32_t n) {
    static const Masks masks;
    __m128i m[3][3];
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 3; ++s)
            m[k][s] = _mm_load_si128(reinterpret_cast<const __m128i*>(masks.bytes[k][s]));
    uint8_t* out[3] = {a, b, c};
    int32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x + 16));
        const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x + 32));
        for (int k = 0; k < 3; ++k) {
            const __m128i plane = _mm_or_si128(
                _mm_or_si128(_mm_shuffle_epi8(s0, m[k][0]), _mm_shuffle_epi8(s1, m[k][1])),
                _mm_shuffle_epi8(s2, m[k][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k] + x), plane);
        }
    }
    splitLinePortable(in + 3 * x, a + x, b + x, c + x, n - x);
}

}  // namespace mvcv
