// display_kernels.h: row kernels that turn image bytes into 32-bit raster
// pixels (three colour bytes and 255), and the choice of the best version for
// the running CPU.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mv {

// d gets n four-byte pixels. The packed kernels read n consecutive pixels:
//   grey:     s[i] -> (s[i], s[i], s[i], 255)
//   triple:   s[3i], s[3i+1], s[3i+2] -> (those bytes in that order, 255)
//   reversed: s[3i], s[3i+1], s[3i+2] -> (s[3i+2], s[3i+1], s[3i], 255)
using PackedRow = void (*)(const uint8_t* s, uint8_t* d, int32_t n);

struct PackedKernels {
    PackedRow grey;
    PackedRow triple;
    PackedRow reversed;
};

struct DisplayKernels {
    PackedKernels cached;
    // The same bytes written around the caches, for results too large to stay
    // in them; `finish` orders those writes before the draw returns.
    PackedKernels streamed;
    void (*finish)();
};

// The kernels for this CPU, chosen once; the portable versions are the reference.
const DisplayKernels& displayKernels();
const DisplayKernels& portableDisplayKernels();
// The versions of one instruction set, or none when the CPU lacks it.
const DisplayKernels* ssse3DisplayKernels();
const DisplayKernels* avx2DisplayKernels();
// The tables compiled in the instruction sets' own files (none when the build
// has none); called only behind the CPU test above.
const DisplayKernels* ssse3DisplayTable();
const DisplayKernels* avx2DisplayTable();

// The gathering kernels read pixel i at s + offsets[i], for any steps:
//   bytes:  d[i] = s[offsets[i]] (one byte a pixel, for the grey kernel)
//   colour: byte k of the pixel from s[offsets[i] + planeOffsets[k]], then 255
void gatherBytesRow(const uint8_t* s, const ptrdiff_t* offsets, uint8_t* d, int32_t n);
void gatherColourRow(const uint8_t* s, const ptrdiff_t* offsets, const ptrdiff_t planeOffsets[3],
                     uint8_t* d, int32_t n);
// Interleaved three-byte pixels whose first byte is at s + offsets[i], drawn
// as the triple or reversed kernel would draw them. Pixels before `lastPixel`
// (the offset of the line's last pixel) are read as one four-byte word, which
// stays inside the line because another pixel follows them.
void gatherTripleRow(const uint8_t* s, const ptrdiff_t* offsets, ptrdiff_t lastPixel, bool reverse, uint8_t* d,
                     int32_t n);

// Tails and references, shared by every instruction set's file.
namespace {

inline void greyLoop(const uint8_t* s, uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, d += 4) {
        d[0] = d[1] = d[2] = s[i];
        d[3] = 255;
    }
}

// The three bytes in their order, or reversed.
template <bool Reverse>
inline void threeLoop(const uint8_t* s, uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, s += 3, d += 4) {
        d[0] = s[Reverse ? 2 : 0];
        d[1] = s[1];
        d[2] = s[Reverse ? 0 : 2];
        d[3] = 255;
    }
}

}  // namespace
}  // namespace mv
