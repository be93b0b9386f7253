// corner_test.cpp: corner scores against the cell steps written out, edges
// and corners, cell sizes 1 and 0, destinations of the wrong shape.
#include "filter/filter_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

// Builds an angle image first, then scores each cell from a histogram of the angles around it.
// Cell sizes must not be 0, because the image size is divided by them. Negative or too large ones
// leave the cell loops empty: 20 / 7 - 1 is 1, so k = 1 is already past the end.
Planes cornerReference(const Planes& s, int32_t cw, int32_t ch) {
    // The angle image with threshold 16: frame 0.
    Planes a(s.width, s.height, s.planes, 0);
    for (int32_t p = 0; p < s.planes; ++p)
        for (int32_t y = 1; y < s.height - 1; ++y)
            for (int32_t x = 1; x < s.width - 1; ++x) {
                auto v = [&](int32_t dx, int32_t dy) { return s.at(x + dx, y + dy, p); };
                const int ax = 3 * (v(-1, -1) + v(-1, 1)) + 10 * v(-1, 0) - 3 * (v(1, -1) + v(1, 1)) - 10 * v(1, 0);
                const int ay = 3 * (v(-1, -1) + v(1, -1)) + 10 * v(0, -1) - 3 * (v(-1, 1) + v(1, 1)) - 10 * v(0, 1);
                // The weights on one side add up to 16, so threshold 16 becomes 256. The factor is
                // 127 / pi, which puts edge codes in 1 to 255 and leaves 0 for no edge.
                if (std::abs(ax) + std::abs(ay) > 256)
                    a.at(x, y, p) = static_cast<uint8_t>(std::floor(std::atan2(ax, ay) * 40.42535554534142 + 128));
            }
    Planes d(s.width, s.height, s.planes, 0);
    for (int32_t p = 0; p < s.planes; ++p)
        for (int32_t j = 1; j < s.height / ch - 1; ++j)
            for (int32_t k = 1; k < s.width / cw - 1; ++k) {
                // The outermost cells are skipped so that the window, twice the cell and starting
                // half a cell before it, stays inside the image. With 6 x 6 cells, k = 1 covers x
                // from 3 to 14.
                const int32_t x0 = k * cw, y0 = j * ch;
                int bins[64] = {};
                for (int32_t y = y0 - ch / 2; y < y0 - ch / 2 + 2 * ch; ++y)
                    for (int32_t x = x0 - cw / 2; x < x0 - cw / 2 + 2 * cw; ++x) ++bins[a.at(x, y, p) / 4];
                // One count comes off here and another once the dominant bin is known, so bins
                // with one or two pixels drop out. Bin 0, where pixels without an edge land, takes
                // no part.
                for (int i = 1; i < 64; ++i) bins[i] -= bins[i] > 0;
                int dominant = 1;
                for (int i = 1; i < 64; ++i)
                    if (bins[i] > bins[dominant]) dominant = i;
                for (int i = 1; i < 64; ++i) bins[i] -= bins[i] > 0;
                int best = 0;
                for (int i = 1; i < 64; ++i) {
                    if (bins[i] == 0) continue;
                    int dist = std::abs(i - dominant);
                    // The bins form a circle, and opposite directions count as the same line. With
                    // dominant 5 and i = 40 the distance goes 35, 29, 3 and the weight is 0.
                    if (dist >= 32) dist = 64 - dist;
                    if (dist > 15) dist = 32 - dist;
                    const int weight = dist <= 3 ? 0 : (dist <= 7 ? dist - 4 : 4);
                    best = std::max(best, bins[i] * weight);
                }
                // The score fills the cell, not the larger window. Ten remaining counts at weight
                // 4 give 40, stored as 80.
                for (int32_t y = y0; y < y0 + ch; ++y)
                    for (int32_t x = x0; x < x0 + cw; ++x) d.at(x, y, p) = static_cast<uint8_t>(std::min(2 * best, 255));
            }
    return d;
}

