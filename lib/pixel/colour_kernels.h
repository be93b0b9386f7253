// colour_kernels.h: row kernels of the colour conversions (pointers and a
// length only); the scalar kernel is the reference for the SIMD ones.
#pragma once

#include <cstdint>

namespace mv {

// d[x] = truncated mean of the three bytes of interleaved pixel x.
void meanOfThreeRow(const uint8_t* s, uint8_t* d, int32_t n);
void meanOfThreeRowSsse3(const uint8_t* s, uint8_t* d, int32_t n);

}  // namespace mv
