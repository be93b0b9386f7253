// stretched_circle_test.cpp: the inscribed-ellipse walk and painting it by
// value or by saturated addition.
#include "geometry/ellipse_walk.h"
#include "geometry/warp_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace mvtest;

// The ellipse's pixels in an image `width` x `height`: on row y, r = y - top -
// RH div 2, q = RH*RH div 4 - r*r, hw = sqrt(q) / (RH / RW), cx = left + RW/2 +
// 0.5, and the pixels trunc(cx - hw) (clamped into the image) <= x < trunc(cx + hw).
std::vector<bool> ellipseMask(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    // One flag per pixel of a single plane, row by row; the painting test below applies the same
    // mask to every plane of an image.
    std::vector<bool> mask(static_cast<size_t>(width) * height, false);
    const int64_t rw = right - left + 1, rh = bottom - top + 1;
    const double cx = left + static_cast<double>(rw) / 2 + 0.5;
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t r = y - top - rh / 2;
        // Never negative: r runs from -(rh/2) to rh - 1 - rh/2, so r*r is at most rh*rh/4 and the
        // square root is defined. An even height starts at q = 0 (height 4: r = -2, q = 4 - 4), so
        // hw = 0 and the first row is normally empty.
        const int64_t q = rh * rh / 4 - r * r;
        const double hw = std::sqrt(static_cast<double>(q)) / (static_cast<double>(rh) / static_cast<double>(rw));
        // Traced for the 5 x 5 rectangle at the origin, cx = 3: row 0 has r = -2, q = 2, hw =
        // 1.41, so x0 = trunc(1.59) = 1 and x1 = trunc(4.41) = 4. Row 2 has q = 6, hw = 2.45 and
        // covers columns 0 to 4.
        int64_t x0 = static_cast<int64_t>(std::trunc(cx - hw));
        // The upper limit matters just for a rectangle one column wide at the image's last column:
        // a row with hw = 0 then has cx = width, and the clamp turns its empty span into one
        // pixel.
        x0 = std::min<int64_t>(std::max<int64_t>(x0, 0), width - 1);
        // Needs no clamp: hw is at most rw/2, so cx + hw is at most left + rw + 0.5 and x1 at most
        // right + 1.
        const auto x1 = static_cast<int64_t>(std::trunc(cx + hw));
        for (int64_t x = x0; x < x1; ++x) mask[static_cast<size_t>(y * width + x)] = true;
    }
    return mask;
}

TEST(InscribedEllipse, FiveByFiveAtTheOrigin) {
    // Larger than the 5 x 5 rectangle on two sides, so that a span running too far right or down
    // shows up as a 9 among the zeros.
    Image image = makeImage(8, 7, 1, [](int32_t, int32_t, int32_t) { return 0; });
    ASSERT_EQ(MV_DrawStretchedCircle(image.get(), 0, 0, 4, 4, 9, 0), MV_OK);
    const std::vector<uint8_t> expected = {
        0, 9, 9, 9, 0, 0, 0, 0,  //
        9, 9, 9, 9, 9, 0, 0, 0,  //
        9, 9, 9, 9, 9, 0, 0, 0,  //
        9, 9, 9, 9, 9, 0, 0, 0,  //
        0, 9, 9, 9, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,  //
    };
    EXPECT_EQ(plane(image.get(), 0), expected);
}

TEST(InscribedEllipse, SpansStayInsideTheRectangle) {
    // x1 never passes right + 1, so the walk reads and writes only the rectangle.
    int32_t rows = 0;
    for (int32_t rw = 1; rw <= 300; rw += 7)
        for (int32_t rh = 1; rh <= 60; ++rh)
            for (int32_t left : {0, 3}) {
                const int32_t right = left + rw - 1, bottom = 5 + rh - 1;
                // A failed ASSERT returns from this lambda only, not from the test, so the loops
                // go on to the next row or rectangle.
                mv::walkInscribedEllipse(left, 5, right, bottom, right + 1, [&](int32_t y, int32_t x0, int32_t x1) {
                    ++rows;
                    ASSERT_GE(y, 5);
                    ASSERT_LE(y, bottom);
                    ASSERT_GE(x0, left);
                    ASSERT_LE(x1, right + 1);
                    // Strict, so the walk must skip rows without pixels instead of reporting them
                    // with x0 equal to x1.
                    ASSERT_LT(x0, x1);
                });
            }
    // The checks above would pass unnoticed if the callback never ran. The loops cover 43 widths,
    // 60 heights and 2 left edges, 5160 rectangles in all, so 2400 rows is a low bar.
    EXPECT_GT(rows, 40 * 60);
}

