// projection.h: profiles of a rectangle, the truncated means of its columns
// or rows, which code segmentation also cuts characters by.
#pragma once

#include "frame/rows.h"

#include <cstdint>

namespace mv {

// Column means of every plane over the inclusive rectangle (already inside
// the image): profile[p * RW + (x - left)] = (sum of plane p's pixels in
// column x, rows top ... bottom) / RH, truncated. RW * planes bytes. Works
// on registered and working images alike.
void projectColumns(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    uint8_t* profile);

// Row means of every plane: profile[p * RH + (y - top)] = (sum of plane p's
// pixels in row y, columns left ... right) / RW, truncated. RH * planes bytes.
void projectRows(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 uint8_t* profile);

}  // namespace mv
