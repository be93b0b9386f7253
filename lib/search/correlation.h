// correlation.h: the normalised grey-value correlation of a model over an
// image and the scan that fills a score map; one routine serves training,
// matching and the model-list jobs.
#pragma once

#include "frame/rows.h"

#include <cstdint>
#include <vector>

namespace mv {

// A model's pixels in one contiguous block with the statistics of its non-zero
// pixels (0 pixels are ignored). A model with more than kMaxModelPixels
// non-zero pixels has no valid statistics and scores 0 everywhere: the sums
// are kept in 32 bits and that limit keeps them exact.
inline constexpr int32_t kMaxModelPixels = 65535;

struct ModelStats {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row after row, width bytes each
    std::vector<uint8_t> mask;    // 1 where the model pixel is non-zero
    std::vector<int16_t> pixels16, mask16;  // the same widened (mask16: -1 or 0), for vector kernels
    bool valid = false;
    bool dense = false;  // no zero pixel: mask is all ones
    int64_t n = 0, sw = 0, sww = 0, dm = 0;
    int32_t lowest = 0, highest = 0, range = 0;
    int32_t lowX = 0, lowY = 0, highX = 0, highY = 0;  // first occurrences, row-major
};

// Statistics of plane 0 of `model` (any layout, with pixels).
ModelStats modelStatistics(const MVImage* model);

// The score 0..100 from the exact sums: Di = (n Svv - Sv^2) Dm and c = n Swv -
// Sv Sw in doubles, 100 c^2 / Di, truncated. Every kernel ends here.
int32_t scoreFromSums(const ModelStats& m, uint32_t sv, uint32_t svv, uint32_t swv);

// The exact sums Sv, Svv and Swv of one offset: image rows `stride` bytes
// apart under the model's w x h pixels, zero model pixels left out.
struct CorrelationSums {
    uint32_t sv, svv, swv;
};
using SumsKernel = CorrelationSums (*)(const uint8_t* image, ptrdiff_t stride, const ModelStats& m);
CorrelationSums correlationSumsPortable(const uint8_t* image, ptrdiff_t stride, const ModelStats& m);
CorrelationSums correlationSumsSsse3(const uint8_t* image, ptrdiff_t stride, const ModelStats& m);

// Score of the model with its top-left corner at `at` (rows `stride` bytes
// apart, packed pixels), the quick rejection included.
int32_t scoreAt(const ModelStats& m, const uint8_t* at, ptrdiff_t stride);

// Best score of a scan and the offset where it first occurred.
struct ScanBest {
    int32_t score = 0;
    int32_t x = 0, y = 0;
};

// Scans a packed one-plane image (rows `stride` bytes apart) with the model,
// offsets row by row, left to right. Scores compare as the truncated integers
// that the map holds: the best starts at 0 at offset (0, 0), a later offset
// replaces it only with a strictly higher score, and the scan ends at once
// when that score also exceeds `stop`. `map`, when given, has (width -
// model width + 1) x (height - model height + 1) bytes, mapStride apart; it is
// cleared first, so that offsets after an early stop read 0. An image smaller
// than the model has no offsets: best 0 at (0, 0).
ScanBest scanImage(const uint8_t* image, ptrdiff_t stride, int32_t width, int32_t height,
                   const ModelStats& m, int32_t stop, uint8_t* map, ptrdiff_t mapStride);

// Same on an image record whose plane 0 is packed (xInc 1).
ScanBest scanRecord(const MVImage* image, const ModelStats& m, int32_t stop, MVImage* map);

// For tests: the portable per-offset kernel, always available.
ScanBest scanImagePortable(const uint8_t* image, ptrdiff_t stride, int32_t width, int32_t height,
                           const ModelStats& m, int32_t stop, uint8_t* map, ptrdiff_t mapStride);

}  // namespace mv
