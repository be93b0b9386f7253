// ring_contrast_test.cpp: the 10 % - 90 % spread of the Sobel magnitude bytes
// on an elliptical ring.
#include "measure/measure_reference.h"
#include "pixel/pixel_layouts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

using namespace measuretest;
using mvtest::Image;
using mvtest::makeImage;

// The contrast from its definition: the ring without column width - 1, the
// first bin reaching n div 10, then the first later bin reaching 9n div 10.
int32_t referenceContrast(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t thickness) {
    // The mask takes the rectangle literally. Callers must replace the zeros that mean the whole
    // image with real edges first.
    const auto mask = ringMask(image->width, image->height, left, top, right, bottom, thickness);
    Histogram h{};
    // The ring can reach column width - 1, where the Sobel sum would read past the row. Its rows
    // stop at height - 2, so the neighbours above and below exist.
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width - 1; ++x)
            if (mask[static_cast<size_t>(y * image->width + x)]) ++h[static_cast<size_t>(sobelByte(image, x, y))];
    int64_t n = 0;
    for (int32_t c : h) n += c;
    // These values stand when no bin is found. If low is 255, no later bin is left, high stays 128
    // and the contrast is -127.
    int32_t low = 127, high = 128;
    int64_t running = 0;
    int32_t i = 0;
    // The loop ends with i one past the low bin, so high is searched only in later bins. An empty
    // ring has n = 0: bin 0 already reaches 0, bin 1 follows, and the contrast is 1.
    for (; i < 256 && low == 127; ++i) {
        running += h[static_cast<size_t>(i)];
        if (running >= n / 10) low = i;
    }
    for (; i < 256; ++i) {
        running += h[static_cast<size_t>(i)];
        // The product comes before the division: n = 57 gives 513 / 10 = 51, while 57 / 10 * 9
        // would give 45.
        if (running >= 9 * n / 10) {
            high = i;
            break;
        }
    }
    return high - low;
}

int32_t contrastOf(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t thickness,
                   int32_t& rc) {
    // A contrast lies between -127 and 255, so -999 can only mean that the export wrote nothing.
    int32_t contrast = -999;
    rc = MV_AnnularContrast(image, left, top, right, bottom, thickness, &contrast);
    return contrast;
}

