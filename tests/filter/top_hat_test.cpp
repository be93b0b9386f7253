// top_hat_test.cpp: the top-hat against its squares painted one by one in
// order, levels from the rectangle's tails, colour, shared memory and codes.
#include "filter/filter_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

// In the reference all four edges are inclusive. Both radii count pixels on each side of the
// centre, so a radius r gives a square of 2r + 1.
struct Params {
    int32_t left, top, right, bottom, windowRadius, paintRadius;
};

void topHatReference(const Planes& s, Planes& d, Params q) {
    // The levels come from plane 0 of the rectangle alone, even when all planes are painted.
    int64_t bins[256] = {}, n = 0, sum = 0;
    for (int32_t y = q.top; y <= q.bottom; ++y)
        for (int32_t x = q.left; x <= q.right; ++x) ++bins[s.at(x, y)], ++n, sum += s.at(x, y);
    int lo = -1, hi = -1;
    for (int64_t i = 0, c = 0; i < 256; ++i) {
        c += bins[i];
        // The first level at which the running count reaches 5 % of the pixels, with the share cut
        // to a whole number: 384 pixels need 19. Below 20 pixels the share is 0 and lo is level 0.
        if (lo < 0 && c >= 5 * n / 100) lo = static_cast<int>(i);
        if (hi < 0 && c >= 95 * n / 100) hi = static_cast<int>(i);
    }
    const int mean = static_cast<int>(sum / n), t = (lo + hi) / 2;
    // A mean above the midpoint of the two tails says that most of the area is bright, so dark
    // pixels count as the object; otherwise the roles swap.
    const bool bright = t < mean;
    const int background = bright ? hi : lo, object = bright ? lo : hi;
    // The whole rectangle gets the background first, so places no square reaches still have a
    // defined value.
    for (int32_t p = 0; p < d.planes; ++p)
        for (int32_t y = q.top; y <= q.bottom; ++y)
            for (int32_t x = q.left; x <= q.right; ++x) d.at(x, y, p) = static_cast<uint8_t>(background);
    const int32_t r = q.windowRadius, pr = q.paintRadius;
    // Centres stay r columns away from the left and right edges but run over every line. If the
    // window is wider than the rectangle, no centre remains.
    for (int32_t y = q.top; y <= q.bottom; ++y)
        for (int32_t x = q.left + r; x <= q.right - r; ++x) {
            int64_t count = 0, k = 0;
            for (int32_t v = y - r; v <= y + r; ++v)
                for (int32_t u = x - r; u <= x + r; ++u) {
                    // Windows may leave the rectangle but not the image. Pixels beyond the image
                    // are not counted, so the share below refers to those present.
                    if (u < 0 || v < 0 || u >= s.width || v >= s.height) continue;
                    ++count;
                    // Judged on plane 0 of the source, never on painted output; a pixel equal to t
                    // does not count as object.
                    k += bright ? s.at(u, v) < t : s.at(u, v) > t;
                }
            // More than 80 % must be object: 9 pixels need 8, since 8 x 9 / 10 is cut to 7, and 25
            // need 21. Background squares are painted as well and cover earlier object squares, so
            // the order of centres shapes the result.
            const int level = k > 8 * count / 10 ? object : background;
            // The square clipped to the image (the clip keeps huge radii short).
            for (int64_t v = std::max<int64_t>(0, int64_t{y} - pr); v <= std::min<int64_t>(s.height - 1, int64_t{y} + pr); ++v)
                for (int64_t u = std::max<int64_t>(0, int64_t{x} - pr); u <= std::min<int64_t>(s.width - 1, int64_t{x} + pr); ++u)
                    for (int32_t p = 0; p < d.planes; ++p)
                        d.at(static_cast<int32_t>(u), static_cast<int32_t>(v), p) = static_cast<uint8_t>(level);
        }
}

// Dark blobs of several sizes on a bright, noisy page.
Image page(int32_t width, int32_t height, int32_t planes) {
    return mvtest::makeImage(width, height, planes, [](int32_t x, int32_t y, int32_t p) {
        // The noise adds 0 to 16, so blobs lie in 40 to 56 and the page in 200 to 216, with a wide
        // gap for the threshold.
        const bool blob = (x % 13 < 2 + y % 5 && y % 11 < 6) || (x > 20 && x < 29 && y > 8 && y < 20);
        return (blob ? 40 : 200) + (x * 7 + y * 3 + p * 11) % 17;
    });
}

