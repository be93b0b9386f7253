// shrink_kernels_ssse3.cpp: the 2 x 2 block mean and the expansion's line
// steps with SSSE3 shuffles; compiled with -mssse3 and called only when the
// processor has it.
#include "shrink_kernels.h"

#include <tmmintrin.h>

#include <cstring>

namespace mv {
namespace {

// Output byte o = 3x + c is the mean found at input byte 6x + c = 2o - o % 3.
// m[k][j] gathers, for output vector k (bytes 16k .. 16k + 15), the bytes that
// lie in input vector j (bytes 16j .. 16j + 15); -1 clears the rest. Plain
// arrays, so that no library template is instantiated with this unit's flags.
struct Masks {
    int8_t m[3][6][16];
};
constexpr Masks makeMasks() {
    Masks masks{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 6; ++j)
            for (int r = 0; r < 16; ++r) {
                const int o = 16 * k + r, t = 2 * o - o % 3;
                masks.m[k][j][r] = static_cast<int8_t>(t / 16 == j ? t % 16 : -1);
            }
    return masks;
}
alignas(16) constexpr Masks kMasks = makeMasks();

__m128i mask(int k, int j) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.m[k][j])); }

}  // namespace

// Sixteen output pixels from 32 bytes of each line per step: the low and the
// high byte of each 16-bit lane are a horizontal pair.
void mean2x2Row1Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    auto sums = [&](__m128i pa, __m128i pb) {
        const __m128i pairsA = _mm_add_epi16(_mm_and_si128(pa, low), _mm_srli_epi16(pa, 8));
        const __m128i pairsB = _mm_add_epi16(_mm_and_si128(pb, low), _mm_srli_epi16(pb, 8));
        return _mm_srli_epi16(_mm_add_epi16(pairsA, pairsB), 2);
    };
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, a += 32, b += 32, d += 16) {
        const __m128i lo = sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
        const __m128i hi = sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
    mean2x2Row1(a, b, d, n - x);
}

// Sixteen output pixels (48 bytes) from 96 bytes of each line per step. The
// vertical pairs are summed in 16-bit lanes; adding the lanes three on (the
// same byte of the right neighbour) completes every 2 x 2 sum at every byte;
// the sums of the even pixels are then gathered into place.
void mean2x2Row3Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m00 = mask(0, 0), m01 = mask(0, 1);
    const __m128i m11 = mask(1, 1), m12 = mask(1, 2), m13 = mask(1, 3);
    const __m128i m23 = mask(2, 3), m24 = mask(2, 4), m25 = mask(2, 5);
    int32_t x = 0;
    for (; x + 16 <= n; x += 16, a += 96, b += 96, d += 48) {
        __m128i v[13];
        for (int j = 0; j < 6; ++j) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * j));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * j));
            v[2 * j] = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
            v[2 * j + 1] = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        }
        // Lanes past the 96 bytes only meet output bytes that are not kept.
        v[12] = zero;
        __m128i t[6];
        for (int j = 0; j < 6; ++j) {
            const __m128i lo = _mm_add_epi16(v[2 * j], _mm_alignr_epi8(v[2 * j + 1], v[2 * j], 6));
            const __m128i hi = _mm_add_epi16(v[2 * j + 1], _mm_alignr_epi8(v[2 * j + 2], v[2 * j + 1], 6));
            t[j] = _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2));
        }
        const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(t[0], m00), _mm_shuffle_epi8(t[1], m01));
        const __m128i o1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(t[1], m11), _mm_shuffle_epi8(t[2], m12)),
                                        _mm_shuffle_epi8(t[3], m13));
        const __m128i o2 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(t[3], m23), _mm_shuffle_epi8(t[4], m24)),
                                        _mm_shuffle_epi8(t[5], m25));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), o0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), o1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), o2);
    }
    mean2x2Row3(a, b, d, n - x);
}

