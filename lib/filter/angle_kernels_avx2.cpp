// angle_kernels_avx2.cpp: the approximate angle code compiled for AVX2; only
// called after the CPU has been found to support it.
#include "filter/angle_kernels.h"

namespace mv {

#if defined(__AVX2__)
namespace {
void approximateRow(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out, uint8_t* unsure) {
    approximateAngleCodes(ax, ay, n, out, unsure);
}
constexpr AngleKernels kAvx2{approximateRow};
}  // namespace

const AngleKernels* avx2AngleKernels() { return &kAvx2; }
#else
const AngleKernels* avx2AngleKernels() { return nullptr; }
#endif

}  // namespace mv