TEST(TopHatFilter, MatchesTheSquaresPaintedInOrder) {
    struct Case {
        const char* what;
        int32_t width, height, planes;
        Params q;
    };
    // Radius 128 reaches 257 columns by 256 lines, or 65792 pixels, which no longer fits in 16
    // bits. A negative paint radius gives squares with no pixels, so just the background fill
    // remains.
    const Case cases[] = {
        {"whole image, window 2, paint 1", 40, 30, 1, {0, 0, 39, 29, 2, 1}},
        {"rectangle, window 1, paint 3: squares leave the rectangle", 40, 30, 1, {5, 4, 33, 25, 1, 3}},
        {"window 5, paint 5", 40, 30, 1, {0, 0, 39, 29, 5, 5}},
        {"window 9: wide windows counted through prefix sums", 60, 40, 1, {0, 0, 59, 39, 9, 2}},
        {"window 128: window counts beyond 16 bits", 260, 256, 1, {0, 0, 259, 255, 128, 1}},
        {"window 0, paint 0", 30, 20, 1, {2, 2, 27, 17, 0, 0}},
        {"negative paint radius: background only", 30, 20, 1, {2, 2, 27, 17, 1, -2}},
        {"window wider than the rectangle: background only", 30, 20, 1, {2, 2, 12, 17, 6, 2}},
        {"colour: plane 0 judged, every plane painted", 40, 30, 3, {3, 1, 36, 28, 2, 2}},
        {"huge paint radius", 20, 16, 1, {0, 0, 19, 15, 1, 2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = page(c.width, c.height, c.planes);
        Image dest = mvtest::randomImage(c.width, c.height, c.planes, 41);
        // Copied before the call, so that pixels outside the rectangle and its squares are checked
        // for being left alone.
        Planes expected(dest.get());
        topHatReference(Planes(src.get()), expected, c.q);
        MVImage* d = dest.get();
        const Params& q = c.q;
        ASSERT_EQ(MV_TopHatFilter(src.get(), &d, q.left, q.top, q.right, q.bottom, q.windowRadius, q.paintRadius),
                  MV_OK);
        EXPECT_EQ(mvtest::allPlanes(dest.get()), expected.v);
    }
}

TEST(TopHatFilter, ThinLineVanishesAndSharedMemoryReadsTheSource) {
    // A black line 3 pixels wide on white fills far less than 80 % of a
    // window of radius 5: the whole rectangle turns white.
    Image line = mvtest::makeImage(40, 30, 1, [](int32_t x, int32_t, int32_t) { return x >= 18 && x < 21 ? 0 : 255; });
    Image out;
    ASSERT_EQ(MV_TopHatFilter(line.get(), out.out(), 0, 0, 0, 0, 5, 2), MV_OK);
    // At most 33 of the 121 window pixels are black, while more than 96 are needed. The tails are
    // 0 and 255 and the mean is 235, so the background is 255.
    EXPECT_EQ(mvtest::plane(out.get(), 0), std::vector<uint8_t>(40 * 30, 255));

    filtertest::checkLayouts(
        26, 18, [](MVImage* s, MVImage** d) { return MV_TopHatFilter(s, d, 1, 1, 24, 16, 1, 2); },
        [](const Planes& s, Planes& d) { topHatReference(s, d, {1, 1, 24, 16, 1, 2}); });
}

TEST(TopHatFilter, Codes) {
    Image src = page(20, 10, 1);
    struct Case {
        const char* what;
        int32_t destWidth, destPlanes, right, windowRadius, code;
    };
    // Each code follows from one wrong argument, except in the second row, where the right edge of
    // 20 must be reported ahead of the destination's width.
    const Case cases[] = {
        {"negative window radius", 20, 1, 0, -1, MV_ERR_PARAMETERS},
        {"rectangle before the size", 19, 1, 20, 1, MV_ERR_PARAMETERS},
        {"narrower destination", 19, 1, 0, 1, MV_ERR_DIMENSIONS},
        {"colour destination", 20, 3, 0, 1, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        Image dest;
        MV_CreateImage(dest.out(), c.destWidth, 10, c.destPlanes);
        MVImage* d = dest.get();
        EXPECT_EQ(MV_TopHatFilter(src.get(), &d, 0, 0, c.right, 0, c.windowRadius, 1), c.code) << c.what;
    }
}

}  // namespace
