// cell_kernels_ssse3.cpp: the pixel-to-cell kernels compiled for SSSE3; only
// called after the CPU has been found to support it.
#include "colour/cell_kernels.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>

#include <array>
#endif

namespace mv {

#if defined(__SSSE3__)
namespace {

// Shuffle masks that take byte c of each of 16 three-byte pixels out of the
// three 16-byte vectors holding them: byte c of pixel i is byte 3i + c of the
// 48, which lies in vector (3i + c) / 16. A mask byte of 0x80 gives 0.
using Masks = std::array<std::array<std::array<uint8_t, 16>, 3>, 3>;
constexpr Masks kPlaneMasks = [] {
    Masks m{};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 16; ++i) {
                const int at = 3 * i + c;
                m[c][v][i] = static_cast<uint8_t>(at / 16 == v ? at % 16 : 0x80);
            }
    return m;
}();

inline __m128i mask(int c, int v) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPlaneMasks[c][v].data()));
}

// Byte c of 16 pixels starting at s.
inline __m128i pixelBytes(__m128i a, __m128i b, __m128i d, int c) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, mask(c, 0)), _mm_shuffle_epi8(b, mask(c, 1))),
                        _mm_shuffle_epi8(d, mask(c, 2)));
}

// Stores the 16 cells of planes (top, middle, bottom nibble sources).
inline void storeCells(__m128i v0, __m128i v1, __m128i v2, uint16_t* cells) {
    const __m128i low4 = _mm_set1_epi8(0x0F), high4 = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i lowByte = _mm_or_si128(_mm_and_si128(v1, high4), _mm_and_si128(_mm_srli_epi16(v2, 4), low4));
    const __m128i highByte = _mm_and_si128(_mm_srli_epi16(v0, 4), low4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(lowByte, highByte));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 8), _mm_unpackhi_epi8(lowByte, highByte));
}

template <bool Reversed>
void cells3(const uint8_t* s, uint16_t* cells, int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16, s += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i first = pixelBytes(a, b, d, 0), middle = pixelBytes(a, b, d, 1),
                      last = pixelBytes(a, b, d, 2);
        if constexpr (Reversed)
            storeCells(last, middle, first, cells + i);
        else
            storeCells(first, middle, last, cells + i);
    }
    if constexpr (Reversed)
        cellsBgrLoop(s, cells + i, n - i);
    else
        cellsRgbLoop(s, cells + i, n - i);
}

void cellsMono(const uint8_t* s, uint16_t* cells, int32_t n) {
    const __m128i low4 = _mm_set1_epi8(0x0F), zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), 4), low4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    for (; i < n; ++i) cells[i] = static_cast<uint16_t>(s[i] >> 4);
}

}  // namespace

const CellKernels* ssse3CellKernels() {
    static const CellKernels kernels{cells3<true>, cells3<false>, cellsMono};
    return &kernels;
}
#else
const CellKernels* ssse3CellKernels() { return nullptr; }
#endif

}  // namespace mv
