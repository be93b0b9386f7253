// projection_test.cpp: column and row profiles into one-row and plotted
// destinations, on every layout, with the size rules and shared memory.
#include "measure/measure_reference.h"
#include "measure/projection.h"
#include "pixel/pixel_layouts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace measuretest;
using mvtest::Image;
using mvtest::makeImage;
using mvtest::randomImage;

using ProjectExport = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t);

// The destination's planes as `reference` expects them: row 0 the profile,
// rows 1 ... 256 (when plotted) 0 but for a 255 at row 256 - value.
std::vector<uint8_t> expectedProfile(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     bool columns, bool plot) {
    // The rectangle's right and bottom are inclusive, hence the + 1: columns 5 to 50 give 46
    // entries.
    const int32_t length = columns ? right - left + 1 : bottom - top + 1;
    // A plotted destination has one profile row and 256 rows below it, one for each possible byte
    // value.
    const int32_t height = plot ? 257 : 1;
    std::vector<uint8_t> out;
    // Planes are averaged separately and appended one after another, the order in which the tests
    // compare them with allPlanes.
    for (int32_t p = 0; p < src->planes; ++p) {
        std::vector<uint8_t> plane(static_cast<size_t>(length) * height, 0);
        for (int32_t i = 0; i < length; ++i) {
            uint64_t sum = 0;
            if (columns)
                for (int32_t y = top; y <= bottom; ++y) sum += static_cast<uint64_t>(pixelOf(src, left + i, y, p));
            else
                for (int32_t x = left; x <= right; ++x) sum += static_cast<uint64_t>(pixelOf(src, x, top + i, p));
            // The mean is cut off, not rounded: 255, 255 and 254 sum to 764, and 764 / 3 gives
            // 254. The divisor is the number of pixels along the summed direction.
            const auto value = static_cast<uint8_t>(sum / static_cast<uint64_t>(columns ? bottom - top + 1 : right - left + 1));
            plane[static_cast<size_t>(i)] = value;
            // Value 255 marks row 1 and value 0 marks row 256, so a mark never lands on the
            // profile in row 0.
            if (plot) plane[static_cast<size_t>((256 - value) * length + i)] = 255;
        }
        out.insert(out.end(), plane.begin(), plane.end());
    }
    return out;
}

// Checks both directions against hand-written bytes, so that the expectation does not rest on
// expectedProfile.
TEST(Projection, LiteralProfiles) {
    // The column means are 10.5, 20.5, 30.5 and 40.5, which must come out as 10, 20, 30 and 40.
    Image src = mvtest::monoImage({{10, 20, 30, 40}, {11, 21, 31, 41}});
    Image dst;
    // Four zeros select the whole image, and the empty destination comes back as a one-row image.
    ASSERT_EQ(MV_ProjectH(src.get(), dst.out(), 0, 0, 0, 0), MV_OK);
    EXPECT_EQ(dst->width, 4);
    EXPECT_EQ(dst->height, 1);
    EXPECT_EQ(mvtest::plane(dst.get(), 0), (std::vector<uint8_t>{10, 20, 30, 40}));

    Image rows = mvtest::monoImage({{0, 0, 0}, {255, 255, 255}});
    // The 257 rows ask for the plot. The fill of 99 shows that the call also clears the plotted
    // bytes that carry no mark.
    Image plotted = makeImage(2, 257, 1, [](int32_t, int32_t, int32_t) { return 99; });
    ASSERT_EQ(MV_ProjectV(rows.get(), plotted.out(), 0, 0, 0, 0), MV_OK);
    std::vector<uint8_t> expected(2 * 257, 0);
    expected[0] = 0;
    expected[1] = 255;
    // Source row 0 has mean 0 and marks the last row; source row 1 has mean 255 and marks row 1.
    expected[256 * 2 + 0] = 255;
    expected[1 * 2 + 1] = 255;
    EXPECT_EQ(mvtest::plane(plotted.get(), 0), expected);
}

