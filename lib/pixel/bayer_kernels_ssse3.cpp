// bayer_kernels_ssse3.cpp: the raw colour-filter line kernels with SSSE3 byte
// shuffles; compiled with -mssse3 and called only when the processor has it.
#include "bayer_kernels.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace mv {

#if defined(__SSSE3__)
namespace {

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// b where mask is set, else a.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), mask));
}

// floor((a + b) / 2): the vector average rounds up, so odd sums lose one.
// odd receives the low bit of a + b.
inline __m128i meanDown(__m128i a, __m128i b, __m128i& odd) {
    odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
    return _mm_sub_epi8(_mm_avg_epu8(a, b), odd);
}

struct Shuffles {
    __m128i m[3][3];
    Shuffles() {
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 3; ++s)
                m[k][s] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kInterleave.m[k][s]));
    }
};

// a0 b0 c0 a1 b1 c1 ... for sixteen pixels, 48 bytes.
inline void storeInterleaved(uint8_t* d, __m128i a, __m128i b, __m128i c, const Shuffles& s) {
    for (int k = 0; k < 3; ++k)
        store(d + 16 * k, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, s.m[k][0]), _mm_shuffle_epi8(b, s.m[k][1])),
                                       _mm_shuffle_epi8(c, s.m[k][2])));
}

// Bytes (or 16-bit words) set at the red and blue sites of sixteen pixels
// whose first one is a red or blue site when siteFirst.
inline __m128i byteSites(bool siteFirst) { return _mm_set1_epi16(siteFirst ? 0x00FF : -256); }
inline __m128i wordSites(bool siteFirst) { return _mm_set1_epi32(siteFirst ? 0x0000FFFF : -65536); }

// Sixteen pixels at x of the full-resolution line. The four neighbour means
// are exact in 8 bits: with h1 = floor((l + r) / 2), h2 = floor((t + b) / 2)
// and their lost low bits l1, l2, floor((t + b + l + r) / 4) is
// floor((h1 + h2) / 2), plus one when l1, l2 and the low bit of h1 + h2 are
// all set.
inline void fullBlock(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, __m128i sites, bool ownFirst,
                      const Shuffles& shuffles) {
    const __m128i p = load(m), l = load(m - 1), r = load(m + 1);
    const __m128i t = load(u), b = load(w), tl = load(u - 1), br = load(w + 1);
    __m128i oddAcross, oddUpDown, oddDiagonal, oddHalves;
    const __m128i across = meanDown(l, r, oddAcross);
    const __m128i upDown = meanDown(t, b, oddUpDown);
    const __m128i diagonal = meanDown(tl, br, oddDiagonal);
    const __m128i halves = meanDown(across, upDown, oddHalves);
    const __m128i cross = _mm_add_epi8(halves, _mm_and_si128(_mm_and_si128(oddAcross, oddUpDown), oddHalves));
    // The line's own colour (red on a line of red sites), green, and the
    // colour of the neighbouring lines.
    const __m128i own = select(sites, across, p);
    const __m128i green = select(sites, p, cross);
    const __m128i other = select(sites, upDown, diagonal);
    if (ownFirst)
        storeInterleaved(d, own, green, other, shuffles);
    else
        storeInterleaved(d, other, green, own, shuffles);
}

void fullRowSsse3(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n, int32_t firstClass,
                  bool redFirst) {
    if (n < 16) {
        bayerFullRow(u, m, w, d, n, firstClass, redFirst);
        return;
    }
    const bool siteFirst = (firstClass & 1) == 0;
    const bool ownFirst = (firstClass == kRedSite || firstClass == kGreenRedSite) == redFirst;
    const Shuffles shuffles;
    forEachBlock<16>(n, [&](int32_t x) {
        fullBlock(u + x, m + x, w + x, d + 3 * x, byteSites(siteFirst == (x % 2 == 0)), ownFirst, shuffles);
    });
}

