// correlation_ssse3.cpp: the sums of one correlation offset, eight model
// pixels at a time with 16-bit multiply-adds into 32-bit lanes.
#include "search/correlation.h"

#include <tmmintrin.h>

namespace mv {

// Lanes wrap modulo 2^32 like the portable sums; the pixel limit keeps every
// total below 2^32, so the results are the same.
CorrelationSums correlationSumsSsse3(const uint8_t* at, ptrdiff_t stride, const ModelStats& m) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1);
    __m128i sv = zero, svv = zero, swv = zero;
    uint32_t tailV = 0, tailVV = 0, tailWV = 0;
    const int32_t w = m.width, wide = w & ~7;
    for (int32_t y = 0; y < m.height; ++y) {
        const uint8_t* row = at + y * stride;
        const int16_t* model = m.pixels16.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        const int16_t* mask = m.mask16.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < wide; x += 8) {
            __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
            if (!m.dense) v = _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x)));
            const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(model + x));
            sv = _mm_add_epi32(sv, _mm_madd_epi16(v, ones));
            svv = _mm_add_epi32(svv, _mm_madd_epi16(v, v));
            swv = _mm_add_epi32(swv, _mm_madd_epi16(v, weights));
        }
        for (int32_t x = wide; x < w; ++x) {
            const uint32_t v = row[x] & static_cast<uint32_t>(static_cast<uint16_t>(mask[x]));
            tailV += v;
            tailVV += v * v;
            tailWV += static_cast<uint32_t>(model[x]) * v;
        }
    }
    auto total = [](__m128i lanes) {
        lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
        lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xB1));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(lanes));
    };
    return {total(sv) + tailV, total(svv) + tailVV, total(swv) + tailWV};
}

}  // namespace mv
