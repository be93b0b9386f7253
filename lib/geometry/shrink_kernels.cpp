// shrink_kernels.cpp: the portable block-mean row kernel and the run-time
// choice of the SIMD one.
#include "shrink_kernels.h"

#include "frame/cpu.h"

namespace mv {

void mean2x2Row1(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        d[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
}

void mean2x2Row3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t i = 6 * x + c;
            d[3 * x + c] = static_cast<uint8_t>((a[i] + a[i + 3] + b[i] + b[i + 3]) >> 2);
        }
}

Mean2x2Row bestMean2x2Row1() {
    static const Mean2x2Row best = cpuHasSsse3() ? mean2x2Row1Ssse3 : mean2x2Row1;
    return best;
}

Mean2x2Row bestMean2x2Row3() {
    static const Mean2x2Row best = cpuHasSsse3() ? mean2x2Row3Ssse3 : mean2x2Row3;
    return best;
}

}  // namespace mv