TEST(Projection, MatchesTheReferenceOnEveryLayout) {
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom;
    };
    const Case cases[] = {
        {"whole mono image", 41, 9, 1, 0, 0, 40, 8},
        {"colour rectangle", 53, 17, 3, 5, 2, 50, 15},
        {"one pixel", 7, 6, 3, 3, 2, 3, 2},
        {"one long row (lane tail)", 200, 3, 3, 1, 1, 198, 1},
        {"odd width 641", 641, 5, 1, 0, 0, 640, 4},
        {"four planes", 33, 7, 4, 2, 1, 30, 6},
    };
    // The lambda and onEveryLayout share this variable, and onEveryLayout advances it for every
    // layout, so each run gets other pixels.
    uint32_t seed = 5;
    for (const Case& c : cases)
        for (ProjectExport project : {MV_ProjectH, MV_ProjectV})
            for (bool plot : {false, true}) {
                const bool columns = project == MV_ProjectH;
                SCOPED_TRACE(std::string(c.what) + (columns ? ", H" : ", V") + (plot ? ", plotted" : ""));
                onEveryLayout(c.width, c.height, c.planes, seed, [&](const MVImage* content, MVImage* src) {
                    const int32_t length = columns ? c.right - c.left + 1 : c.bottom - c.top + 1;
                    Image dst;
                    // A destination left empty gives the one-row form, while one with 257 rows
                    // gives the plot. Its random bytes would show up in the comparison if the call
                    // left any of them behind.
                    if (plot) dst = randomImage(length, 257, c.planes, seed);
                    // A failed ASSERT leaves only the lambda, so the remaining layouts still run.
                    ASSERT_EQ(project(src, dst.out(), c.left, c.top, c.right, c.bottom), MV_OK);
                    ASSERT_EQ(dst->height, plot ? 257 : 1);
                    // The reference reads the pixels in the library's layout while the export read
                    // the layout under test, so a wrong step in any direction shows as a
                    // difference.
                    EXPECT_EQ(mvtest::allPlanes(dst.get()),
                              expectedProfile(content, c.left, c.top, c.right, c.bottom, columns, plot));
                });
            }
}

TEST(Projection, CodesAndDestinationSizes) {
    Image src = randomImage(20, 10, 3, 8);
    // The listed handles point into this object, so it has to outlive the loops that use them.
    BadHandles bad;
    for (ProjectExport project : {MV_ProjectH, MV_ProjectV}) {
        const bool columns = project == MV_ProjectH;
        SCOPED_TRACE(columns ? "H" : "V");
        for (const BadHandle& handle : bad.list()) {
            SCOPED_TRACE(handle.what);
            Image dst;
            EXPECT_EQ(project(handle.image, dst.out(), 0, 0, 0, 0), handle.code);
        }
        // The rectangle is checked before the destination is allocated.
        Image empty;
        // Column 20 is one past the last column, 19. Afterwards the handle exists but has no
        // pixels.
        EXPECT_EQ(project(src.get(), empty.out(), 0, 0, 20, 9), MV_ERR_PARAMETERS);
        ASSERT_NE(empty.get(), nullptr);
        EXPECT_EQ(empty->data, nullptr);
        const int32_t length = columns ? 20 : 10;
        struct Size {
            const char* what;
            int32_t width, height, planes;
        };
        // With a three-plane source only heights 1 and 257 fit; each entry breaks just one of
        // height, width or plane count.
        const Size sizes[] = {
            {"height 2", length, 2, 3},
            {"height 256", length, 256, 3},
            {"one too wide", length + 1, 1, 3},
            {"mono", length, 1, 1},
        };
        for (const Size& s : sizes) {
            SCOPED_TRACE(s.what);
            Image dst = randomImage(s.width, s.height, s.planes, 3);
            // The snapshot proves that a refused destination keeps its bytes.
            const auto before = mvtest::allPlanes(dst.get());
            EXPECT_EQ(project(src.get(), dst.out(), 0, 0, 0, 0), MV_ERR_DIMENSIONS);
            EXPECT_EQ(mvtest::allPlanes(dst.get()), before);
        }
    }
}

