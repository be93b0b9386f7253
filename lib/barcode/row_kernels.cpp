// row_kernels.cpp: the portable row-stage kernels and the run-time choice.
#include "row_kernels.h"

#include "frame/cpu.h"
#include "row_kernels_impl.h"

namespace mv::barcode {

const RowKernels& portableRowKernels() {
    // The initializers follow the field order of RowKernels; the last two share a signature, so
    // swapping them would still compile.
    static const RowKernels kernels{windowLevelsRow, rowTransitionsRow, code39StartsRow, code128StartsRow};
    return kernels;
}

const RowKernels& rowKernels() {
    static const RowKernels* chosen = [] {
        // Null when the CPU lacks AVX2 or the build has no such kernels; either way the portable
        // table is used.
        const RowKernels* avx2 = cpuHasAvx2() ? avx2RowKernels() : nullptr;
        return avx2 != nullptr ? avx2 : &portableRowKernels();
    }();
    return *chosen;
}

}  // namespace mv::barcode
