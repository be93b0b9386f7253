// smoothing_test.cpp: the blur against its rule (byte intermediate, dropped
// border taps), the block means against their windows, local contrast, codes.
#include "filter/filter_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

// One pass of the 1-2-4-2-1 rule over n values; taps outside are dropped.
std::vector<int> blurValues(const std::vector<int>& v) {
    // The weights add up to 10 away from the ends. At the first of five or more values only 4, 2
    // and 1 remain, and the divisor is 7.
    const int taps[5] = {1, 2, 4, 2, 1};
    const int n = static_cast<int>(v.size());
    std::vector<int> out(v.size());
    for (int i = 0; i < n; ++i) {
        int sum = 0, weight = 0;
        for (int k = -2; k <= 2; ++k)
            if (i + k >= 0 && i + k < n) sum += taps[k + 2] * v[i + k], weight += taps[k + 2];
        // Dividing by the weights actually used keeps a flat line flat up to its ends. The
        // fraction is cut, not rounded, and a single value comes back unchanged as 4v / 4.
        out[i] = sum / weight;
    }
    return out;
}

// Lines are blurred first and columns second, each plane on its own. The order matters because the
// fraction is cut after each pass.
void gaussianReference(const Planes& s, Planes& d) {
    for (int32_t p = 0; p < s.planes; ++p) {
        // The intermediate holds bytes for one plane, so the column pass reads values already cut
        // to whole numbers and never the source.
        Planes t(s.width, s.height, 1, 0);
        for (int32_t y = 0; y < s.height; ++y) {
            std::vector<int> line;
            for (int32_t x = 0; x < s.width; ++x) line.push_back(s.at(x, y, p));
            const auto out = blurValues(line);
            for (int32_t x = 0; x < s.width; ++x) t.at(x, y) = static_cast<uint8_t>(out[x]);
        }
        for (int32_t x = 0; x < s.width; ++x) {
            std::vector<int> column;
            for (int32_t y = 0; y < s.height; ++y) column.push_back(t.at(x, y));
            const auto out = blurValues(column);
            for (int32_t y = 0; y < s.height; ++y) d.at(x, y, p) = static_cast<uint8_t>(out[y]);
        }
    }
}

