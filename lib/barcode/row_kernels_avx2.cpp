// row_kernels_avx2.cpp: the row-stage kernels compiled for AVX2.
#include "row_kernels.h"
#include "row_kernels_impl.h"

namespace mv::barcode {

const RowKernels* avx2RowKernels() {
    static const RowKernels kernels{windowLevelsRow, rowTransitionsRow, code39StartsRow, code128StartsRow};
    return &kernels;
}

}  // namespace mv::barcode