// Eight output bytes a vector: one shuffle lays out the source pairs, one
// multiply-add of unsigned bytes by the signed weights sums each pair into a
// 16-bit lane (at most 8 * 255, far from saturation). Whole periods run while
// their last load stays inside the sBytes readable bytes; `out` and `src` end
// on the block boundary where the rest of the line begins. P is the period
// when known at compile time (its tables then stay in registers), else 0.
template <int P>
void expandPeriods(const uint8_t* s, int64_t sBytes, uint16_t* h, int64_t n, const ColumnPlan& plan,
                   int64_t& outAt, int64_t& srcAt) {
    // Positions in locals: the vector stores could otherwise alias them.
    int64_t out = outAt, src = srcAt;
    const int32_t period = P ? P : plan.period, periodOut = plan.periodOut, periodSrc = plan.periodSrc;
    const int32_t* bases = plan.bases;
    const uint8_t* masks = plan.masks;
    const int8_t* weights = plan.weights;
    const int64_t lastLoad = bases[period - 1] + 16;
    if constexpr (P > 0) {
        __m128i m[P], w[P];
        int32_t b[P];
        for (int k = 0; k < P; ++k) {
            m[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * k));
            w[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16 * k));
            b[k] = bases[k];
        }
        for (; out + periodOut <= n && src + lastLoad <= sBytes; out += periodOut, src += periodSrc)
            for (int k = 0; k < P; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + src + b[k]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(h + out + 8 * k), _mm_maddubs_epi16(_mm_shuffle_epi8(v, m[k]), w[k]));
            }
    } else {
        for (; out + periodOut <= n && src + lastLoad <= sBytes; out += periodOut, src += periodSrc)
            for (int32_t k = 0; k < period; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + src + bases[k]));
                const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * k));
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16 * k));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(h + out + 8 * k), _mm_maddubs_epi16(_mm_shuffle_epi8(v, m), w));
            }
    }
    outAt = out;
    srcAt = src;
}

// Whole periods from (out, src) on, with the period known at compile time
// where it is common.
void runPeriods(const uint8_t* s, int64_t sBytes, uint16_t* h, int64_t n, const ColumnPlan& plan,
                int64_t& out, int64_t& src) {
    switch (plan.period) {
        case 4: expandPeriods<4>(s, sBytes, h, n, plan, out, src); break;
        case 5: expandPeriods<5>(s, sBytes, h, n, plan, out, src); break;
        case 6: expandPeriods<6>(s, sBytes, h, n, plan, out, src); break;
        case 7: expandPeriods<7>(s, sBytes, h, n, plan, out, src); break;
        case 9: expandPeriods<9>(s, sBytes, h, n, plan, out, src); break;
        default: expandPeriods<0>(s, sBytes, h, n, plan, out, src); break;
    }
}

void expandColumnsSsse3(const uint8_t* s, int32_t sBytes, uint16_t* h, int32_t n, const ColumnPlan& plan) {
    if (plan.period == 0) {
        expandColumns(s, sBytes, h, n, plan);
        return;
    }
    int64_t out = 0, src = 0;
    runPeriods(s, sBytes, h, n, plan, out, src);
    if (out >= n) return;
    // The rest of the line: the periods whose loads would leave the line, and
    // a last part of a period, from a zero-padded copy of the remaining source
    // bytes into a local result. Zeros only meet outputs past n.
    constexpr int64_t kPadBytes = 2048, kResultLanes = 2048;
    alignas(16) uint8_t pad[kPadBytes];
    alignas(16) uint16_t result[kResultLanes];
    const int64_t restBytes = sBytes - src, restOut = n - out;
    const int64_t reach = plan.bases[plan.period - 1] + 16 + plan.periodSrc;
    const int64_t periods = (restOut + plan.periodOut - 1) / plan.periodOut;
    const int64_t padUsed = restBytes + reach;
    if (padUsed > kPadBytes || periods * plan.periodOut > kResultLanes) {
        expandColumns(s + src, static_cast<int32_t>(restBytes), h + out, static_cast<int32_t>(restOut), plan);
        return;
    }
    std::memcpy(pad, s + src, static_cast<size_t>(restBytes));
    std::memset(pad + restBytes, 0, static_cast<size_t>(reach));
    int64_t padOut = 0, padSrc = 0;
    runPeriods(pad, padUsed, result, periods * plan.periodOut, plan, padOut, padSrc);
    if (padOut < restOut)
        expandColumns(pad + padSrc, static_cast<int32_t>(padUsed - padSrc), result + padOut,
                      static_cast<int32_t>(restOut - padOut), plan);
    std::memcpy(h + out, result, static_cast<size_t>(restOut) * sizeof(uint16_t));
}

void blendRowsSsse3(const uint16_t* a, const uint16_t* b, uint8_t* d, int32_t n, int32_t oy) {
    int32_t i = 0;
    if (oy == 0) {
        for (; i + 16 <= n; i += 16) {
            const __m128i lo = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), 3);
            const __m128i hi = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 8)), 3);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
        }
    } else {
        const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(8 - oy)), wb = _mm_set1_epi16(static_cast<int16_t>(oy));
        auto blend = [&](int32_t at) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pa, wa), _mm_mullo_epi16(pb, wb)), 6);
        };
        for (; i + 16 <= n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(blend(i), blend(i + 8)));
    }
    blendRows(a + i, b + i, d + i, n - i, oy);
}

}  // namespace mv