// Widths and heights below 5 drop taps on both sides of some pixels, and a size of 1 makes that
// direction's pass change nothing.
TEST(GaussianFilter, MatchesTheRuleOnEveryLayoutAndSize) {
    for (auto [w, h] : {std::pair{13, 9}, std::pair{4, 4}, std::pair{3, 2}, std::pair{1, 1}, std::pair{1, 6},
                        std::pair{7, 1}, std::pair{600, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        filtertest::checkLayouts(w, h, [](MVImage* s, MVImage** d) { return MV_GaussianFilter(s, d); },
                                 gaussianReference);
    }
}

TEST(GaussianFilter, FlatAreasAndASinglePeak) {
    Image flat = mvtest::makeImage(9, 7, 3, [](int32_t, int32_t, int32_t) { return 100; }), flatOut;
    ASSERT_EQ(MV_GaussianFilter(flat.get(), flatOut.out()), MV_OK);
    // Exact equality holds at the borders too: a corner gives 700 / 7 across and again down, just
    // as the inside gives 1000 / 10.
    EXPECT_EQ(mvtest::allPlanes(flatOut.get()), std::vector<uint8_t>(9 * 7 * 3, 100));

    // 255 becomes 102 across, then 40 down; its four neighbours 20.
    Image peak = mvtest::makeImage(9, 9, 1, [](int32_t x, int32_t y, int32_t) { return x == 4 && y == 4 ? 255 : 0; });
    Image out;
    ASSERT_EQ(MV_GaussianFilter(peak.get(), out.out()), MV_OK);
    const Planes o(out.get());
    EXPECT_EQ(o.at(4, 4), 40);
    EXPECT_EQ(o.at(3, 4), 20);
    EXPECT_EQ(o.at(4, 5), 20);
    // The diagonal neighbour gets 2 x 255 / 10 = 51 from the line pass, then 2 x 51 / 10 = 10 from
    // the column pass.
    EXPECT_EQ(o.at(3, 3), 10);

    Image small;
    MV_CreateImage(small.out(), 9, 8, 1);
    MVImage* s = small.get();
    // Only the height differs, 8 lines against 9, and that alone must be refused.
    EXPECT_EQ(MV_GaussianFilter(peak.get(), &s), MV_ERR_DIMENSIONS);
}

// The block means from their windows, pixel by pixel.
Planes meansReference(const Planes& s, int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys,
                      int32_t xst, int32_t yst) {
    // Only whole steps count: 29 columns at step 3 give 9 means, and a step wider than the
    // rectangle gives width 0. The steps must not be 0.
    Planes out((r - l + 1) / xst, (b - t + 1) / yst, s.planes, 0);
    for (int32_t p = 0; p < s.planes; ++p)
        for (int32_t k = 0; k < out.height; ++k)
            for (int32_t j = 0; j < out.width; ++j) {
                // Each window starts half its size before its grid point. Size 5 at column 0 would
                // span -2 to 2 and is clipped to 0 to 2, so border means rest on fewer pixels.
                const int32_t cx = l + j * xst - xs / 2, cy = t + k * yst - ys / 2;
                int64_t sum = 0, n = 0;
                // The limits b and r are exclusive here although the output size counts them, so
                // the rectangle's last line and column never enter a mean.
                for (int32_t y = std::max(t, cy); y < std::min(cy + ys, b); ++y)
                    for (int32_t x = std::max(l, cx); x < std::min(cx + xs, r); ++x) sum += s.at(x, y, p) / 4, ++n;
                // Multiplying before dividing keeps part of the fraction: quarters 25 and 26 give
                // 4 x 51 / 2 = 102, where dividing first would give 100. A window without pixels
                // gives 128.
                out.at(j, k, p) = static_cast<uint8_t>(n == 0 ? 128 : 4 * sum / n);
            }
    return out;
}

TEST(SmoothedImage, WindowMeansOfQuarterValues) {
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom, xSize, ySize, xStep, yStep;
    };
    // A negative or zero window size leaves no pixel to sum, so each mean must be 128. The huge
    // window reaches past the rectangle from every grid point, so all means of a plane are equal.
    const Case cases[] = {
        {"whole image, window 5, step 10: first window clipped", 100, 100, 1, 0, 0, 0, 0, 5, 5, 10, 10},
        {"overlapping windows in a rectangle, colour", 40, 30, 3, 3, 2, 37, 26, 16, 12, 8, 6},
        {"even window sizes, step 1", 12, 9, 1, 1, 1, 10, 8, 4, 2, 1, 1},
        {"negative window: every window empty", 20, 10, 1, 0, 0, 0, 0, -4, 6, 5, 5},
        {"window 0 lines", 20, 10, 1, 0, 0, 0, 0, 4, 0, 5, 5},
        {"step wider than the rectangle: width 0", 20, 10, 1, 0, 0, 0, 0, 4, 4, 21, 2},
        {"huge window", 20, 10, 3, 0, 0, 0, 0, 2147483647, 2147483647, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = mvtest::randomImage(c.width, c.height, c.planes, 5);
        Image dest;
        ASSERT_EQ(MV_SmoothedImage(src.get(), dest.out(), c.left, c.top, c.right, c.bottom, c.xSize, c.ySize,
                                   c.xStep, c.yStep),
                  MV_OK);
        // The reference needs real corners, so a right edge of 0 is replaced by the image's last
        // column and line; the filter itself is given the zeros.
        int32_t r = c.right, b = c.bottom;
        if (r == 0) r = c.width - 1, b = c.height - 1;
        const Planes expected =
            meansReference(Planes(src.get()), c.left, c.top, r, b, c.xSize, c.ySize, c.xStep, c.yStep);
        // The sizes are asserted first, since the byte comparison says little if the shapes
        // differ.
        ASSERT_EQ(dest->width, expected.width);
        ASSERT_EQ(dest->height, expected.height);
        ASSERT_EQ(dest->planes, c.planes);
        EXPECT_EQ(mvtest::allPlanes(dest.get()), expected.v);
    }
    Image v101 = mvtest::makeImage(16, 16, 1, [](int32_t, int32_t, int32_t) { return 101; }), means;
    ASSERT_EQ(MV_SmoothedImage(v101.get(), means.out(), 0, 0, 0, 0, 4, 4, 4, 4), MV_OK);
    // 101 falls to quarter value 25 and comes back as 100, so the result stays on multiples of 4
    // for flat input. 16 pixels at step 4 give the 4 x 4 means.
    EXPECT_EQ(mvtest::plane(means.get(), 0), std::vector<uint8_t>(16, 100));
}

TEST(SmoothedImage, DestinationVariableAndCodes) {
    Image src = mvtest::randomImage(20, 10, 1, 9);
    // A variable that held an image gets the result; the old image stays
    // registered, allocated to the source's size and unwritten.
    Image old;
    MV_CreateEmptyImage(old.out());
    MVImage* variable = old.get();
    ASSERT_EQ(MV_SmoothedImage(src.get(), &variable, 0, 0, 0, 0, 4, 4, 5, 5), MV_OK);
    Image result(variable);
    // The variable must now point to a different image, which is why the test holds old and result
    // separately.
    EXPECT_NE(variable, old.get());
    EXPECT_EQ(MV_IsMVImage(old.get()), 1);
    EXPECT_EQ(old->width, 20);
    // 20 columns at step 5 give 4 means, while the image first passed in was given the source's
    // width of 20.
    EXPECT_EQ(result->width, 4);

    struct Case {
        const char* what;
        int32_t destWidth, destPlanes, left, right, xStep, yStep, code;
    };
    // Each row keeps the other arguments valid, except the fourth, where the right edge and the
    // destination width are both wrong so that the code reveals the order of the tests.
    const Case cases[] = {
        {"single column", 20, 1, 5, 5, 1, 1, MV_ERR_PARAMETERS},
        {"step 0", 20, 1, 0, 0, 0, 1, MV_ERR_PARAMETERS},
        {"negative line step", 20, 1, 0, 0, 1, -1, MV_ERR_PARAMETERS},
        {"rectangle tested before the destination's size", 19, 1, 0, 20, 1, 1, MV_ERR_PARAMETERS},
        {"destination of another width", 19, 1, 0, 0, 1, 1, MV_ERR_DIMENSIONS},
        {"destination of two planes", 20, 2, 0, 0, 1, 1, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        Image dest;
        MV_CreateImage(dest.out(), c.destWidth, 10, c.destPlanes);
        MVImage* d = dest.get();
        EXPECT_EQ(MV_SmoothedImage(src.get(), &d, c.left, 0, c.right, 0, 3, 3, c.xStep, c.yStep), c.code) << c.what;
        // A failed call must leave the caller's variable on the image it held.
        EXPECT_EQ(d, dest.get()) << c.what;
    }
}

TEST(LocalContrast, SubtractsTheEnlargedMeans) {
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom, xSize, ySize, xStep, yStep;
    };
    const Case cases[] = {
        {"whole image, mono", 40, 24, 1, 0, 0, 0, 0, 8, 8, 4, 4},
        {"rectangle, colour, unequal steps", 33, 21, 3, 2, 3, 30, 19, 6, 4, 3, 2},
        {"steps not dividing the rectangle", 30, 20, 1, 1, 1, 28, 18, 5, 5, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = mvtest::randomImage(c.width, c.height, c.planes, 12);
        Image dest = mvtest::randomImage(c.width, c.height, c.planes, 13);
        // Starting from the destination's content makes the comparison cover the pixels outside
        // the written area, which must survive.
        Planes expected(dest.get());
        int32_t r = c.right, b = c.bottom;
        if (r == 0) r = c.width - 1, b = c.height - 1;
        const Planes s(src.get());
        const Planes means = meansReference(s, c.left, c.top, r, b, c.xSize, c.ySize, c.xStep, c.yStep);
        // The enlargement: bilinear in eighths, last column and line replicated.
        auto expandedAt = [&](int32_t x, int32_t y, int32_t p) {
            // The mean to the upper left of the pixel; x and y count from the rectangle's corner,
            // not the image's.
            const int32_t sx = x / c.xStep, sy = y / c.yStep;
            // The distance past that mean in eighths, cut down: at step 3, x = 5 gives sx = 1 and
            // ox = 40 / 3 - 8 = 5.
            const int ox = 8 * x / c.xStep - 8 * sx, oy = 8 * y / c.yStep - 8 * sy;
            // In the last column or line of means there is no further neighbour, so the mean is
            // used as it is, without blending in the other direction either.
            if (sx >= means.width - 1 || sy >= means.height - 1) return means.at(sx, sy, p);
            // The weights in each direction add up to 8, so the four products carry a total weight
            // of 64, which the shift by 6 removes.
            return ((means.at(sx + 1, sy + 1, p) * ox + means.at(sx, sy + 1, p) * (8 - ox)) * oy +
                    (means.at(sx + 1, sy, p) * ox + means.at(sx, sy, p) * (8 - ox)) * (8 - oy)) >> 6;
        };
        // An exclusive end, bounded by both the rectangle and the area the means cover. From
        // column 2 to 30 at step 3, 9 means give min(30, 28) = 28, so columns 28 to 30 keep their
        // content.
        const int32_t lastX = std::min(r, c.left + means.width * c.xStep - 1);
        const int32_t lastY = std::min(b, c.top + means.height * c.yStep - 1);
        for (int32_t p = 0; p < c.planes; ++p)
            for (int32_t y = c.top; y < lastY; ++y)
                for (int32_t x = c.left; x < lastX; ++x)
                    expected.at(x, y, p) = static_cast<uint8_t>(
                        std::clamp(s.at(x, y, p) - expandedAt(x - c.left, y - c.top, p) + 128, 0, 255));
        MVImage* d = dest.get();
        ASSERT_EQ(MV_LocalContrast(src.get(), &d, c.left, c.top, c.right, c.bottom, c.xSize, c.ySize, c.xStep,
                                   c.yStep),
                  MV_OK);
        EXPECT_EQ(mvtest::allPlanes(dest.get()), expected.v);
        // Wrapped layouts take the general path to the same bytes.
        const auto& all = pixeltest::layouts();
        pixeltest::LaidOut ws = pixeltest::layOut(all[4], c.width, c.height, c.planes, src.get());
        // The same seed as dest, so the content outside the written area agrees with expected once
        // more.
        Image before = mvtest::randomImage(c.width, c.height, c.planes, 13);
        pixeltest::LaidOut wd = pixeltest::layOut(all[3], c.width, c.height, c.planes, before.get());
        MVImage* wrapped = wd.image;
        ASSERT_EQ(MV_LocalContrast(ws.image, &wrapped, c.left, c.top, c.right, c.bottom, c.xSize, c.ySize, c.xStep,
                                   c.yStep),
                  MV_OK);
        EXPECT_EQ(mvtest::allPlanes(wd.image), expected.v) << all[4].what << " into " << all[3].what;
        pixeltest::expectGuardKept(wd);
        // In place gives the same bytes.
        MVImage* self = src.get();
        // This call overwrites src, so it has to come after the comparisons that still read the
        // source.
        ASSERT_EQ(MV_LocalContrast(src.get(), &self, c.left, c.top, c.right, c.bottom, c.xSize, c.ySize,
                                   c.xStep, c.yStep),
                  MV_OK);
        // Only the written area is compared: outside it the image keeps its source pixels, whereas
        // expected holds those of dest.
        for (int32_t p = 0; p < c.planes; ++p)
            for (int32_t y = c.top; y < lastY; ++y)
                for (int32_t x = c.left; x < lastX; ++x)
                    ASSERT_EQ(Planes(src.get()).at(x, y, p), expected.at(x, y, p)) << "in place " << x << ", " << y;
    }

    // A flat 101 gives 128 + 101 mod 4 where written.
    Image flat = mvtest::makeImage(16, 12, 1, [](int32_t, int32_t, int32_t) { return 101; }), out;
    ASSERT_EQ(MV_LocalContrast(flat.get(), out.out(), 0, 0, 0, 0, 4, 4, 4, 4), MV_OK);
    const Planes o(out.get());
    EXPECT_EQ(o.at(0, 0), 129);
    EXPECT_EQ(o.at(14, 10), 129);

    struct Code {
        const char* what;
        int32_t destWidth, left, right, xStep, code;
    };
    // The first two rows are rejected for conditions the block means also refuse, and the last
    // changes only the destination's width.
    const Code codes[] = {
        {"single column from the block means", 16, 3, 3, 4, MV_ERR_PARAMETERS},
        {"step 0 from the block means", 16, 0, 0, 0, MV_ERR_PARAMETERS},
        {"rectangle outside", 16, 0, 16, 4, MV_ERR_PARAMETERS},
        {"destination of another width", 15, 0, 0, 4, MV_ERR_DIMENSIONS},
    };
    for (const Code& c : codes) {
        Image dest;
        MV_CreateImage(dest.out(), c.destWidth, 12, 1);
        MVImage* d = dest.get();
        EXPECT_EQ(MV_LocalContrast(flat.get(), &d, c.left, 0, c.right, 0, 4, 4, c.xStep, 4), c.code) << c.what;
    }
}

}  // namespace
