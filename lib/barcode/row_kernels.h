// row_kernels.h: the per-pixel kernels of the row stage, pointers and lengths
// only: the window levels of the threshold and the transitions of a row; and
// the choice of the best version for the running CPU.
#pragma once

#include <cstdint>

namespace mv::barcode {

struct RowKernels {
    // For window positions i = 0 ... count - 1: lo[i] the smallest and hi[i]
    // the seventh-smallest of row[i] ... row[i + 9].
    void (*windowLevels)(const uint8_t* row, int32_t count, uint8_t* lo, uint8_t* hi);
    // Columns x = 1 ... width - 1 where a pixel's darkness (row[x] <=
    // table[x + 5]) differs from its left neighbour's, in order; returns how
    // many. `at` holds width entries.
    int32_t (*rowTransitions)(const uint8_t* row, const uint8_t* table, int32_t width, int32_t* at);
    // Per scan entry: 0 where no Code 39 start character '*' begins after a
    // quiet zone (width under 23, another pattern, or no run before it wider
    // than twice its widest element), and
    // 0 where no Code 128 start character starts (width under 23 or module
    // counts other than 2, 1, 1); entries too near the end to hold one are
    // 0. Only for rows narrower than kMaxFlaggedWidth.
    void (*code39Starts)(const int32_t* bar, const int32_t* space, const int32_t* start, int32_t count,
                         uint8_t* flags);
    void (*code128Starts)(const int32_t* bar, const int32_t* space, const int32_t* start,
                          int32_t count, uint8_t* flags);
};
constexpr int32_t kMaxFlaggedWidth = 1 << 26;

// The kernels for this CPU, chosen once; the portable versions are the reference.
const RowKernels& rowKernels();
const RowKernels& portableRowKernels();
// The AVX2 versions, or none when the build has none.
const RowKernels* avx2RowKernels();

}  // namespace mv::barcode