// Eight pixels in 16 bits: (4 p + around) / 12 as a multiply-high by 5462,
// exact for every sum up to 12 * 255.
inline __m128i monoEight(const __m128i (&v)[7], __m128i sites) {
    const __m128i& p = v[0];
    const __m128i cross = _mm_add_epi16(_mm_add_epi16(v[1], v[2]), _mm_add_epi16(v[3], v[4]));
    const __m128i diagonal = _mm_add_epi16(v[5], v[6]);
    const __m128i around =
        select(sites, _mm_slli_epi16(cross, 1), _mm_add_epi16(_mm_slli_epi16(diagonal, 1), cross));
    const __m128i sum = _mm_add_epi16(_mm_slli_epi16(p, 2), around);
    return _mm_mulhi_epu16(sum, _mm_set1_epi16(5462));
}

inline void monoBlock(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, __m128i sites) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v[7] = {load(m), load(u), load(w), load(m - 1), load(m + 1), load(u - 1), load(w + 1)};
    __m128i lo[7], hi[7];
    for (int i = 0; i < 7; ++i) {
        lo[i] = _mm_unpacklo_epi8(v[i], zero);
        hi[i] = _mm_unpackhi_epi8(v[i], zero);
    }
    store(d, _mm_packus_epi16(monoEight(lo, sites), monoEight(hi, sites)));
}

void monoRowSsse3(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n,
                  int32_t firstClass) {
    if (n < 16) {
        bayerMonoRow(u, m, w, d, n, firstClass);
        return;
    }
    const bool siteFirst = (firstClass & 1) == 0;
    forEachBlock<16>(n, [&](int32_t x) {
        monoBlock(u + x, m + x, w + x, d + x, wordSites(siteFirst == (x % 2 == 0)));
    });
}

// Sixteen cells: the even and odd bytes of both lines are split apart, then
// the pattern says which is red, which blue and which two are green.
inline void halfBlock(const uint8_t* top, const uint8_t* bottom, uint8_t* d, bool siteOdd, bool redOnTop,
                      bool redFirst, const Shuffles& shuffles) {
    const __m128i split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m128i t0 = _mm_shuffle_epi8(load(top), split), t1 = _mm_shuffle_epi8(load(top + 16), split);
    const __m128i b0 = _mm_shuffle_epi8(load(bottom), split), b1 = _mm_shuffle_epi8(load(bottom + 16), split);
    const __m128i topEven = _mm_unpacklo_epi64(t0, t1), topOdd = _mm_unpackhi_epi64(t0, t1);
    const __m128i bottomEven = _mm_unpacklo_epi64(b0, b1), bottomOdd = _mm_unpackhi_epi64(b0, b1);
    __m128i odd;
    const __m128i green = siteOdd ? meanDown(topEven, bottomOdd, odd) : meanDown(topOdd, bottomEven, odd);
    const __m128i topColour = siteOdd ? topOdd : topEven;
    const __m128i bottomColour = siteOdd ? bottomEven : bottomOdd;
    const __m128i red = redOnTop ? topColour : bottomColour;
    const __m128i blue = redOnTop ? bottomColour : topColour;
    if (redFirst)
        storeInterleaved(d, red, green, blue, shuffles);
    else
        storeInterleaved(d, blue, green, red, shuffles);
}

void halfRowSsse3(const uint8_t* top, const uint8_t* bottom, uint8_t* d, int32_t n, int32_t type, bool redFirst) {
    if (n < 16) {
        bayerHalfRow(top, bottom, d, n, type, redFirst);
        return;
    }
    const bool siteOdd = (type & 1) != 0, redOnTop = type < 2;
    const Shuffles shuffles;
    forEachBlock<16>(n, [&](int32_t x) {
        halfBlock(top + 2 * x, bottom + 2 * x, d + 3 * x, siteOdd, redOnTop, redFirst, shuffles);
    });
}

}  // namespace

const BayerKernels* ssse3BayerKernels() {
    static const BayerKernels kernels{fullRowSsse3, monoRowSsse3, halfRowSsse3};
    return &kernels;
}

#else

const BayerKernels* ssse3BayerKernels() { return nullptr; }

#endif

}  // namespace mv
