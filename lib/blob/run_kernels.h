// run_kernels.h: cutting a row of bytes into the runs whose values lie in a
// closed range, with a portable kernel and instruction-set kernels chosen at
// run time that give the same runs.
#pragma once

#include <cstdint>

namespace mv {

// Writes the first and last column of every maximal run of bytes v with
// lo <= v <= hi (lo <= hi) in row[0..n) as pairs into `bounds` (room for n + 1 values) and
// returns the number of runs.
using CutRuns = int32_t (*)(const uint8_t* row, int32_t n, uint8_t lo, uint8_t hi,
                            int32_t* bounds);

int32_t cutRunsPortable(const uint8_t* row, int32_t n, uint8_t lo, uint8_t hi, int32_t* bounds);
int32_t cutRunsAvx2(const uint8_t* row, int32_t n, uint8_t lo, uint8_t hi, int32_t* bounds);

// The fastest kernel this processor runs.
CutRuns cutRunsKernel();

// Copies every third byte, src[0], src[3], ... src[3(n - 1)], to dst[0..n):
// plane 0 of an interleaved colour line. Reads nothing past src[3(n - 1)].
using GatherThirds = void (*)(const uint8_t* src, int32_t n, uint8_t* dst);

void gatherThirdsPortable(const uint8_t* src, int32_t n, uint8_t* dst);
void gatherThirdsSsse3(const uint8_t* src, int32_t n, uint8_t* dst);

GatherThirds gatherThirdsKernel();

// Turns 32-bit in-range masks into runs: bit i of a mask is column base + i.
// `inRun`, `start` and `carry` (the previous mask's last bit) carry the state
// from one mask to the next.
struct RunCutter {
    int32_t* bounds;
    int32_t count = 0;
    int32_t start = 0;
    uint32_t carry = 0;

    void mask(uint32_t m, int32_t base) {
        uint32_t edges = m ^ ((m << 1) | carry);
        carry = m >> 31;
        while (edges != 0) {
            const int32_t at = base + __builtin_ctz(edges);
            edges &= edges - 1;
            if ((count & 1) == 0) {
                bounds[count++] = at;
            } else {
                bounds[count++] = at - 1;
            }
        }
    }
    // Ends an open run at column n - 1 and returns the number of runs.
    int32_t finish(int32_t n) {
        if ((count & 1) != 0) bounds[count++] = n - 1;
        return count / 2;
    }
};

}  // namespace mv
