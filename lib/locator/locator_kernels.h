// locator_kernels.h: the row kernels of the locator (column sums, the
// three-level window rows and the pattern row match) and their selection.
#pragma once

#include "frame/rows.h"

#include <cstdint>

namespace mv {

// Number of positions j < n where the pattern byte is defined (0 or 255) and
// equals the window byte.
using MatchRow = int32_t (*)(const uint8_t* pattern, const uint8_t* window, int32_t n);

struct LocatorKernels {
    MatchRow matchRow;
};

// The kernels for this CPU, chosen once; the portable versions are the reference.
const LocatorKernels& locatorKernels();
const LocatorKernels& portableLocatorKernels();
// The AVX2 versions, or none when the build has none.
const LocatorKernels* avx2LocatorKernels();

// sums[i] = sum of column left + i of the plane over rows top ... bottom - 1,
// for i < n (columns and rows inside the plane).
void columnSums(const PlaneView& v, int32_t left, int32_t n, int32_t top, int32_t bottom, int64_t* sums);

// Row y, columns left ... left + n - 1, in three levels: 128 when its lowest
// and highest bytes differ by less than 21, else 255 above their middle, 0 at
// or below it.
void threeLevelRow(const PlaneView& v, int32_t left, int32_t y, int32_t n, uint8_t* out);

}  // namespace mv
