// copy_kernels.h: row kernels of the general copy that have instruction-set
// versions, and the choice of the best version for the running CPU.
#pragma once

#include <cstdint>

namespace mv {

// n three-byte pixels with their byte order reversed: d[3i + k] = s[3i + 2 - k].
// s and d do not overlap.
using SwapPlanes3Row = void (*)(const uint8_t* s, uint8_t* d, int32_t n);

struct CopyKernels {
    SwapPlanes3Row swapPlanes3;
};

// The kernels for this CPU, chosen once; the portable versions are the reference.
const CopyKernels& copyKernels();
const CopyKernels& portableCopyKernels();
// The SSSE3 versions, or none when the build has none.
const CopyKernels* ssse3CopyKernels();

// Defined with internal linkage in each file that includes it.
namespace {

inline void swapPlanes3Loop(const uint8_t* __restrict s, uint8_t* __restrict d, int32_t i, int32_t n) {
    for (; i < n; ++i) {
        d[3 * i] = s[3 * i + 2];
        d[3 * i + 1] = s[3 * i + 1];
        d[3 * i + 2] = s[3 * i];
    }
}

}  // namespace
}  // namespace mv
