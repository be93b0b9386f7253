// sobel_test.cpp: the Sobel magnitude row routine and MV_SobelFilter: values,
// the 8-bit wrap, frame and untouched outside, layouts, shared memory, codes.
#include "filter/filter_support.h"
#include "filter/sobel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

// (|Gx| + |Gy|) / 4 at (x, y), written from the definition.
int sobelAt(const Planes& s, int32_t x, int32_t y, int32_t p) {
    // Reads a neighbour relative to (x, y), so the caller must keep the pixel at least one away
    // from the image's edge.
    auto v = [&](int32_t dx, int32_t dy) { return s.at(x + dx, y + dy, p); };
    // Left minus right, with the middle line counted twice. The sign does not matter, as only
    // absolute values are used.
    const int gx = (v(-1, -1) + 2 * v(-1, 0) + v(-1, 1)) - (v(1, -1) + 2 * v(1, 0) + v(1, 1));
    const int gy = (v(-1, -1) + 2 * v(0, -1) + v(1, -1)) - (v(-1, 1) + 2 * v(0, 1) + v(1, 1));
    // The result can exceed a byte, so it is returned as int and each caller decides whether to
    // cut it.
    return (std::abs(gx) + std::abs(gy)) / 4;
}

// MV_SobelFilter's result over the rectangle on top of the destination's content.
void sobelReference(const Planes& s, Planes& d, int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t p = 0; p < d.planes; ++p)
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x) {
                // All four edges are inclusive. Testing the frame first also keeps sobelAt from
                // reading outside the image when the rectangle covers all of it.
                const bool frame = x == l || x == r || y == t || y == b;
                // The value wraps instead of saturating: 382 is stored as 382 - 256 = 126.
                d.at(x, y, p) = frame ? 0 : static_cast<uint8_t>(sobelAt(s, x, y, p) & 0xFF);
            }
}

TEST(SobelFilter, MatchesTheDefinitionOnEveryLayout) {
    struct Case {
        const char* what;
        int32_t width, height, left, top, right, bottom;
    };
    // A rectangle only two columns wide is all frame, so it must come out as zeros with the pixels
    // around it untouched.
    const Case cases[] = {
        {"whole image", 41, 7, 0, 0, 0, 0},
        {"inner rectangle, odd offsets", 37, 9, 3, 2, 30, 7},
        {"three columns: one inside column", 5, 5, 1, 0, 3, 4},
        {"two columns: frame only", 6, 4, 2, 0, 3, 3},
        {"wide line beyond one copy chunk", 1300, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t l = c.left, t = c.top, r = c.right, b = c.bottom;
        // Four zeros stand for the whole image; the reference gets the resolved corners while the
        // filter is called with the zeros.
        if (l == 0 && t == 0 && r == 0 && b == 0) r = c.width - 1, b = c.height - 1;
        filtertest::checkLayouts(
            c.width, c.height,
            [&](MVImage* s, MVImage** d) { return MV_SobelFilter(s, d, c.left, c.top, c.right, c.bottom); },
            [&](const Planes& s, Planes& d) { sobelReference(s, d, l, t, r, b); });
    }
}

TEST(SobelFilter, StepEdgeCornerAndWrap) {
    // A step from 0 to 255 gives |Gx| = 1020 beside it; a bright top-left
    // corner gives 382, stored as 126.
    Image step = mvtest::makeImage(6, 3, 1, [](int32_t x, int32_t, int32_t) { return x < 3 ? 0 : 255; });
    Image dest;
    ASSERT_EQ(MV_SobelFilter(step.get(), dest.out(), 0, 0, 0, 0), MV_OK);
    // In the middle line, columns 2 and 3 each have the step between their left and right
    // neighbours: 1020 / 4 = 255. Columns 1 and 4 see equal sides and give 0.
    EXPECT_EQ(mvtest::plane(dest.get(), 0),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}));

    Image corner = mvtest::monoImage({{255, 255, 0}, {255, 0, 0}, {0, 0, 0}});
    Image cornerDest;
    ASSERT_EQ(MV_SobelFilter(corner.get(), cornerDest.out(), 0, 0, 0, 0), MV_OK);
    // Index 4 is the centre of the 3 x 3 image. Both gradients are 255 + 2 x 255 = 765, and 1530 /
    // 4 = 382 before the wrap.
    EXPECT_EQ(mvtest::plane(cornerDest.get(), 0)[4], 126);
    uint16_t uncut = 0;
    mv::sobelMagnitudeRow(mv::planeView(corner.get(), 0), 1, 1, 2, &uncut);
    EXPECT_EQ(uncut, 382);
}

TEST(SobelFilter, RowRoutineGivesUncutValuesOnAnyStep) {
    // Plane 1 of a colour image has a pixel step of 3; values above 255 stay whole.
    Image src = mvtest::makeImage(1100, 3, 3, [](int32_t x, int32_t y, int32_t p) {
        return p == 1 ? ((x % 7 < 3 && y < 2) ? 255 : (x * 13) % 256) : 0;
    });
    const Planes s(src.get());
    // One value for each column from 1 to 1098; the outermost columns have no neighbour on one
    // side.
    std::vector<uint16_t> out(1098);
    mv::sobelMagnitudeRow(mv::planeView(src.get(), 1), 1, 1, 1099, out.data());
    bool above255 = false;
    for (int32_t x = 1; x < 1099; ++x) {
        // The output starts at the first requested column, so column x is found at index x - 1.
        ASSERT_EQ(out[static_cast<size_t>(x - 1)], sobelAt(s, x, 1, 1)) << "column " << x;
        above255 |= out[static_cast<size_t>(x - 1)] > 255;
    }
    // Makes sure the content really produced values beyond a byte; otherwise a routine that cut
    // them would pass too.
    EXPECT_TRUE(above255);
}

TEST(SobelFilter, ResultCodesAndOrderOfChecks) {
    Image src = mvtest::randomImage(8, 6, 1, 3), small, empty, colour;
    MV_CreateImage(small.out(), 7, 6, 1);
    MV_CreateImage(colour.out(), 8, 6, 3);
    MV_CreateEmptyImage(empty.out());
    MVImage* none = nullptr;
    MVImage* smallDest = small.get();
    MVImage* colourDest = colour.get();
    // The destination's size is tested before the rectangle.
    EXPECT_EQ(MV_SobelFilter(src.get(), &smallDest, 0, 0, 99, 99), MV_ERR_DIMENSIONS);
    EXPECT_EQ(MV_SobelFilter(src.get(), &colourDest, 0, 0, 0, 0), MV_ERR_DIMENSIONS);
    Image fresh;
    // Column 8 lies just outside an image of 8 columns.
    EXPECT_EQ(MV_SobelFilter(src.get(), fresh.out(), 0, 0, 8, 5), MV_ERR_PARAMETERS);
    EXPECT_EQ(fresh->width, 8) << "allocated before the rectangle test";
    EXPECT_EQ(MV_SobelFilter(nullptr, &none, 0, 0, 0, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_SobelFilter(empty.get(), fresh.out(), 0, 0, 0, 0), MV_ERR_PARAMETERS);
    // A zeroed structure that the library did not create: it gives the internal code as source and
    // as destination, unlike a null or empty source, which is a parameter error.
    MVImage fake{};
    EXPECT_EQ(MV_SobelFilter(&fake, fresh.out(), 0, 0, 0, 0), MV_ERR_INTERNAL);
    MVImage* fakeDest = &fake;
    EXPECT_EQ(MV_SobelFilter(src.get(), &fakeDest, 0, 0, 0, 0), MV_ERR_INTERNAL);
}

}  // namespace
