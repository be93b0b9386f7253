// image_stats.h: the region histogram and its statistics as an object: tail
// percentages in, counts and numbers out, with cached extremes, mode and
// variance.
#pragma once

#include "morvane.h"
#include "morvanecv.h"

#include <cstdint>
#include <optional>

namespace demo {

class MVImageStats {
public:
    int32_t LeftTailPercentage = 5, RightTailPercentage = 5;

    // Counts the region and computes its statistics; true when both worked.
    bool Use(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The same on an SDK image, wrapped for the call.
    bool UseCV(VSImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t LeftTail() const { return leftTail_; }
    int32_t RightTail() const { return rightTail_; }
    int32_t Mean() const { return mean_; }
    int32_t Median() const { return median_; }
    int32_t Energy() const { return energy_; }
    int32_t NumberOfPixels() const { return pixels_; }
    // The count of a grey value (0 outside 0 ... 255).
    int32_t Frequency(int32_t value) const { return value >= 0 && value < 256 ? histogram_[value] : 0; }
    // Lowest and highest grey values counted (255 and 0 when none is).
    int32_t Minimum();
    int32_t Maximum();
    // The most frequent grey value, the lowest on ties; -1 when none is counted.
    int32_t Mode();
    // Energy - N * Mean^2 / (N - 1), rounded half to even; 0 for N <= 1.
    int64_t Variance();
    double StandardDeviation();
    // The code of the last library call.
    int32_t lastCode() const { return lastCode_; }

private:
    int32_t histogram_[256] = {};
    int32_t leftTail_ = 0, rightTail_ = 0, mean_ = 0, median_ = 0, energy_ = 0, pixels_ = 0;
    std::optional<int32_t> minimum_, maximum_, mode_;
    std::optional<int64_t> variance_;
    int32_t lastCode_ = MV_OK;
};

}  // namespace demo
