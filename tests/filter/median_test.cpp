// median_test.cpp: the in-place median against its two steps run literally,
// border lines and columns included, on every layout and small sizes.
#include "filter/filter_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

// The steps as written: medians in place at the windows' top-left pixels in
// line order, then every pixel from (x - 1, y - 1), lines from the bottom up.
void medianReference(Planes& img) {
    for (int32_t p = 0; p < img.planes; ++p) {
        for (int32_t y = 0; y <= img.height - 3; ++y)
            for (int32_t x = 0; x <= img.width - 3; ++x) {
                std::vector<uint8_t> window;
                for (int32_t dy = 0; dy < 3; ++dy)
                    for (int32_t dx = 0; dx < 3; ++dx) window.push_back(img.at(x + dx, y + dy, p));
                std::sort(window.begin(), window.end());
                img.at(x, y, p) = window[4];
            }
        for (int32_t y = img.height - 1; y >= 1; --y)
            for (int32_t x = 1; x <= img.width - 1; ++x) img.at(x, y, p) = img.at(x - 1, y - 1, p);
    }
}

TEST(MedianFilter, MatchesTheLiteralStepsOnEveryLayout) {
    const auto& all = pixeltest::layouts();
    for (auto [w, h] : {std::pair{9, 7}, std::pair{3, 3}, std::pair{2, 5}, std::pair{5, 2}, std::pair{1, 1},
                        std::pair{1300, 4}})
        for (int32_t planes : {1, 3})
            for (size_t i = 0; i < all.size(); ++i) {
                SCOPED_TRACE(std::string(all[i].what) + ", " + std::to_string(w) + " x " + std::to_string(h) +
                             ", planes " + std::to_string(planes));
                // Few grey levels, so that ties occur.
                Image content = mvtest::makeImage(w, h, planes, [&](int32_t x, int32_t y, int32_t p) {
                    return ((x * 7 + y * 13 + p * 5) * 2654435761u >> 13) % 6 * 40;
                });
                pixeltest::LaidOut image = pixeltest::layOut(all[i], w, h, planes, content.get());
                Planes expected(content.get());
                medianReference(expected);
                ASSERT_EQ(MV_MedianFilter(image.image), MV_OK);
                EXPECT_EQ(mvtest::allPlanes(image.image), expected.v);
                pixeltest::expectGuardKept(image);
            }
}

TEST(MedianFilter, RemovesAnIsolatedPixelAndChecksItsImage) {
    Image dot = mvtest::makeImage(6, 6, 1, [](int32_t x, int32_t y, int32_t) { return x == 3 && y == 2 ? 250 : 60; });
    ASSERT_EQ(MV_MedianFilter(dot.get()), MV_OK);
    EXPECT_EQ(mvtest::plane(dot.get(), 0), std::vector<uint8_t>(36, 60));

    Image empty;
    MV_CreateEmptyImage(empty.out());
    EXPECT_EQ(MV_MedianFilter(nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_MedianFilter(empty.get()), MV_ERR_PARAMETERS);
    MVImage fake{};
    EXPECT_EQ(MV_MedianFilter(&fake), MV_ERR_INTERNAL);
}

}  // namespace
