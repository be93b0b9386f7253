// histogram.h: the histogram and statistics routines that other families call;
// histogramInfoRect is the library's shared thresholding operation.
#pragma once

#include "frame/rows.h"

#include <cstdint>

namespace mv {

// Outputs of the statistics, holding their defaults until a histogram is read.
struct HistogramStats {
    int32_t leftTail = 16;
    int32_t rightTail = 240;
    int32_t mean = 128;
    int32_t median = 128;
    int32_t energy = 0;
    int32_t numberOfPixels = 0;
};

// Counts plane 0 of `src` over the inclusive rectangle (already normalised and
// inside the image) into hist[256], cleared first. Works on registered and
// working images alike; allocates nothing.
void histogramRect(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t* hist);

// MV_HistogramInfo on a histogram: writes the defaults into `stats`, then the
// statistics; MV_OK or the export's failure code (defaults kept).
int32_t histogramStatistics(const int32_t* hist, int32_t leftTailPercentage,
                            int32_t rightTailPercentage, HistogramStats& stats);

// Rectangle histogram, then statistics, for any image with pixels (registered
// or working): the rectangle follows NormaliseRoi's rule. Reports nothing;
// on an image without pixels, a bad rectangle or a failed statistic `stats`
// keeps its defaults and numberOfPixels is 0. No allocation: bins on the stack.
void histogramInfoRect(const MVImage* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t leftTailPercentage, int32_t rightTailPercentage,
                       HistogramStats& stats);

}  // namespace mv
