// display_kernels.cpp: the portable raster row kernels, the gathering kernels
// for stretched or strided sources, and the run-time choice of the kernels.
#include "display_kernels.h"

#include "frame/cpu.h"

#include <cstring>

namespace mv {
namespace {

void greyRow(const uint8_t* s, uint8_t* d, int32_t n) { greyLoop(s, d, n); }
void tripleRow(const uint8_t* s, uint8_t* d, int32_t n) { tripleLoop(s, d, n); }
void reversedRow(const uint8_t* s, uint8_t* d, int32_t n) { reversedLoop(s, d, n); }

// The pixel as one little-endian word: bytes b0, b1, b2, 255.
inline uint32_t quad(uint32_t b0, uint32_t b1, uint32_t b2) {
    return b0 | b1 << 8 | b2 << 16 | 0xFF000000u;
}

inline void storeQuad(uint8_t* d, uint32_t q) {
    uint8_t bytes[4] = {static_cast<uint8_t>(q), static_cast<uint8_t>(q >> 8), static_cast<uint8_t>(q >> 16),
                        static_cast<uint8_t>(q >> 24)};
    std::memcpy(d, bytes, 4);
}

}  // namespace

void gatherGreyRow(const uint8_t* s, const ptrdiff_t* offsets, uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, d += 4) {
        const uint32_t v = s[offsets[i]];
        storeQuad(d, v * 0x010101u | 0xFF000000u);
    }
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

const DisplayKernels& portableDisplayKernels() {
    static const DisplayKernels kernels{greyRow, tripleRow, reversedRow};
    return kernels;
}

const DisplayKernels* ssse3DisplayKernels() { return cpuHasSsse3() ? ssse3DisplayTable() : nullptr; }
const DisplayKernels* avx2DisplayKernels() { return cpuHasAvx2() ? avx2DisplayTable() : nullptr; }

const DisplayKernels& displayKernels() {
    static const DisplayKernels& chosen = [] {
        if (const DisplayKernels* k = avx2DisplayKernels()) return *k;
        if (const DisplayKernels* k = ssse3DisplayKernels()) return *k;
        return portableDisplayKernels();
    }();
    return chosen;
}

}  // namespace mv
