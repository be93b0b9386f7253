// histogram.cpp: grey-level histograms of plane 0 over rectangles, inscribed
// ellipses and elliptical rings, their statistics (tails, mean, median,
// energy), and the combined rectangle operation other families threshold with.
#include "histogram.h"

#include "geometry/ellipse_walk.h"
#include "histogram_kernels.h"

#include <algorithm>
#include <climits>

namespace mv {
namespace {

// Regions below this many pixels are counted into one lane: clearing four
// lanes would cost more than the stalls they save.
constexpr int64_t kManyPixels = 4096;

// Runs walk(counter), which adds the region's bytes, with a counter suited to
// about `pixels` bytes, and stores the counts in hist.
template <class Walk>
void countRegion(int64_t pixels, int32_t* hist, Walk&& walk) {
    // The pixel count only picks the number of lanes. For an ellipse or ring it is the bounding
    // rectangle's count, so it overstates the bytes walked: 64 x 63 = 4032 takes one lane, 64 x 64
    // = 4096 takes four.
    if (pixels < kManyPixels) {
        // ByteCounter<1> and ByteCounter<4> are distinct types, which is why the callers' walks
        // are lambdas taking auto&. The counts collect in the counter and reach hist only through
        // store, after the whole walk.
        ByteCounter<1> counter;
        walk(counter);
        counter.store(hist);
    } else {
        ByteCounter<4> counter;
        walk(counter);
        counter.store(hist);
    }
}

int64_t rectPixels(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Both edges belong to the rectangle, hence the + 1. Widening comes before the subtraction so
    // that neither a side nor the product overflows 32 bits: 65536 x 65536 pixels is already 2^32.
    return (int64_t{right} - left + 1) * (int64_t{bottom} - top + 1);
}

void histogramEllipse(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t* hist) {
    const PlaneView v = planeView(src, 0);
    countRegion(rectPixels(left, top, right, bottom), hist, [&](auto& counter) {
        walkInscribedEllipse(left, top, right, bottom, v.width, [&](int32_t y, int32_t x0, int32_t x1) {
            // Spans are half open: x0 = 10 and x1 = 14 count the four columns 10 ... 13. Passing
            // xStep keeps the count on plane 0 when the pixels of a plane are not adjacent.
            counter.add(v.at(x0, y), v.xStep, x1 - x0);
        });
    });
}

// Ring pixels need no neighbours here, so column width - 1 counts as well.
void histogramAnnulus(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t thickness, int32_t* hist) {
    const PlaneView v = planeView(src, 0);
    // The thickness does not enter the estimate, so a thin ring in a large rectangle still gets
    // four lanes.
    countRegion(rectPixels(left, top, right, bottom), hist, [&](auto& counter) {
        walkEllipticalRing(left, top, right, bottom, thickness, v.width, v.height,
                           [&](int32_t y, int32_t x0, int32_t x1) { counter.add(v.at(x0, y), v.xStep, x1 - x0); });
    });
}

// The histogram exports: image checks, the output address, the rectangle
// rule, then count(left, top, right, bottom, hist) on the normalised rectangle.
template <class Count>
int32_t checkedHistogram(const MVImage* src, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int32_t* hist, Count&& count) {
    // The image is checked before NormaliseRoi reads it. The first failing check decides the code
    // returned, and hist stays untouched on each of these exits.
    if (int32_t rc = CheckImage(src)) return rc;
    if (hist == nullptr) return MV_ERR_PARAMETERS;
    // Whatever code NormaliseRoi fails with, the exports report MV_ERR_PARAMETERS. The edges are
    // this function's own copies, so the caller's values do not change.
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    count(src, left, top, right, bottom, hist);
    return MV_OK;
}

int32_t rectHistogram(const MVImage* src, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t* hist) {
    return checkedHistogram(src, left, top, right, bottom, hist, histogramRect);
}

int32_t ellipseHistogram(const MVImage* src, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int32_t* hist) {
    return checkedHistogram(src, left, top, right, bottom, hist, histogramEllipse);
}

int32_t annulusHistogram(const MVImage* src, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int32_t thickness, int32_t* hist) {
    // count is called with six arguments and has no place for the thickness, so the lambda
    // captures it and passes it on unchecked.
    return checkedHistogram(src, left, top, right, bottom, hist,
                            [&](const MVImage* image, int32_t l, int32_t t, int32_t r, int32_t b, int32_t* h) {
                                histogramAnnulus(image, l, t, r, b, thickness, h);
                            });
}

// The caller's five statistics variables.
struct StatsOutputs {
    // These point at the caller's variables and own nothing. The order of the fields matters: the
    // exports fill them from a braced list of five pointers of the same type, so a swap would
    // still compile.
    int32_t* leftTail;
    int32_t* rightTail;
    int32_t* mean;
    int32_t* median;
    int32_t* energy;

