// run_kernels.cpp: the portable run cutter and plane gather, and the run-time
// choice of kernels.
#include "run_kernels.h"

#include "frame/cpu.h"

#include <cstddef>

namespace mv {

// Alternates between skipping outside bytes and walking a run, so each run leaves two entries.
// With lo 10 and hi 20, the bytes 5 12 15 30 18 give bounds 1 2 4 4 and the result 2.
int32_t cutRunsPortable(const uint8_t* row, int32_t n, uint8_t lo, uint8_t hi, int32_t* bounds) {
    int32_t count = 0;
    int32_t x = 0;
    while (x < n) {
        while (x < n && (row[x] < lo || row[x] > hi)) ++x;
        if (x == n) break;
        bounds[count++] = x;
        while (x < n && row[x] >= lo && row[x] <= hi) ++x;
        bounds[count++] = x - 1;
    }
    return count / 2;
}

void gatherThirdsPortable(const uint8_t* src, int32_t n, uint8_t* dst) {
    // The index is widened before the multiplication, so 3i cannot overflow 32 bits.
    for (int32_t i = 0; i < n; ++i) dst[i] = src[static_cast<ptrdiff_t>(i) * 3];
}

GatherThirds gatherThirdsKernel() {
    // A function-local static is initialised once, so later calls reuse the first choice.
    static const GatherThirds kernel = cpuHasSsse3() ? gatherThirdsSsse3 : gatherThirdsPortable;
    return kernel;
}

CutRuns cutRunsKernel() {
    static const CutRuns kernel = cpuHasAvx2() ? cutRunsAvx2 : cutRunsPortable;
    return kernel;
}

}  // namespace mv
