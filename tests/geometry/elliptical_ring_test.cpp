// elliptical_ring_test.cpp: the ring walk against the ring rule written out
// pixel by pixel: widths 0, negative, around half the height, image borders.
#include "geometry/ellipse_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;  // (y, x)

// The ring's pixels decided one by one from the rule.
Pixels literalRing(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t thickness,
                   int32_t width, int32_t height) {
    Pixels out;
    // Both edges belong to the rectangle, hence the + 1. The 64-bit type keeps the squares below
    // from overflowing at image-sized widths.
    const int64_t u = int64_t{bottom} - top + 1, d = int64_t{right} - left + 1;
    const double e = static_cast<double>(d) / 2 + left + 0.5;
    // Height over width. The chord is computed for a circle whose diameter is the height, and
    // dividing by this ratio stretches it to the ellipse.
    const double k = static_cast<double>(u) / static_cast<double>(d);
    // This turns negative once the ring is wider than half the height, but squaring drops the
    // sign. At height 20 a width of 14 gives -8, the same hole as a width of 6, so the ring gets
    // thinner again.
    const int64_t inner = u - 2 * int64_t{thickness};
    const int64_t r2 = inner * inner / 4;
    for (int32_t y = top; y <= bottom; ++y) {
        if (y < 2 || y > height - 2) continue;
        // The distance from the middle line is at most u / 2, so its square never exceeds u * u /
        // 4 and the root below never sees a negative number.
        const int64_t c = (y - u / 2 - top) * (y - u / 2 - top);
        const double f = std::sqrt(static_cast<double>(u * u / 4 - c)) / k;
        const auto a = static_cast<int64_t>(e - f), b = static_cast<int64_t>(e + f);
        for (int64_t x = a + 1; x < b; ++x) {
            bool counted = true;
            // Lines above and below the hole do not cross it and count in full.
            if (c < r2) {
                const double hole = std::sqrt(static_cast<double>(r2 - c)) / k;
                // The clamps keep the hole away from column 1 and from column width - 1, so pixels
                // of the ellipse there count even at ring width 0.
                const int64_t h1 = std::max<int64_t>(1, static_cast<int64_t>(e - hole));
                const int64_t h2 = std::min<int64_t>(width - 2, static_cast<int64_t>(e + hole));
                counted = x <= h1 || x > h2;
            }
            if (counted) out.insert({y, static_cast<int32_t>(x)});
        }
    }
    return out;
}

TEST(EllipticalRing, WalksExactlyTheLiteralRing) {
    struct Case {
        const char* what;
        int32_t left, top, right, bottom, thickness, width, height;
    };
    const Case cases[] = {
        {"ring of width 3 inside the image", 4, 3, 30, 20, 3, 40, 30},
        {"width 0: only the clamp columns can remain", 0, 0, 19, 15, 0, 20, 16},
        {"width 0 away from the edges is empty", 5, 5, 25, 17, 0, 40, 30},
        {"negative width: hole wider than the ellipse", 0, 0, 24, 18, -7, 25, 19},
        {"half the height: the whole ellipse", 2, 2, 31, 21, 10, 40, 30},
        {"odd height, half of it", 2, 2, 31, 22, 10, 40, 30},
        {"wider than half: thinner again", 2, 2, 31, 21, 14, 40, 30},
        {"width of the height: empty again", 2, 2, 31, 21, 20, 40, 30},
        {"tall narrow rectangle", 10, 0, 13, 29, 2, 40, 30},
        {"flat wide rectangle", 0, 10, 39, 13, 1, 40, 30},
        {"rectangle over the whole image", 0, 0, 39, 29, 4, 40, 30},
        {"single pixel", 7, 7, 7, 7, 0, 20, 20},
        {"huge negative width", 1, 1, 38, 28, -2000000000, 40, 30},
        {"huge positive width", 1, 1, 38, 28, 2000000000, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixels walked;
        int32_t lastY = -1, runsOnRow = 0, lastEnd = -1;
        mv::walkEllipticalRing(c.left, c.top, c.right, c.bottom, c.thickness, c.width, c.height,
                               [&](int32_t y, int32_t x0, int32_t x1) {
                                   ASSERT_LT(x0, x1) << "empty run on row " << y;
                                   // A new line starts its count and order afresh. Lines may be
                                   // skipped but a line must not be split up, or its runs would
                                   // escape the checks below.
                                   if (y != lastY) runsOnRow = 0, lastEnd = -1;
                                   // Strictly greater, so two runs that touch are rejected as well
                                   // as overlapping ones; they should have been a single run.
                                   ASSERT_GT(x0, lastEnd) << "runs out of order on row " << y;
                                   ASSERT_LE(++runsOnRow, 2);
                                   lastY = y, lastEnd = x1;
                                   for (int32_t x = x0; x < x1; ++x) walked.insert({y, x});
                               });
        // The reference squares the inner height in 64 bits. A width of -2000000000 gives about
        // 4e9, whose square of 1.6e19 does not fit, so the huge widths get just the bounds checks
        // here and a test of their own below.
        if (std::abs(int64_t{c.thickness}) < 1000000) {
            EXPECT_EQ(walked, literalRing(c.left, c.top, c.right, c.bottom, c.thickness, c.width, c.height));
        }
        for (auto [y, x] : walked) {
            EXPECT_TRUE(y >= 2 && y <= c.height - 2 && y >= c.top && y <= c.bottom) << "row " << y;
            EXPECT_TRUE(x >= 1 && x <= c.right) << "column " << x;
        }
    }
}

TEST(EllipticalRing, HugeWidthsBehaveLikeTheirEquivalents) {
    // The hole is held by the clamps at columns 1 and width - 2 in both cases.
    auto collect = [](int32_t thickness) {
        Pixels p;
        mv::walkEllipticalRing(0, 0, 39, 29, thickness, 40, 30, [&](int32_t y, int32_t x0, int32_t x1) {
            for (int32_t x = x0; x < x1; ++x) p.insert({y, x});
        });
        return p;
    };
    // At height 30 this makes an inner height of 230, so the hole covers the whole ellipse apart
    // from the clamped columns.
    const Pixels clampsOnly = collect(-100);
    EXPECT_EQ(collect(-2000000000), clampsOnly);
    EXPECT_EQ(collect(2000000000), clampsOnly);
    // The image is 40 wide, so the surviving columns are 1 and width - 1 = 39.
    for (auto [y, x] : clampsOnly) EXPECT_TRUE(x == 1 || x == 39) << y << ", " << x;
    EXPECT_FALSE(clampsOnly.empty());
}

}  // namespace