// With 257 rows the source has the right size to be its own plotted destination.
TEST(Projection, DestinationSharingTheSourceGetsTheSourceProfile) {
    // A 257-row colour image projected into itself, and into a sub-image of itself.
    for (bool sub : {false, true}) {
        SCOPED_TRACE(sub ? "sub-image" : "itself");
        Image src = randomImage(24, 257, 3, 21);
        Image original;
        // The call overwrites source pixels, so the expected profile has to come from a copy taken
        // beforehand.
        ASSERT_EQ(MV_CreateCopyImage(src.get(), original.out()), MV_OK);
        Image view;
        MVImage* dst = src.get();
        if (sub) {
            // The view is columns 4 to 13 of row 0, ten pixels wide like the projected columns 7
            // to 16. Columns 7 to 13 of that row are therefore both read and written.
            ASSERT_EQ(MV_CreateMapImage(src.get(), view.out(), 4, 0, 13, 0), MV_OK);
            dst = view.get();
        }
        // A local handle lets one call take either the source itself or the view as destination.
        MVImage** dest = &dst;
        ASSERT_EQ(MV_ProjectH(src.get(), dest, sub ? 7 : 0, 0, sub ? 16 : 0, sub ? 256 : 0), MV_OK);
        const auto expected = sub ? expectedProfile(original.get(), 7, 0, 16, 256, true, false)
                                  : expectedProfile(original.get(), 0, 0, 23, 256, true, true);
        EXPECT_EQ(mvtest::allPlanes(dst), expected);
    }
}

TEST(Projection, SumsOfLongColumnsAndRowsDoNotWrap) {
    // 16843010 pixels of 255 sum past 2^32; a zero step makes the long line
    // out of one byte.
    uint8_t pixel = 255;
    // This is the smallest count whose sum passes 32 bits: 16843010 * 255 = 4294967550, which
    // would wrap to 254 and give a mean of 0 instead of 255.
    const int32_t n = 16843010;
    for (ProjectExport project : {MV_ProjectH, MV_ProjectV}) {
        const bool columns = project == MV_ProjectH;
        SCOPED_TRACE(columns ? "column" : "row");
        Image src;
        ASSERT_EQ(MV_CreateEmptyImage(src.out()), MV_OK);
        // The step along the long line is 0 and the step across it is 1, so every pixel reads the
        // same byte. That byte is declared outside the loop and outlives the images pointing at
        // it.
        ASSERT_EQ(MV_SetImageProperties(src.get(), &pixel, 1, columns ? 1 : n, columns ? n : 1, 1, columns ? 1 : 0,
                                        columns ? 0 : 1, 1, 0),
                  MV_OK);
        Image dst;
        ASSERT_EQ(project(src.get(), dst.out(), 0, 0, 0, 0), MV_OK);
        EXPECT_EQ(mvtest::plane(dst.get(), 0), std::vector<uint8_t>{255});
    }
}

TEST(Projection, RoutinesServeWorkingImages) {
    // Code segmentation projects unregistered window images by columns.
    mv::WorkingImage window;
    ASSERT_EQ(window.allocate(5, 3, 1), MV_OK);
    const uint8_t rows[3][5] = {{0, 10, 20, 30, 255}, {3, 10, 21, 30, 255}, {5, 10, 22, 33, 254}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) window->data[y * window->yInc + x] = rows[y][x];
    uint8_t columns[4] = {};
    // Output index 0 belongs to the left column of the rectangle, so the buffer needs right - left
    // + 1 bytes, here 4. The third column gives (30 + 30 + 33) / 3 = 31.
    mv::projectColumns(window.get(), 1, 0, 4, 2, columns);
    EXPECT_EQ(std::vector<uint8_t>(columns, columns + 4), (std::vector<uint8_t>{10, 21, 31, 254}));
    uint8_t lines[2] = {};
    // Rows 1 and 2 sum to 319 and 324, so the cut-off means are 63 and 64.
    mv::projectRows(window.get(), 0, 1, 4, 2, lines);
    EXPECT_EQ(std::vector<uint8_t>(lines, lines + 2), (std::vector<uint8_t>{(3 + 10 + 21 + 30 + 255) / 5,
                                                                            (5 + 10 + 22 + 33 + 254) / 5}));
}

}  // namespace
