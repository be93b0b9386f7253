// median_kernels.cpp: the portable median kernel and the run-time choice.
#include "filter/median_kernels.h"

#include "frame/cpu.h"

namespace mv {

namespace {
void medianRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, ptrdiff_t s, int32_t n, uint8_t* scratch,
               uint8_t* out) {
    medianLoop(a, b, c, s, n, scratch, out);
}
}  // namespace

const MedianKernels& portableMedianKernels() {
    static const MedianKernels kernels{medianRow};
    return kernels;
}

const MedianKernels& medianKernels() {
    // The CPU is asked first: no code built for AVX2 or SSSE3 runs without it.
    static const MedianKernels* chosen = [] {
        if (const MedianKernels* avx2 = cpuHasAvx2() ? avx2MedianKernels() : nullptr) return avx2;
        if (const MedianKernels* ssse3 = cpuHasSsse3() ? ssse3MedianKernels() : nullptr) return ssse3;
        return &portableMedianKernels();
    }();
    return *chosen;
}

}  // namespace mv
