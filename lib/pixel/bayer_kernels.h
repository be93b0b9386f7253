// bayer_kernels.h: line kernels of the raw colour-filter conversions (pointers,
// a length and the site pattern only) and the choice of the best version for
// the running CPU; the portable kernels are the reference.
#pragma once

#include <cstdint>

namespace mv {

// Site classes; for pattern type t the cell positions (even line, even column),
// (even, odd), (odd, odd) and (odd, even) carry t, t^1, t^2 and t^3. Along a
// line the classes alternate between c and c^1.
enum BayerSite : int32_t { kRedSite = 0, kGreenRedSite = 1, kBlueSite = 2, kGreenBlueSite = 3 };

// One interior line of the full-resolution colour image: u, m and w point at
// the first pixel to make on the lines above, at and below it; the kernel
// reads u, m and w from index -1 to n. firstClass is the class of that first
// pixel, whose column is even. d receives n interleaved three-byte pixels,
// red, green, blue in memory when redFirst, else blue, green, red.
using BayerFullRow = void (*)(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n,
                              int32_t firstClass, bool redFirst);
// The same line of the grey image: n bytes at d.
using BayerMonoRow = void (*)(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n,
                              int32_t firstClass);
// One line of the half-size colour image from the two source lines of its
// cells (top and bottom, 2n bytes each, the first cell at an even column and
// line) of pattern type 0 .. 3; d as for the full-resolution kernel.
using BayerHalfRow = void (*)(const uint8_t* top, const uint8_t* bottom, uint8_t* d, int32_t n, int32_t type,
                              bool redFirst);

// The destination never overlaps the source lines: the vector kernels may
// write the last pixels of a line twice.
struct BayerKernels {
    BayerFullRow full;
    BayerMonoRow mono;
    BayerHalfRow half;
};

// The kernels for this CPU, chosen once.
const BayerKernels& bayerKernels();
const BayerKernels& portableBayerKernels();
// The instruction-set versions, or none when the build has none.
const BayerKernels* ssse3BayerKernels();
const BayerKernels* avx2BayerKernels();

// The portable kernels, which the vector kernels also use for lines shorter
// than one of their blocks.
void bayerFullRow(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n, int32_t firstClass,
                  bool redFirst);
void bayerMonoRow(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n,
                  int32_t firstClass);
void bayerHalfRow(const uint8_t* top, const uint8_t* bottom, uint8_t* d, int32_t n, int32_t type, bool redFirst);

// ---- Shared by the instruction-set files ----
// Internal linkage: a copy compiled for one instruction set is never linked
// in place of another.
namespace {

// Hands block(x) the start of every block of `size` pixels of a line of n >=
// size pixels; a line that is not a whole number of blocks ends with a block
// that overlaps the one before it (the same bytes again), so no pixel is left
// over. Each start has its own column parity.
template <int32_t size, class Block>
inline void forEachBlock(int32_t n, Block block) {
    int32_t x = 0;
    for (; x + size <= n; x += size) block(x);
    if (x != n) block(n - size);
}

}  // namespace

// Byte shuffles that interleave three 16-byte planes a, b, c into the 48 bytes
// a0 b0 c0 a1 b1 c1 ...: output block k takes byte kInterleave.m[k][s][j] of
// plane s into byte j, none where the entry is negative.
struct InterleaveMasks {
    int8_t m[3][3][16];
};
constexpr InterleaveMasks interleaveMasks() {
    InterleaveMasks t{};
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j < 16; ++j) {
                const int byte = 16 * k + j;
                t.m[k][s][j] = static_cast<int8_t>(byte % 3 == s ? byte / 3 : -1);
            }
    return t;
}
inline constexpr InterleaveMasks kInterleave = interleaveMasks();

}  // namespace mv