// Runs the export and the reference against the same literal values, which also ties down the
// reference used by the layout test.
TEST(AnnularContrast, LiteralCases) {
    struct Case {
        const char* what;
        int (*pixel)(int32_t x, int32_t y);
        int32_t left, top, right, bottom, thickness;
        int32_t expected;
    };
    // The functions capture nothing, so they convert to the plain pointer in Case. Zero for right
    // and bottom selects the whole 24 x 24 image.
    const Case cases[] = {
        {"flat image: low 0, high 1", [](int32_t, int32_t) { return 90; }, 0, 0, 0, 0, 5, 1},
        {"empty ring (rows 0 and 1 only): 1", [](int32_t x, int32_t) { return x * 7; }, 0, 0, 20, 1, 0, 1},
        // Columns 0 0 255 255 ...: every |gx| is 1020, so every byte is 255.
        {"every magnitude 255: low 255, high stays 128", [](int32_t x, int32_t) { return (x / 2) % 2 ? 255 : 0; }, 0,
         0, 0, 0, 6, 128 - 255},
        // Columns 11 and 12 beside the step get 400 / 4; they hold more than a
        // tenth of the ring, so high is 100 and low 0.
        {"a step of 100 gives magnitude 100 beside it",
         [](int32_t x, int32_t) { return x < 12 ? 0 : 100; }, 0, 0, 0, 0, 12, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = makeImage(24, 24, 1, [&](int32_t x, int32_t y, int32_t) { return c.pixel(x, y); });
        int32_t rc = -1;
        EXPECT_EQ(contrastOf(image.get(), c.left, c.top, c.right, c.bottom, c.thickness, rc), c.expected);
        // The code is checked in its own statement because contrastOf must have set rc first.
        EXPECT_EQ(rc, MV_OK);
        // The reference knows no shorthand for the whole image, so a zero edge becomes 23, the
        // last row or column.
        EXPECT_EQ(referenceContrast(image.get(), c.left, c.top, c.right == 0 ? 23 : c.right,
                                    c.bottom == 0 ? 23 : c.bottom, c.thickness),
                  c.expected);
    }
}

TEST(AnnularContrast, MatchesTheDefinitionOnEveryLayout) {
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom, thickness;
    };
    // Several cases sit at limits. Thickness 14 on 28 rows shrinks the hole to nothing, so the
    // full ellipse counts. Thickness 20 on 20 rows gives (20 - 40)^2 / 4 = 100, equal to the outer
    // ellipse, so the ring is empty. INT32_MAX also leaves it empty, and its squared inner height
    // needs more than 64 bits.
    const Case cases[] = {
        {"whole colour image", 45, 33, 3, 0, 0, 44, 32, 6},
        {"against the right edge: column width - 1 left out", 40, 30, 1, 21, 3, 39, 29, 4},
        {"against the bottom edge", 40, 30, 1, 2, 10, 30, 29, 20},
        {"thin ring", 64, 48, 1, 4, 4, 59, 43, 2},
        {"no hole", 30, 30, 3, 1, 1, 28, 28, 14},
        {"huge thickness", 30, 30, 1, 1, 1, 28, 28, INT32_MAX},
    };
    // The seed changes the x * y factor, so each case and layout gets its own pattern.
    uint32_t seed = 900;
    for (const Case& c : cases)
        for (const pixeltest::Layout& layout : pixeltest::layouts()) {
            SCOPED_TRACE(std::string(c.what) + ", " + layout.what);
            // Smooth random content, so that the magnitudes spread over many bins.
            Image content = makeImage(c.width, c.height, c.planes, [&](int32_t x, int32_t y, int32_t p) {
                return (x * x * 3 + y * 11 + p * 40 + static_cast<int32_t>(seed % 97) * x * y) % 256;
            });
            ++seed;
            // The export sees the laid-out copy and the reference the plain content, so both must
            // find the same plane 0 through different steps.
            pixeltest::LaidOut image = pixeltest::layOut(layout, c.width, c.height, c.planes, content.get());
            int32_t rc = -1;
            EXPECT_EQ(contrastOf(image.image, c.left, c.top, c.right, c.bottom, c.thickness, rc),
                      referenceContrast(content.get(), c.left, c.top, c.right, c.bottom, c.thickness));
            EXPECT_EQ(rc, MV_OK);
        }
}

TEST(AnnularContrast, FailuresLeaveTheContrastUnchanged) {
    BadHandles bad;
    for (const BadHandle& handle : bad.list()) {
        SCOPED_TRACE(handle.what);
        int32_t rc = -1;
        // The marker must survive, which shows that the handle was refused before any result was
        // stored.
        EXPECT_EQ(contrastOf(handle.image, 0, 0, 0, 0, 3, rc), -999);
        EXPECT_EQ(rc, handle.code);
    }
    Image image = mvtest::randomImage(20, 20, 1, 4);
    int32_t rc = -1;
    // A rectangle outside the image is refused rather than walked.
    EXPECT_EQ(contrastOf(image.get(), 0, 0, 20, 19, 3, rc), -999);
    // Column 20 lies just outside the 20 pixel width; the next call does the same with a negative
    // top.
    EXPECT_EQ(rc, MV_ERR_PARAMETERS);
    EXPECT_EQ(contrastOf(image.get(), 5, -3, 10, 10, 3, rc), -999);
    EXPECT_EQ(rc, MV_ERR_PARAMETERS);
    // A null result pointer is refused with the same code, even though image and rectangle are
    // valid.
    EXPECT_EQ(MV_AnnularContrast(image.get(), 0, 0, 0, 0, 3, nullptr), MV_ERR_PARAMETERS);
}

}  // namespace
