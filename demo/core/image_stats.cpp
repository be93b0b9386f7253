// image_stats.cpp: the statistics object over the library's region histogram.
#include "image_stats.h"

#include "region.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace demo {

bool MVImageStats::Use(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Minimum, Maximum, Mode and Variance are computed on first request and kept, so they must be
    // dropped here or they would describe the previous region.
    minimum_.reset();
    maximum_.reset();
    mode_.reset();
    variance_.reset();
    leftTail_ = rightTail_ = mean_ = median_ = energy_ = 0;
    // Edges are inclusive: 0, 0, 639, 479 gives 640 * 480 = 307200. The 64-bit product is clamped
    // to 32 bits and stands only until MV_HistogramInfo supplies the count.
    const int64_t area = (int64_t{right} - left + 1) * (int64_t{bottom} - top + 1);
    pixels_ = static_cast<int32_t>(std::clamp<int64_t>(area, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
    // A failed count leaves no earlier counts behind.
    std::fill(std::begin(histogram_), std::end(histogram_), 0);
    lastCode_ = MV_HistogramROI(image, left, top, right, bottom, histogram_);
    if (lastCode_ != MV_OK) return false;
    int32_t n[6] = {};
    lastCode_ = MV_HistogramInfo(histogram_, LeftTailPercentage, RightTailPercentage, &n[0], &n[1], &n[2], &n[3],
                                 &n[4], &n[5]);
    if (lastCode_ != MV_OK) return false;
    leftTail_ = n[0], rightTail_ = n[1], mean_ = n[2], median_ = n[3], energy_ = n[4], pixels_ = n[5];
    return true;
}

bool MVImageStats::UseCV(VSImage* cv, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    MVImage* wrapped = nullptr;
    // If the conversion fails, Use is not reached and the statistics stay as they were.
    lastCode_ = CVToMV(cv, &wrapped);
    if (lastCode_ != MV_OK) return false;
    const bool ok = Use(wrapped, left, top, right, bottom);
    // The counts are held in this object, so the wrapper can go. The deletion's code is not
    // stored, so lastCode_ keeps the result of Use.
    MV_DeleteImage(&wrapped);
    return ok;
}

int32_t MVImageStats::Minimum() {
    if (!minimum_) {
        const auto it = std::find_if(std::begin(histogram_), std::end(histogram_), [](int32_t c) { return c != 0; });
        // An empty histogram gives 255 here and 0 in Maximum, so a minimum above the maximum means
        // no pixels were counted.
        minimum_ = it == std::end(histogram_) ? 255 : static_cast<int32_t>(it - std::begin(histogram_));
    }
    return *minimum_;
}

int32_t MVImageStats::Maximum() {
    if (!maximum_) {
        int32_t v = 255;
        while (v >= 0 && histogram_[v] == 0) --v;
        maximum_ = v < 0 ? 0 : v;
    }
    return *maximum_;
}

int32_t MVImageStats::Mode() {
    if (!mode_) {
        // If grey levels 10 and 200 share the highest count, the mode is 10. When all counts are
        // zero it is -1.
        const int32_t* top = std::max_element(std::begin(histogram_), std::end(histogram_));  // first of equals
        mode_ = *top == 0 ? -1 : static_cast<int32_t>(top - std::begin(histogram_));
    }
    return *mode_;
}

int64_t MVImageStats::Variance() {
    if (!variance_) {
        // One pixel or none has no spread; the division would be by zero.
        if (pixels_ <= 1) {
            variance_ = 0;
        } else {
            const double n = pixels_, m = mean_;
            variance_ = roundHalfEven(energy_ - n * m * m / (n - 1));
        }
    }
    return *variance_;
}

// A negative variance is raised to 0 first, since its square root would be NaN.
double MVImageStats::StandardDeviation() { return std::sqrt(static_cast<double>(std::max<int64_t>(Variance(), 0))); }

}  // namespace demo
