// bayer_kernels_avx2.cpp: the raw colour-filter line kernels on 32 pixels at
// once; compiled with -mavx2 and called only when the processor has it.
#include "bayer_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace mv {

#if defined(__AVX2__)
namespace {

inline __m256i load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m256i widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// b where mask is set, else a.
inline __m256i select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(a, b, mask); }

// floor((a + b) / 2): the vector average rounds up, so odd sums lose one.
// odd receives the low bit of a + b.
inline __m256i meanDown(__m256i a, __m256i b, __m256i& odd) {
    odd = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1));
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), odd);
}

inline __m256i twoLanes(const int8_t* low, const int8_t* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// The 96 bytes of 32 interleaved pixels are six 16-byte blocks; blocks 0 .. 2
// come from the low lanes of the planes and 3 .. 5 from the high lanes, so
// output vector k shuffles the planes with their lanes arranged as
// (low, low), (low, high) and (high, high).
struct Shuffles {
    __m256i m[3][3];
    Shuffles() {
        const auto& t = kInterleave.m;
        for (int s = 0; s < 3; ++s) {
            m[0][s] = twoLanes(t[0][s], t[1][s]);
            m[1][s] = twoLanes(t[2][s], t[0][s]);
            m[2][s] = twoLanes(t[1][s], t[2][s]);
        }
    }
};

inline void storeInterleaved(uint8_t* d, __m256i a, __m256i b, __m256i c, const Shuffles& s) {
    const __m256i planes[3][3] = {
        {_mm256_permute4x64_epi64(a, 0x44), _mm256_permute4x64_epi64(b, 0x44), _mm256_permute4x64_epi64(c, 0x44)},
        {a, b, c},
        {_mm256_permute4x64_epi64(a, 0xEE), _mm256_permute4x64_epi64(b, 0xEE), _mm256_permute4x64_epi64(c, 0xEE)},
    };
    for (int k = 0; k < 3; ++k)
        store(d + 32 * k, _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(planes[k][0], s.m[k][0]),
                                                          _mm256_shuffle_epi8(planes[k][1], s.m[k][1])),
                                          _mm256_shuffle_epi8(planes[k][2], s.m[k][2])));
}

// Bytes (or 16-bit words) set at the red and blue sites of 32 pixels (16
// words) whose first one is a red or blue site when siteFirst.
inline __m256i byteSites(bool siteFirst) { return _mm256_set1_epi16(siteFirst ? 0x00FF : -256); }
inline __m256i wordSites(bool siteFirst) { return _mm256_set1_epi32(siteFirst ? 0x0000FFFF : -65536); }

// 32 pixels of the full-resolution line. The four neighbour means are exact in
// 8 bits: with h1 = floor((l + r) / 2), h2 = floor((t + b) / 2) and their
// lost low bits l1, l2, floor((t + b + l + r) / 4) is floor((h1 + h2) / 2),
// plus one when l1, l2 and the low bit of h1 + h2 are all set.
inline void fullBlock(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, __m256i sites, bool ownFirst,
                      const Shuffles& shuffles) {
    const __m256i p = load(m), l = load(m - 1), r = load(m + 1);
    const __m256i t = load(u), b = load(w), tl = load(u - 1), br = load(w + 1);
    __m256i oddAcross, oddUpDown, oddDiagonal, oddHalves;
    const __m256i across = meanDown(l, r, oddAcross);
    const __m256i upDown = meanDown(t, b, oddUpDown);
    const __m256i diagonal = meanDown(tl, br, oddDiagonal);
    const __m256i halves = meanDown(across, upDown, oddHalves);
    const __m256i cross =
        _mm256_add_epi8(halves, _mm256_and_si256(_mm256_and_si256(oddAcross, oddUpDown), oddHalves));
    // The line's own colour (red on a line of red sites), green, and the
    // colour of the neighbouring lines.
    const __m256i own = select(sites, across, p);
    const __m256i green = select(sites, p, cross);
    const __m256i other = select(sites, upDown, diagonal);
    if (ownFirst)
        storeInterleaved(d, own, green, other, shuffles);
    else
        storeInterleaved(d, other, green, own, shuffles);
}

