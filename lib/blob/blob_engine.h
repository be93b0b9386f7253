// blob_engine.h: the run-length blob segmentation and the blob features, as
// routines that exports and other families call (also from worker threads).
//
// Threads: the routines keep no library-wide state and never touch the image
// registry or the live-record sets, so separate segmentations may run at once.
// One results record and its blobs belong to one thread at a time, because the
// features are cached in the blob records on first use.
#pragma once

#include "frame/frame.h"

#include <cstdint>
#include <memory>
#include <vector>

// A segmentation parameter set; fields in the order of the parameter exports.
struct BlobParams {
    int32_t LowerThreshold = 0;
    int32_t UpperThreshold = 0;
    int32_t MaxNumberBlobsInspected = 0;
    int32_t MaxTotalArea = 0;
    int32_t MinArea = 0;
    int32_t MaxArea = 0;
    int32_t LinkRadius = 1;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
};

// One run of a blob: columns x0..x1 (inclusive) of image row y. `next` is the
// arena index of the following run of the same blob, -1 after the last.
struct BlobRun {
    int32_t x0, x1, y;
    int32_t next;
};

struct BlobResults;

// One listed blob. The box, area and run list come from the segmentation; the
// other fields are features, filled on first request (see the routines below).
struct Blob {
    int32_t minX = -1, maxX = -1, minY = -1, maxY = -1;
    int32_t area = 0;
    int32_t holeArea = 0;
    int32_t firstRun = -1, lastRun = -1;  // arena indices in `results->runs`
    bool contourTraced = false;
    std::vector<int32_t> perimeterX, perimeterY;  // relative to (minX, minY)
    int32_t perimeterLength = 0;
    int32_t maxDiameter = 0;
    double angle = 0, roundness = 0, centreX = 0, centreY = 0;
    BlobResults* results = nullptr;
    int32_t index = 0;  // place in the list, from 0

    int32_t width() const { return maxX - minX + 1; }
    int32_t height() const { return maxY - minY + 1; }
};

// The blobs of one segmentation in closing order, and the arena that holds
// their runs (a blob's runs are linked through BlobRun::next).
struct BlobResults {
    int32_t totalArea = 0;
    int32_t count = 0;
    std::vector<Blob> blobs;
    std::vector<BlobRun> runs;
};

namespace mv {

// Owns a results record made by a segmentation; exports hand it to the caller
// with release(), everyone else lets it free the blobs when it goes.
using BlobResultsOwner = std::unique_ptr<BlobResults>;

// ---- Segmentation ----
// Blobs are the groups of plane-0 pixels with LowerThreshold <= value <=
// UpperThreshold that LinkRadius links (1: 8-connectivity), filtered by
// MinArea <= area < MaxArea and cut short by the count and total-area limits.
// The list is in closing order: a blob is listed in the row where LinkRadius
// rows have passed without growth, the blobs still open at the end follow in
// opening order. A blob's runs stand in the order they joined it; the runs of
// a merged blob go in front of the taker's runs of its last row.

// The checked entry: the rectangle and parameter checks of a blob export in
// their order (all-zero rectangle = whole image; MV_ERR_PARAMETERS when left or
// top lies outside, the rectangle is one pixel wide or high or reaches past the
// image, the image has no pixels, the rectangle holds more than 2^31 - 1 pixels
// or `params` is none), then the core entry. `image` is not none and is
// registered or a working image; the caller has checked that. On MV_OK `out`
// holds the results.
int32_t segmentBlobs(const MVImage* image, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, const BlobParams* params, BlobResultsOwner& out);

// The core entry: segments plane 0 of `image` (any layout) over a non-empty
// inclusive rectangle inside the image of at most 2^31 - 1 pixels; one pixel
// wide or high is fine. Never fails except for memory (std::bad_alloc).
BlobResultsOwner segmentBlobsCore(const MVImage* image, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom, const BlobParams& params);

// Calls fn(const BlobRun&) for the blob's runs in list order.
template <class Fn>
void forEachRun(const Blob& blob, Fn fn) {
    const std::vector<BlobRun>& runs = blob.results->runs;
    for (int32_t r = blob.firstRun; r >= 0; r = runs[static_cast<size_t>(r)].next)
        fn(runs[static_cast<size_t>(r)]);
}

// ---- Features (cached in the blob record) ----

// Centre of gravity; recomputed while the coordinate asked for is zero.
double blobCentreX(Blob& blob);
double blobCentreY(Blob& blob);
// Traces the contour and finds the hole area, once per blob.
void traceContour(Blob& blob);
int32_t blobHoleArea(Blob& blob);
// Longest chord (whole pixels) and its direction in degrees; searched again
// while the diameter is zero.
int32_t blobMaxDiameter(Blob& blob);
double blobAngle(Blob& blob);
// Roundness in percent, computed on every call.
double blobRoundness(Blob& blob);

// Highest plane-0 value under the blob's footprint with its top-left corner at
// (x, y) of `image`, first of equals in run order; writes 0 and (x, y) first.
// MV_ERR_PARAMETERS when the footprint does not fit the image there.
int32_t blobPeak(const Blob& blob, const MVImage* image, int32_t x, int32_t y, int32_t& peak,
                 int32_t& peakX, int32_t& peakY);
// Paints the footprint (with its holes filled when `fill`) with 255 into plane
// 0 of `image` at (x, y); MV_ERR_PARAMETERS when it does not fit there.
int32_t blobPaint(const Blob& blob, MVImage* image, int32_t x, int32_t y, bool fill);

// Looks for the reference constellation among the found blobs (tolerances in
// percent of area and distance, and in degrees). True when some triple of
// found blobs qualified; `best` then holds the best score in percent, the
// rotation in degrees 0..359 and the shift of the found centres.
struct Constellation {
    int32_t score = 0, rotation = 0, xShift = 0, yShift = 0;
};
bool compareConstellations(BlobResults& reference, BlobResults& found, int32_t areaTolerance,
                           int32_t distanceTolerance, double angleTolerance, Constellation& best);

// floor(sqrt(v)) for v >= 0, exact for every 64-bit value.
int64_t integerSqrt(int64_t v);

}  // namespace mv
