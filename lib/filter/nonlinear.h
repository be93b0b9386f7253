// nonlinear.h: the corner detector, the adaptive binarisation, the top-hat
// and the median: the routines behind their exports, which code finding and
// code windows call on checked records.
#pragma once

#include "frame/rows.h"

#include <cstdint>

namespace mv {

// Corner scores of cells of cellWidth x cellHeight (dst has src's shape): the
// angle image of the whole source, dst set to 0, then min(2B, 255) over each
// inner cell. MV_ERR_INTERNAL for a cell size of 0.
int32_t cornerFilter(const MVImage* src, MVImage* dst, int32_t cellWidth, int32_t cellHeight);

// Adaptive threshold of the normalised rectangle, filter sizes >= 1; dst has
// src's width and height and 1 or 3 planes (3 only over a source of 3 or
// more). Thresholds are kept exact in a map of 32-bit cells, made once for
// all planes.
int32_t smartBinarise(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t filterSizeX, int32_t filterSizeY, int32_t minContrast,
                      int32_t lowerThreshold, int32_t upperThreshold);

// Two-level top-hat of the normalised rectangle into dst (src's shape),
// windowRadius >= 0: object pixels judged on plane 0 against the rectangle's
// 5 % / 95 % tails and mean, every plane painted.
int32_t topHatFilter(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t windowRadius, int32_t paintRadius);

// The 3 x 3 median of every plane in place: each window's median lands at its
// centre, line 0 and column 0 keep the medians of the windows starting there,
// the last line and column take their upper-left neighbours' values.
int32_t medianFilter(MVImage* image);

}  // namespace mv