void fullRowAvx2(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n, int32_t firstClass,
                 bool redFirst) {
    if (n < 32) {
        bayerFullRow(u, m, w, d, n, firstClass, redFirst);
        return;
    }
    const bool siteFirst = (firstClass & 1) == 0;
    const bool ownFirst = (firstClass == kRedSite || firstClass == kGreenRedSite) == redFirst;
    const Shuffles shuffles;
    forEachBlock<32>(n, [&](int32_t x) {
        fullBlock(u + x, m + x, w + x, d + 3 * x, byteSites(siteFirst == (x % 2 == 0)), ownFirst, shuffles);
    });
}

// Sixteen pixels in 16 bits: (4 p + around) / 12 as a multiply-high by 5462,
// exact for every sum up to 12 * 255.
inline __m256i monoSixteen(const uint8_t* u, const uint8_t* m, const uint8_t* w, __m256i sites) {
    const __m256i cross =
        _mm256_add_epi16(_mm256_add_epi16(widen(u), widen(w)), _mm256_add_epi16(widen(m - 1), widen(m + 1)));
    const __m256i diagonal = _mm256_add_epi16(widen(u - 1), widen(w + 1));
    const __m256i around =
        select(sites, _mm256_slli_epi16(cross, 1), _mm256_add_epi16(_mm256_slli_epi16(diagonal, 1), cross));
    const __m256i sum = _mm256_add_epi16(_mm256_slli_epi16(widen(m), 2), around);
    return _mm256_mulhi_epu16(sum, _mm256_set1_epi16(5462));
}

// The pack works within lanes; the 64-bit permute puts the pixels back in order.
inline void monoBlock(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, __m256i sites) {
    const __m256i packed =
        _mm256_packus_epi16(monoSixteen(u, m, w, sites), monoSixteen(u + 16, m + 16, w + 16, sites));
    store(d, _mm256_permute4x64_epi64(packed, 0xD8));
}

void monoRowAvx2(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n, int32_t firstClass) {
    if (n < 32) {
        bayerMonoRow(u, m, w, d, n, firstClass);
        return;
    }
    const bool siteFirst = (firstClass & 1) == 0;
    forEachBlock<32>(n, [&](int32_t x) {
        monoBlock(u + x, m + x, w + x, d + x, wordSites(siteFirst == (x % 2 == 0)));
    });
}

// The even and odd bytes of 64 source bytes, in order.
inline void split(const uint8_t* s, __m256i& even, __m256i& odd) {
    const __m256i a = load(s), b = load(s + 32);
    const __m256i low = _mm256_set1_epi16(0x00FF);
    even = _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
    odd = _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xD8);
}

// 32 cells: the pattern says which of the split bytes is red, which blue and
// which two are green.
inline void halfBlock(const uint8_t* top, const uint8_t* bottom, uint8_t* d, bool siteOdd, bool redOnTop,
                      bool redFirst, const Shuffles& shuffles) {
    __m256i topEven, topOdd, bottomEven, bottomOdd;
    split(top, topEven, topOdd);
    split(bottom, bottomEven, bottomOdd);
    __m256i odd;
    const __m256i green = siteOdd ? meanDown(topEven, bottomOdd, odd) : meanDown(topOdd, bottomEven, odd);
    const __m256i topColour = siteOdd ? topOdd : topEven;
    const __m256i bottomColour = siteOdd ? bottomEven : bottomOdd;
    const __m256i red = redOnTop ? topColour : bottomColour;
    const __m256i blue = redOnTop ? bottomColour : topColour;
    if (redFirst)
        storeInterleaved(d, red, green, blue, shuffles);
    else
        storeInterleaved(d, blue, green, red, shuffles);
}

void halfRowAvx2(const uint8_t* top, const uint8_t* bottom, uint8_t* d, int32_t n, int32_t type, bool redFirst) {
    if (n < 32) {
        bayerHalfRow(top, bottom, d, n, type, redFirst);
        return;
    }
    const bool siteOdd = (type & 1) != 0, redOnTop = type < 2;
    const Shuffles shuffles;
    forEachBlock<32>(n, [&](int32_t x) {
        halfBlock(top + 2 * x, bottom + 2 * x, d + 3 * x, siteOdd, redOnTop, redFirst, shuffles);
    });
}

}  // namespace

const BayerKernels* avx2BayerKernels() {
    static const BayerKernels kernels{fullRowAvx2, monoRowAvx2, halfRowAvx2};
    return &kernels;
}

#else

const BayerKernels* avx2BayerKernels() { return nullptr; }

#endif

}  // namespace mv