    // Must hold before write is called, since write dereferences all five pointers without a test.
    bool complete() const {
        return leftTail != nullptr && rightTail != nullptr && mean != nullptr &&
               median != nullptr && energy != nullptr;
    }
    void write(const HistogramStats& stats) const {
        *leftTail = stats.leftTail;
        *rightTail = stats.rightTail;
        *mean = stats.mean;
        *median = stats.median;
        *energy = stats.energy;
    }
};

// The Info exports over an image: the defaults go out before anything is
// validated; build(hist) makes the region's histogram or returns its failure
// code, then the statistics.
template <class Build>
int32_t regionStatistics(int32_t leftTailPercentage, int32_t rightTailPercentage,
                         const StatsOutputs& out, Build&& build) {
    // This test has to precede the write of the defaults. With one pointer missing, none of the
    // other four variables is written either.
    if (!out.complete()) return MV_ERR_PARAMETERS;
    out.write(HistogramStats{});
    // Left uninitialised: build must either fill all 256 bins or return a non-zero code, which
    // ends the function before they are read.
    int32_t hist[256];
    if (int32_t rc = build(hist)) return rc;
    HistogramStats stats;
    // The code is kept rather than returned at once. On failure histogramStatistics leaves stats
    // at the defaults, so the write below is harmless and both outcomes share one path.
    const int32_t rc = histogramStatistics(hist, leftTailPercentage, rightTailPercentage, stats);
    out.write(stats);
    return rc;
}

using RectRegionHistogram = int32_t (*)(const MVImage*, int32_t, int32_t, int32_t, int32_t, int32_t*);

// Statistics of the region that `histogram` counts in a rectangle.
int32_t rectRegionStatistics(RectRegionHistogram histogram, const MVImage* src, int32_t left,
                             int32_t top, int32_t right, int32_t bottom, int32_t leftTailPercentage,
                             int32_t rightTailPercentage, const StatsOutputs& out) {
    // The ring cannot come this way, because its histogram function takes a thickness and does not
    // match RectRegionHistogram; its export calls regionStatistics directly.
    return regionStatistics(leftTailPercentage, rightTailPercentage, out, [&](int32_t* hist) {
        return histogram(src, left, top, right, bottom, hist);
    });
}

int32_t histogramInfo(const int32_t* hist, int32_t leftTailPercentage, int32_t rightTailPercentage,
                      const StatsOutputs& out, int32_t* numberOfPixels) {
    // The histogram comes straight from the caller, so its bins may hold any values, negative ones
    // included; histogramStatistics has to cope with them.
    if (hist == nullptr || !out.complete() || numberOfPixels == nullptr) return MV_ERR_PARAMETERS;
    HistogramStats stats;
    const int32_t rc = histogramStatistics(hist, leftTailPercentage, rightTailPercentage, stats);
    out.write(stats);
    // On failure the five statistics are reset to their defaults, but numberOfPixels keeps the
    // caller's old value.
    if (rc == MV_OK) *numberOfPixels = stats.numberOfPixels;
    return rc;
}

// With bins of -2000000000 at 0 and 2000000001 at 255, n is 1 and the mean would be 510000000255;
// it is stored as 2147483647.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Checks nothing: the rectangle must already lie inside the image, edges included, and hist must
// have room for 256 counts. Callers normalise the rectangle first or pass the whole of a non-empty
// image.
void histogramRect(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t* hist) {
    const PlaneView v = planeView(src, 0);
    const int32_t n = right - left + 1;
    countRegion(rectPixels(left, top, right, bottom), hist, [&](auto& counter) {
        for (int32_t y = top; y <= bottom; ++y) counter.add(v.at(left, y), v.xStep, n);
    });
}

int32_t histogramStatistics(const int32_t* hist, int32_t leftTailPercentage,
                            int32_t rightTailPercentage, HistogramStats& stats) {
    // Reset before the first exit, so a failed call leaves defaults and not the results of an
    // earlier one.
    stats = HistogramStats{};
    int64_t n = 0;
    for (int i = 0; i < 256; ++i) n += hist[i];
    // An empty histogram stops here, which keeps n from being a zero divisor below. The upper
    // limit makes the later cast of n to 32 bits exact.
    if (n <= 0 || n > INT32_MAX) return MV_ERR_PARAMETERS;
    // A threshold above n (a percentage above 100) is never met; a negative
    // one (a negative percentage) is met at bin 0.
    const int64_t leftThreshold = int64_t{leftTailPercentage} * n / 100;
    // Example for tails of 5 and 95: bins 10, 20 and 30 hold 60, 840 and 100, so n = 1000 and the
    // thresholds are 50, 500 and 950. The running count goes 60, 900, 1000, giving left tail 10,
    // median 20 and right tail 30; the mean is 20 (20400 / 1000) and the energy 432.
    const int64_t medianThreshold = n / 2;
    const int64_t rightThreshold = int64_t{rightTailPercentage} * n / 100;
    // Separate flags are needed because bin 0 is a valid result and cannot mean "not found yet".
    // They also hold the first crossing when negative bins make the running count fall and rise
    // again.
    bool leftFound = false, medianFound = false, rightFound = false;
    int64_t running = 0, sum = 0, sumOfSquares = 0;
    for (int32_t i = 0; i < 256; ++i) {
        running += hist[i];
        sum += int64_t{i} * hist[i];
        sumOfSquares += int64_t{i} * i * hist[i];
        // The bin that brings the count exactly to the threshold is already the result. A
        // percentage of 0 is therefore met at bin 0, even if that bin is empty.
        if (!leftFound && running >= leftThreshold) {
            stats.leftTail = i;
            leftFound = true;
        }
        if (!medianFound && running >= medianThreshold) {
            stats.median = i;
            medianFound = true;
        }
        if (!rightFound && running >= rightThreshold) {
            stats.rightTail = i;
            rightFound = true;
        }
    }
    // Negative bins of a caller's histogram can push both beyond 32 bits.
    stats.mean = clampToInt32(sum / n);
    // Energy is the mean of the squared grey levels, at most 65025 when no bin is negative; the
    // fraction is cut off by the cast.
    const double energy = static_cast<double>(sumOfSquares) / static_cast<double>(n);
    // The clamp must come before the cast, since converting a double outside the int32_t range is
    // undefined.
    stats.energy = static_cast<int32_t>(std::clamp(energy, double{INT32_MIN}, double{INT32_MAX}));
    stats.numberOfPixels = static_cast<int32_t>(n);
    return MV_OK;
}

// Returns no code, so a caller can judge the outcome only from stats, which start at the defaults
// and stay there on the early exits.
void histogramInfoRect(const MVImage* src, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t leftTailPercentage, int32_t rightTailPercentage,
                       HistogramStats& stats) {
    stats = HistogramStats{};
    // Only the pointers are tested here, where the exports run CheckImage.
    if (src == nullptr || src->data == nullptr) return;
    if (NormaliseRoi(src, left, top, right, bottom)) return;
    int32_t hist[256];
    histogramRect(src, left, top, right, bottom, hist);
    // A non-zero code means failure, for instance when the region has more than 2147483647 pixels;
    // the pixel count is then set to 0 explicitly.
    if (histogramStatistics(hist, leftTailPercentage, rightTailPercentage, stats))
        stats.numberOfPixels = 0;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_HistogramROI(MVImage* src, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t* hist) {
    return guarded([&] { return rectHistogram(src, left, top, right, bottom, hist); });
}

MV_API int32_t MV_HistogramEllipse(MVImage* src, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t* hist) {
    return guarded([&] { return ellipseHistogram(src, left, top, right, bottom, hist); });
}

MV_API int32_t MV_HistogramInfo(const int32_t* hist, int32_t leftTailPercentage,
                                int32_t rightTailPercentage, int32_t* leftTail, int32_t* rightTail,
                                int32_t* mean, int32_t* median, int32_t* energy,
                                int32_t* numberOfPixels) {
    return guarded([&] {
        // The braced list builds a StatsOutputs in field order. The pixel count travels separately
        // because the region exports do not offer it.
        return histogramInfo(hist, leftTailPercentage, rightTailPercentage,
                             {leftTail, rightTail, mean, median, energy}, numberOfPixels);
    });
}

MV_API int32_t MV_HistogramInfoROI(MVImage* src, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t leftTailPercentage,
                                   int32_t rightTailPercentage, int32_t* leftTail,
                                   int32_t* rightTail, int32_t* mean, int32_t* median,
                                   int32_t* energy) {
    return guarded([&] {
        // Here rectHistogram brings the checks of MV_HistogramROI with it, but its failures arrive
        // after the five outputs have been set to the defaults.
        return rectRegionStatistics(rectHistogram, src, left, top, right, bottom, leftTailPercentage,
                                    rightTailPercentage, {leftTail, rightTail, mean, median, energy});
    });
}

MV_API int32_t MV_HistogramInfoEllipse(MVImage* src, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, int32_t leftTailPercentage,
                                       int32_t rightTailPercentage, int32_t* leftTail,
                                       int32_t* rightTail, int32_t* mean, int32_t* median,
                                       int32_t* energy) {
    return guarded([&] {
        return rectRegionStatistics(ellipseHistogram, src, left, top, right, bottom, leftTailPercentage,
                                    rightTailPercentage, {leftTail, rightTail, mean, median, energy});
    });
}

MV_API int32_t MV_HistogramAnnulus(MVImage* src, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t thickness, int32_t* hist) {
    return guarded([&] { return annulusHistogram(src, left, top, right, bottom, thickness, hist); });
}

MV_API int32_t MV_HistogramInfoAnnulus(MVImage* src, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, int32_t thickness,
                                       int32_t leftTailPercentage, int32_t rightTailPercentage,
                                       int32_t* leftTail, int32_t* rightTail, int32_t* mean,
                                       int32_t* median, int32_t* energy) {
    return guarded([&] {
        // The lambda supplies the thickness and otherwise plays the part of rectRegionStatistics,
        // so defaults and failure codes behave as in the rectangle and ellipse versions.
        return regionStatistics(leftTailPercentage, rightTailPercentage,
                                {leftTail, rightTail, mean, median, energy}, [&](int32_t* hist) {
                                    return annulusHistogram(src, left, top, right, bottom, thickness, hist);
                                });
    });
}

}  // extern "C"
