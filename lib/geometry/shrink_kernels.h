// shrink_kernels.h: row kernels of the block-mean shrink (pointers and a
// length only); the portable kernel is the reference for the SIMD one.
#pragma once

#include <cstdint>

namespace mv {

// d[x] = (a[2x] + a[2x+1] + b[2x] + b[2x+1]) / 4, truncated, for pixels x < n:
// the 2 x 2 block mean of lines a and b, which hold 2n pixels each. Row1 takes
// one-byte pixels, Row3 each of the three bytes of interleaved pixels.
void mean2x2Row1(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
void mean2x2Row1Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
void mean2x2Row3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
void mean2x2Row3Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);

// The best versions for the running processor.
using Mean2x2Row = void (*)(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
Mean2x2Row bestMean2x2Row1();
Mean2x2Row bestMean2x2Row3();

}  // namespace mv