TEST(DrawStretchedCircle, PaintsExactlyTheEllipseOnEveryLayout) {
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom;
    };
    // By the mask's formula, "one pixel" and "one line" paint nothing: a height of 1 gives q = 0
    // and x0 = x1 (both 5 for the pixel). "one column" paints all rows of its column but the
    // first.
    const Case cases[] = {
        {"whole image", 41, 29, 3, 0, 0, 0, 0},
        {"against the right edge", 50, 30, 1, 31, 4, 49, 29},
        {"wide and flat", 80, 20, 3, 2, 8, 77, 12},
        {"tall and thin", 20, 80, 1, 9, 1, 11, 78},
        {"one pixel", 10, 10, 3, 4, 4, 4, 4},
        {"one line", 30, 5, 1, 3, 2, 26, 2},
        {"one column", 5, 30, 3, 2, 3, 2, 26},
        {"even sides", 64, 48, 1, 10, 10, 41, 33},
    };
    uint32_t seed = 400;
    for (const Case& c : cases)
        for (Layout layout : {Layout::Library, Layout::SubImage, Layout::Gapped, Layout::Planar})
            for (bool add : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", " + layoutName(layout) + (add ? ", add" : ", set"));
                LayoutImage image = layoutImage(layout, c.width, c.height, c.planes, seed++);
                const auto before = allPlanes(image.get());
                ASSERT_EQ(MV_DrawStretchedCircle(image.get(), c.left, c.top, c.right, c.bottom, 77, add), MV_OK);
                // Four zero bounds select the whole image. The call gets them unchanged, while the
                // mask needs the real corners.
                const bool whole = c.right == 0;
                const auto mask = ellipseMask(c.width, c.height, c.left, c.top, whole ? c.width - 1 : c.right,
                                              whole ? c.height - 1 : c.bottom);
                const size_t n = mask.size();
                std::vector<uint8_t> expected = before;
                // The planes follow one another in this vector, n bytes each, so i % n is the
                // pixel within its plane: at 41 x 29, n is 1189 and byte 1200 is pixel 11 of the
                // second plane.
                for (size_t i = 0; i < expected.size(); ++i)
                    if (mask[i % n]) expected[i] = static_cast<uint8_t>(add ? std::min(before[i] + 77, 255) : 77);
                EXPECT_EQ(allPlanes(image.get()), expected);
                if (layout == Layout::Gapped || layout == Layout::Planar) {
                    EXPECT_TRUE(guardsIntact(image.wrapped));
                }
            }
}

TEST(DrawStretchedCircle, SetAndAddModes) {
    struct Case {
        const char* what;
        int32_t start, value, addMode, expected;
    };
    // 5 + INT32_MAX does not fit 32 bits, so adding before clamping needs a wider type. In set
    // mode 300 becomes 300 - 256 = 44; an addMode of 256 has a zero low byte and therefore sets.
    const Case cases[] = {
        {"add saturates at 255", 200, 100, 1, 255},
        {"add a negative value saturates at 0", 30, -50, 1, 0},
        {"add within range", 30, 20, 1, 50},
        {"add the largest integer", 5, INT32_MAX, 1, 255},
        {"add the smallest integer", 250, INT32_MIN, 1, 0},
        {"set keeps the low byte", 30, 300, 0, 44},
        {"set a negative value", 30, -1, 0, 255},
        {"only the low byte of addMode counts", 30, 7, 256, 7},
        {"a low byte that is set adds", 30, 7, 0x101, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = makeImage(5, 5, 3, [&](int32_t, int32_t, int32_t) { return c.start; });
        ASSERT_EQ(MV_DrawStretchedCircle(image.get(), 0, 0, 0, 0, c.value, c.addMode), MV_OK);
        // The centre pixel is in the ellipse, the corner is not.
        for (int32_t p = 0; p < 3; ++p) {
            EXPECT_EQ(pixelOf(image.get(), 2, 2, p), c.expected);
            EXPECT_EQ(pixelOf(image.get(), 0, 0, p), c.start);
        }
    }
}

TEST(DrawStretchedCircle, ResultCodes) {
    Image image = randomImage(20, 10, 1, 29);
    const auto before = allPlanes(image.get());
    struct Case {
        const char* what;
        int32_t left, top, right, bottom;
    };
    // The image is 20 x 10, so 19 and 9 are the last valid bounds and each row breaks one rule by
    // the smallest step.
    const Case bad[] = {{"right at the width", 0, 0, 20, 5},
                        {"bottom at the height", 0, 0, 5, 10},
                        {"negative left", -1, 0, 5, 5},
                        {"negative top", 0, -1, 5, 5},
                        {"right before left", 6, 0, 5, 5},
                        {"bottom before top", 0, 6, 5, 5}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MV_DrawStretchedCircle(image.get(), c.left, c.top, c.right, c.bottom, 1, 0), MV_ERR_PARAMETERS);
    }
    // One comparison after the loop is enough: a write by any of the refused calls would still be
    // there.
    EXPECT_EQ(allPlanes(image.get()), before);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    // A zeroed structure that the library did not create gives a different code from a null
    // pointer or a created image without pixels.
    MVImage stranger{};
    EXPECT_EQ(MV_DrawStretchedCircle(nullptr, 0, 0, 0, 0, 1, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_DrawStretchedCircle(&stranger, 0, 0, 0, 0, 1, 0), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_DrawStretchedCircle(empty.get(), 0, 0, 0, 0, 1, 0), MV_ERR_PARAMETERS);
}

}  // namespace
