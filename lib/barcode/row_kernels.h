// row_kernels.h: the per-pixel kernels of the row stage, pointers and lengths
// only: the window levels of the threshold and the transitions of a row.
#pragma once

#include <cstdint>

namespace mv::barcode {

// For window positions i = 0 ... count - 1: lo[i] the smallest and hi[i] the
// seventh-smallest of row[i] ... row[i + 9].
void windowLevels(const uint8_t* row, int32_t count, uint8_t* lo, uint8_t* hi);

// Columns x = 1 ... width - 1 where a pixel's darkness (row[x] <= table[x + 5])
// differs from its left neighbour's, in order; returns how many. `at` holds
// width entries.
int32_t rowTransitions(const uint8_t* row, const uint8_t* table, int32_t width, int32_t* at);

}  // namespace mv::barcode