TEST(Corner, MatchesTheCellStepsOnShapesAndNoise) {
    struct Case {
        const char* what;
        int32_t width, height, planes, cellWidth, cellHeight;
        bool noise;
    };
    const Case cases[] = {
        {"squares, cells 6 x 6", 48, 36, 1, 6, 6, false},
        {"squares, cells 5 x 3, colour", 40, 30, 3, 5, 3, false},
        {"noise, cells 4 x 4", 33, 29, 1, 4, 4, true},
        {"noise, cells 1 x 1: windows of 2 x 2 at the image's edge", 12, 9, 1, 1, 1, true},
        {"negative cells: nothing scored", 20, 20, 1, -4, 4, true},
        {"cells larger than a third: nothing scored", 20, 20, 1, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = c.noise ? mvtest::randomImage(c.width, c.height, c.planes, 21)
                            : mvtest::makeImage(c.width, c.height, c.planes, [](int32_t x, int32_t y, int32_t p) {
                                  return ((x / 9 + y / 7 + p) % 2) * 200 + 20;
                              });
        Image dest = mvtest::randomImage(c.width, c.height, c.planes, 22);
        MVImage* d = dest.get();
        ASSERT_EQ(MV_Corner(src.get(), &d, c.cellWidth, c.cellHeight), MV_OK);
        const Planes expected = cornerReference(Planes(src.get()), c.cellWidth, c.cellHeight);
        EXPECT_EQ(mvtest::allPlanes(dest.get()), expected.v);
    }
}

TEST(Corner, StraightEdgeScoresNothingAndACornerScores) {
    Image edge = mvtest::makeImage(40, 40, 1, [](int32_t x, int32_t, int32_t) { return x < 19 ? 30 : 220; });
    Image edgeOut;
    ASSERT_EQ(MV_Corner(edge.get(), edgeOut.out(), 8, 8), MV_OK);
    // The edge pixels share code 64, so the one filled bin is the dominant one and has weight 0.
    EXPECT_EQ(mvtest::plane(edgeOut.get(), 0), std::vector<uint8_t>(1600, 0));

    Image corner = mvtest::makeImage(40, 40, 1, [](int32_t x, int32_t y, int32_t) { return x < 20 && y < 20 ? 220 : 30; });
    Image cornerOut;
    ASSERT_EQ(MV_Corner(corner.get(), cornerOut.out(), 8, 8), MV_OK);
    const Planes o(cornerOut.get());
    // The window from 12 to 27 sees both edges: codes 191 and 128 fall in bins 47 and 32, and a
    // distance of 15 has weight 4.
    EXPECT_GT(o.at(16, 16), 0) << "the cell at the corner";
    // This window starts at 20 and holds a single edge pixel, (20, 20), whose count of 1 is
    // subtracted away.
    EXPECT_EQ(o.at(28, 28), 0) << "a cell away from the corner";
}

TEST(Corner, CodesAndDestinations) {
    Image src = mvtest::randomImage(16, 12, 1, 4);
    // A cell size of 0: the destination was cleared before the test.
    Image dest = mvtest::randomImage(16, 12, 1, 5);
    MVImage* d = dest.get();
    EXPECT_EQ(MV_Corner(src.get(), &d, 0, 4), MV_ERR_INTERNAL);
    EXPECT_EQ(mvtest::plane(dest.get(), 0), std::vector<uint8_t>(16 * 12, 0));
    EXPECT_EQ(MV_Corner(src.get(), &d, 4, 0), MV_ERR_INTERNAL);

    struct Case {
        const char* what;
        int32_t width, height, planes;
    };
    for (const Case& c : {Case{"narrower", 15, 12, 1}, Case{"lower", 16, 11, 1}, Case{"colour", 16, 12, 3}}) {
        Image other = mvtest::randomImage(c.width, c.height, c.planes, 6);
        const auto before = mvtest::allPlanes(other.get());
        MVImage* o = other.get();
        EXPECT_EQ(MV_Corner(src.get(), &o, 4, 4), MV_ERR_DIMENSIONS) << c.what;
        EXPECT_EQ(mvtest::allPlanes(other.get()), before) << c.what << ": nothing written";
    }
    Image fresh;
    EXPECT_EQ(MV_Corner(nullptr, fresh.out(), 4, 4), MV_ERR_PARAMETERS);
}

}  // namespace
