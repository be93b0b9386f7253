// image_stats_test.cpp: the statistics object against the histogram exports,
// its extremes, mode and variance, and the SDK-image variant.
#include "image_stats.h"
#include "frame.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ImageStats, TwoValuesGiveTheirExtremes) {
    // Only 20 and 200 inside the region; other values outside it.
    mvtest::Image image = mvtest::makeImage(13, 9, 1, [](int x, int y, int) {
        // The 7s lie outside the region, so counting any would reveal a wrong edge.
        if (x < 2 || y < 1) return 7;
        // Columns 3, 6, 9 and 12 hold 200 and the other seven hold 20. Over 8 rows that makes 32
        // and 56 pixels.
        return x % 3 ? 20 : 200;
    });
    demo::MVImageStats stats;
    // Must be set before Use and match the 10 given to MV_HistogramInfo; the 5 there is the
    // object's own default for the right tail.
    stats.LeftTailPercentage = 10;
    ASSERT_TRUE(stats.Use(image.get(), 2, 1, 12, 8));
    int32_t hist[256] = {}, n[6] = {};
    ASSERT_EQ(MV_HistogramROI(image.get(), 2, 1, 12, 8, hist), MV_OK);
    ASSERT_EQ(MV_HistogramInfo(hist, 10, 5, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), MV_OK);
    EXPECT_EQ(stats.Minimum(), 20);
    EXPECT_EQ(stats.Maximum(), 200);
    EXPECT_EQ(stats.Mode(), hist[20] >= hist[200] ? 20 : 200);
    EXPECT_EQ(stats.Frequency(20), hist[20]);
    EXPECT_EQ(stats.Frequency(7), 0);
    EXPECT_EQ(stats.Frequency(300), 0);
    EXPECT_EQ((std::vector<int32_t>{stats.LeftTail(), stats.RightTail(), stats.Mean(), stats.Median(), stats.Energy(),
                                    stats.NumberOfPixels()}),
              (std::vector<int32_t>(n, n + 6)));
    // The cast makes the product run in floating point, where a large pixel count cannot overflow
    // an int.
    const double v = n[4] - double(n[5]) * n[2] * n[2] / (n[5] - 1);
    EXPECT_EQ(stats.Variance(), static_cast<int64_t>(std::nearbyint(v)));
    // A variance below zero counts as 0, which keeps the root defined.
    EXPECT_DOUBLE_EQ(stats.StandardDeviation(), std::sqrt(std::max(0.0, double(stats.Variance()))));
}

TEST(ImageStats, EdgeCases) {
    mvtest::Image image = mvtest::makeImage(5, 4, 1, [](int x, int, int) { return x == 2 ? 9 : 9; });
    demo::MVImageStats stats;
    // One pixel: no spread, and no division by zero.
    ASSERT_TRUE(stats.Use(image.get(), 1, 1, 1, 1));
    EXPECT_EQ(stats.Variance(), 0);
    EXPECT_EQ(stats.Mode(), 9);
    // A region outside the image: the call fails and nothing stale remains.
    EXPECT_FALSE(stats.Use(image.get(), 3, 3, 40, 40));
    EXPECT_NE(stats.lastCode(), MV_OK);
    // A failed call must also clear the earlier counts. Minimum 255 and maximum 0 are crossed
    // over, and mode -1 is no grey level, so none can pass for a result.
    EXPECT_EQ(stats.Frequency(9), 0);
    EXPECT_EQ(stats.Minimum(), 255);
    EXPECT_EQ(stats.Maximum(), 0);
    EXPECT_EQ(stats.Mode(), -1);
    EXPECT_EQ(stats.Mean(), 0);
}

TEST(ImageStats, SdkImageIsWrappedForTheCall) {
    VSImage* cv = nullptr;
    ASSERT_EQ(VS_CreateImage(1, 6, 5, 0, &cv), 1);
    uint8_t* base = nullptr;
    intptr_t xs = 0, ys = 0;
    ASSERT_NE(VS_PlaneAccess(cv, 0, &base, &xs, &ys), 0);
    // Row 2, column 3, reached through the strides. The other 29 of the 6 by 5 pixels stay 0.
    base[2 * ys + 3 * xs] = 77;
    // Compared again after the call, to show that the temporary wrapper does not stay registered.
    const size_t registered = mv::registeredImageCount();
    demo::MVImageStats stats;
    ASSERT_TRUE(stats.UseCV(cv, 0, 0, 5, 4));
    EXPECT_EQ(stats.Frequency(77), 1);
    EXPECT_EQ(stats.Frequency(0), 29);
    EXPECT_EQ(mv::registeredImageCount(), registered);
    VS_ReleaseImage(&cv);
    EXPECT_FALSE(stats.UseCV(nullptr, 0, 0, 5, 4));
}

}  // namespace
