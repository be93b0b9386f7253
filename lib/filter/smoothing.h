// smoothing.h: the smoothing routines behind the exports; the block means are
// the local means that local contrast subtracts.
#pragma once

#include "frame/rows.h"

#include <cstdint>

namespace mv {

// The 1-2-4-2-1 blur of every plane into dst (same shape), horizontal pass
// first with byte results; border taps that leave the image are dropped and
// the divisor is the weight sum left. dst may be src.
int32_t gaussianFilter(const MVImage* src, MVImage* dst);

// The rectangle and grid tests of the block means: NormaliseRoi, then a
// single column or line, or a step below 1: MV_ERR_PARAMETERS.
int32_t checkMeanGrid(const MVImage* src, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                      int32_t xStep, int32_t yStep);

// Allocates `result` with (RW / xStep) x (RH / yStep) pixels and src's planes
// and fills it with the window means 4 s / n of quarter values (128 for an
// empty window); windows start at left + j xStep - xSize / 2 (and alike for
// lines), clipped to the rectangle, whose last column and line never count.
// The rectangle has passed checkMeanGrid.
int32_t blockMeans(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t xSize, int32_t ySize, int32_t xStep, int32_t yStep, MVImage* result);

// Local contrast of a normalised rectangle into dst (src's shape): the block
// means enlarged by the steps and subtracted, offset by 128 and limited.
// Passes on the codes of the block means and the enlargement.
int32_t localContrast(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t xSize, int32_t ySize, int32_t xStep, int32_t yStep);

}  // namespace mv
