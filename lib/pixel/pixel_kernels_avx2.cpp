// pixel_kernels_avx2.cpp: the pixel family's row kernels compiled for AVX2;
// only called after the CPU has been found to support it.
#include "pixel_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstdint>
#endif

namespace mv {

#if defined(__AVX2__)
namespace {

// The formulas on 32 bytes at once, for the streaming path.
struct AddVector {
    using Byte = AddByte;
    static __m256i apply(__m256i a, __m256i b) { return _mm256_adds_epu8(a, b); }
};
struct SubtractVector {
    using Byte = SubtractByte;
    static __m256i apply(__m256i a, __m256i b) { return _mm256_subs_epu8(a, b); }
};
struct DifferenceVector {
    using Byte = DifferenceByte;
    static __m256i apply(__m256i a, __m256i b) {
        return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
    }
};
struct MinVector {
    using Byte = MinByte;
    static __m256i apply(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
};
struct MaxVector {
    using Byte = MaxByte;
    static __m256i apply(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
};
struct MeanVector {
    using Byte = MeanByte;
    // The vector average rounds up; the odd sums lose the half again.
    static __m256i apply(__m256i a, __m256i b) {
        const __m256i odd = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1));
        return _mm256_sub_epi8(_mm256_avg_epu8(a, b), odd);
    }
};
struct AndVector {
    using Byte = AndByte;
    static __m256i apply(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
};

// Rows longer than this are far larger than the caches, so the result is
// written around them: the destination's old bytes need not be read first.
constexpr int32_t kStreamingBytes = 4 << 20;

template <class V>
void combineRow(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    if (n < kStreamingBytes) {
        combineLoop<typename V::Byte>(a, b, d, n);
        return;
    }
    // Streaming stores need 32-byte aligned destinations.
    const auto misalignment = static_cast<int32_t>(reinterpret_cast<uintptr_t>(d) & 31);
    const int32_t head = misalignment == 0 ? 0 : 32 - misalignment;
    combineLoop<typename V::Byte>(a, b, d, head);
    int32_t i = head;
    for (; i + 32 <= n; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), V::apply(va, vb));
    }
    _mm_sfence();
    combineLoop<typename V::Byte>(a + i, b + i, d + i, n - i);
}

void rangeRow(const uint8_t* s, uint8_t* d, int32_t n, uint8_t low, uint8_t span) {
    rangeLoop(s, d, n, low, span);
}

// 32 lookups in sixteen shuffle rounds; see prepareLut for the slices. Round
// k looks up the bytes whose upper four bits are k (index 0x70 + lower bits),
// bytes above give an index of 0x80 or more, which the shuffle turns into 0.
inline __m256i lookup32(__m256i x, const __m256i* slices) {
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i bias = _mm256_set1_epi8(0x70);
    __m256i result = _mm256_setzero_si256();
    for (int k = 0; k < 16; ++k) {
        const __m256i index = _mm256_adds_epu8(x, bias);
        result = _mm256_xor_si256(result, _mm256_shuffle_epi8(slices[k], index));
        x = _mm256_subs_epu8(x, sixteen);
    }
    return result;
}

void lutRow(const uint8_t* s, uint8_t* d, int32_t n, const LutPlan& plan) {
    __m256i slices[16];
    for (int k = 0; k < 16; ++k)
        slices[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(plan.slices[k])));
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), lookup32(x, slices));
    }
    for (; i < n; ++i) d[i] = plan.table[s[i]];
}

constexpr PixelKernels kAvx2{
    {combineRow<AddVector>, combineRow<SubtractVector>, combineRow<DifferenceVector>, combineRow<MinVector>,
     combineRow<MaxVector>, combineRow<MeanVector>, combineRow<AndVector>},
    lutRow,
    rangeRow};

}  // namespace

const PixelKernels* avx2Kernels() { return &kAvx2; }
#else
const PixelKernels* avx2Kernels() { return nullptr; }
#endif

}  // namespace mv
