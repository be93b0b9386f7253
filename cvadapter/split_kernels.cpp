// split_kernels.cpp: the portable split kernel and the run-time choice.
#include "split_kernels.h"

#include "cpu.h"

namespace mvcv {

void splitLinePortable(const uint8_t* in, uint8_t* a, uint8_t* b, uint8_t* c, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        a[x] = in[3 * x];
        b[x] = in[3 * x + 1];
        c[x] = in[3 * x + 2];
    }
}

SplitLine splitLine() {
    static const SplitLine chosen = mv::cpuHasSsse3() ? splitLineSsse3 : splitLinePortable;
    return chosen;
}

}  // namespace mvcv
