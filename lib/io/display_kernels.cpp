// display_kernels.cpp: the portable raster row kernels, the gathering kernels
// for stretched or strided sources, and the run-time choice of the kernels.
#include "display_kernels.h"

#include "frame/cpu.h"

#include <bit>
#include <cstring>

namespace mv {
namespace {

// Gives the inline loop an ordinary function whose address fits the PackedRow slots of the kernel
// table.
void greyRow(const uint8_t* s, uint8_t* d, int32_t n) { greyLoop(s, d, n); }
template <bool Reverse>
void threeRow(const uint8_t* s, uint8_t* d, int32_t n) {
    threeLoop<Reverse>(s, d, n);
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// A pixel as a word whose lowest byte is its first byte in memory: bytes
// b0, b1, b2, 255.
inline uint32_t quad(uint32_t b0, uint32_t b1, uint32_t b2) {
    // Each argument must be at most 255, or its bits would spill into the next byte. For example,
    // quad(1, 2, 3) is 0xFF030201, stored as 1, 2, 3, 255.
    return b0 | b1 << 8 | b2 << 16 | 0xFF000000u;
}

inline void storeQuad(uint8_t* d, uint32_t q) {
    if constexpr (kLittleEndian) {
        // Copying through memcpy allows d to have any alignment.
        std::memcpy(d, &q, 4);
    } else {
        d[0] = static_cast<uint8_t>(q);
        d[1] = static_cast<uint8_t>(q >> 8);
        d[2] = static_cast<uint8_t>(q >> 16);
        d[3] = static_cast<uint8_t>(q >> 24);
    }
}

// The four bytes at s, first byte lowest.
inline uint32_t loadQuad(const uint8_t* s) {
    if constexpr (kLittleEndian) {
        uint32_t w;
        std::memcpy(&w, s, 4);
        return w;
    } else {
        return uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 | uint32_t{s[3]} << 24;
    }
}

}  // namespace

void gatherBytesRow(const uint8_t* s, const ptrdiff_t* offsets, uint8_t* d, int32_t n) {
    // Offsets may repeat or run backwards, as each pixel is looked up on its own.
    for (int32_t i = 0; i < n; ++i) d[i] = s[offsets[i]];
}

void gatherColourRow(const uint8_t* s, const ptrdiff_t* offsets, const ptrdiff_t planeOffsets[3],
                     uint8_t* d, int32_t n) {
    const uint8_t* s0 = s + planeOffsets[0];
    const uint8_t* s1 = s + planeOffsets[1];
    const uint8_t* s2 = s + planeOffsets[2];
    for (int32_t i = 0; i < n; ++i, d += 4) {
        const ptrdiff_t o = offsets[i];
        storeQuad(d, quad(s0[o], s1[o], s2[o]));
    }
}

void gatherTripleRow(const uint8_t* s, const ptrdiff_t* offsets, ptrdiff_t lastPixel, bool reverse, uint8_t* d,
                     int32_t n) {
    if (reverse) {
        for (int32_t i = 0; i < n; ++i, d += 4) {
            const uint8_t* p = s + offsets[i];
            // A stretched row can repeat the last pixel; every repeat takes the bytewise path,
            // since a fourth byte there could lie beyond the line.
            if (offsets[i] < lastPixel) {
                const uint32_t w = loadQuad(p);
                // Swaps the outer bytes, keeps the middle one and drops the fourth. Bytes 1, 2, 3,
                // 9 load as 0x09030201 and become 0xFF010203, stored as 3, 2, 1, 255.
                storeQuad(d, (w & 0xFF) << 16 | (w & 0xFF00) | (w >> 16 & 0xFF) | 0xFF000000u);
            } else {
                storeQuad(d, quad(p[2], p[1], p[0]));
            }
        }
    } else {
        for (int32_t i = 0; i < n; ++i, d += 4) {
            const uint8_t* p = s + offsets[i];
            // The OR overwrites the fourth byte, which belongs to the following pixel.
            storeQuad(d, offsets[i] < lastPixel ? loadQuad(p) | 0xFF000000u : quad(p[0], p[1], p[2]));
        }
    }
}

const DisplayKernels& portableDisplayKernels() {
    static const PackedKernels rows{greyRow, threeRow<false>, threeRow<true>};
    // Both sets are the same ordinary stores, so finish has nothing to order.
    static const DisplayKernels kernels{rows, rows, [] {}};
    return kernels;
}

// The CPU test comes first; the result is also null when the build left the table out.
const DisplayKernels* ssse3DisplayKernels() { return cpuHasSsse3() ? ssse3DisplayTable() : nullptr; }
const DisplayKernels* avx2DisplayKernels() { return cpuHasAvx2() ? avx2DisplayTable() : nullptr; }

const DisplayKernels& displayKernels() {
    // The lambda returns by value, so this reference keeps a copy of the chosen table alive; its
    // address differs from the original's.
    static const DisplayKernels& chosen = [] {
        if (const DisplayKernels* k = avx2DisplayKernels()) return *k;
        if (const DisplayKernels* k = ssse3DisplayKernels()) return *k;
        return portableDisplayKernels();
    }();
    return chosen;
}

}  // namespace mv
