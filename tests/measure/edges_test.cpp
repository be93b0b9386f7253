// edges_test.cpp: the edge search along a row and the grey level at the
// strongest gradient.
#include "measure/measure_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

using namespace measuretest;
using mvtest::Image;
using mvtest::makeImage;

// Lies outside the range of both outputs, a column of the image and a difference of two grey
// levels, so an untouched output can be told from a result.
constexpr int32_t kUnset = -4444;

struct Edge {
    int32_t rc, position, contrast;
    bool operator==(const Edge&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Edge& e) {
    return os << "{rc " << e.rc << ", position " << e.position << ", contrast " << e.contrast << "}";
}

Edge edgeOf(MVImage* image, int32_t row, int32_t startX, int32_t endX, int32_t minContrast, int32_t separation) {
    Edge e{-1, kUnset, kUnset};
    e.rc = MV_FindEdge(image, row, startX, endX, minContrast, separation, &e.position, &e.contrast);
    return e;
}

// One row of plane 0 holding `profile`; plane 1 and 2 of a colour image and
// the other rows hold 255 - value, so that reading them shows.
Image profileImage(const std::vector<int>& profile, int32_t planes) {
    // The profile is in the middle one of three rows, so a search has to name row 1 to meet it.
    return makeImage(static_cast<int32_t>(profile.size()), 3, planes, [&](int32_t x, int32_t y, int32_t p) {
        const int value = profile[static_cast<size_t>(x)];
        return y == 1 && p == 0 ? value : 255 - value;
    });
}

TEST(FindEdge, ScanClimbAndRefinement) {
    // With offset 2 the differences P[m] - P[m + 2] are 0, -100, -200, -100, 0 for m = 0 ... 4, so
    // the scan has a first stop and a higher peak further on.
    const std::vector<int> ramp = {0, 0, 0, 100, 200, 200, 200};
    // A single jump between columns 3 and 4. With offset 4, each m from 0 to 3 sees the full 200,
    // so the climb has nothing to gain and the coarse middle is 0 + 2 = 2; the refinement has to
    // move it to 3.
    const std::vector<int> step = {0, 0, 0, 0, 200, 200, 200, 200};
    struct Case {
        const char* what;
        std::vector<int> profile;
        // separation counts by its size. INT32_MIN has no positive counterpart in 32 bits, and
        // INT32_MAX added to a column above 0 would overflow, so the cases include both limits.
        int32_t startX, endX, minContrast, separation;
        Edge expected;
    };
    // The position is m plus half the offset and the contrast is P[m] - P[m + offset]. The first
    // case ends at m = 2, so it gives 2 + 1 = 3 and 0 - 200 = -200; scanning the same edge
    // backwards flips the sign. minContrast must be exceeded, so a difference of 200 does not pass
    // a limit of 200.
    const Case cases[] = {
        {"stops at m = 1, climbs to m = 2", ramp, 0, 6, 50, 2, {MV_OK, 3, -200}},
        {"backwards with offset -2: m = 5, climbs to 4", ramp, 6, 0, 50, 2, {MV_OK, 3, 200}},
        {"a negative separation counts as its size", ramp, 0, 6, 50, -2, {MV_OK, 3, -200}},
        {"refinement moves to the steepest step (A = 100)", step, 0, 7, 50, 4, {MV_OK, 3, -200}},
        {"backwards, refinement to the step's bright side", step, 7, 0, 50, 4, {MV_OK, 4, 200}},
        {"no contrast above minContrast: outputs unchanged", ramp, 0, 6, 200, 2, {MV_OK, kUnset, kUnset}},
        {"a separation wider than the scan finds nothing", ramp, 0, 6, 10, 7, {MV_OK, kUnset, kUnset}},
        {"separation INT32_MIN finds nothing", ramp, 6, 0, 10, INT32_MIN, {MV_OK, kUnset, kUnset}},
        {"separation INT32_MAX finds nothing", ramp, 0, 6, 10, INT32_MAX, {MV_OK, kUnset, kUnset}},
        // A negative minContrast accepts the first offset; with separation 0
        // there is no refinement (it would divide by 0).
        {"separation 0 with a negative minContrast", ramp, 4, 6, -1, 0, {MV_OK, 4, 0}},
        {"startX = endX scans backwards", ramp, 3, 3, -1, 0, {MV_OK, 3, 0}},
        {"startX = endX with a separation finds nothing", ramp, 3, 3, 10, 1, {MV_OK, kUnset, kUnset}},
        // Coarse scan from 0: |P0 - P3| = 100 > 90 at m = 0, climb to m = 1
        // (200); position 1 + 1, then A = 133 and the steps are 100 and 100.
        {"odd separation truncates s / 2", ramp, 0, 6, 90, 3, {MV_OK, 2, -200}},
    };
    for (const Case& c : cases)
        for (int32_t planes : {1, 3}) {
            SCOPED_TRACE(std::string(c.what) + (planes == 3 ? ", colour" : ", mono"));
            Image image = profileImage(c.profile, planes);
            EXPECT_EQ(edgeOf(image.get(), 1, c.startX, c.endX, c.minContrast, c.separation), c.expected);
        }
}

TEST(FindEdge, RefusedArgumentsWriteNothing) {
    Image image = profileImage({0, 0, 0, 100, 200, 200, 200}, 1);
    struct Case {
        const char* what;
        int32_t row, startX, endX, minContrast;
    };
    // Row 3 and column 7 are the first ones outside this image of 7 x 3. A minContrast of 0 is
    // refused, although the test above has -1 accepted.
    const Case cases[] = {
        {"minContrast 0", 1, 0, 6, 0},      {"row = height", 3, 0, 6, 50},   {"negative row", -1, 0, 6, 50},
        {"startX = width", 1, 7, 0, 50},    {"negative startX", 1, -1, 6, 50}, {"endX = width", 1, 0, 7, 50},
        {"negative endX", 1, 6, -1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edgeOf(image.get(), c.row, c.startX, c.endX, c.minContrast, 2),
                  (Edge{MV_ERR_PARAMETERS, kUnset, kUnset}));
    }
    BadHandles bad;
    for (const BadHandle& handle : bad.list()) {
        SCOPED_TRACE(handle.what);
        EXPECT_EQ(edgeOf(handle.image, 0, 0, 0, 50, 2), (Edge{handle.code, kUnset, kUnset}));
    }
    int32_t value = kUnset;
    // One address at a time is null and value stands in for the other output, so the single check
    // afterwards covers both calls.
    EXPECT_EQ(MV_FindEdge(image.get(), 1, 0, 6, 50, 2, nullptr, &value), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_FindEdge(image.get(), 1, 0, 6, 50, 2, &value, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(value, kUnset);
}

// ---- Threshold at the strongest gradient ----

struct Threshold {
    int32_t rc, threshold;
    bool operator==(const Threshold&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Threshold& t) {
    return os << "{rc " << t.rc << ", threshold " << t.threshold << "}";
}

Threshold thresholdOf(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Threshold t{-1, kUnset};
    t.rc = MV_FindThreshold(image, left, top, right, bottom, &t.threshold);
    return t;
}

// Raster search of rows top + 1 ... bottom - 2, columns left + 1 ... right - 2.
Threshold referenceThreshold(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // best starts at 0 and must be exceeded, so a pixel without gradient is not taken, and the
    // first pixel in raster order wins a tie.
    int best = 0, value = 0;
    // bottom and right are inclusive here. With top 2 and bottom 5 the searched rows are 3 ... 3;
    // with bottom 4 there is none, which is why three rows or columns are too few.
    for (int32_t y = top + 1; y <= bottom - 2; ++y)
        for (int32_t x = left + 1; x <= right - 2; ++x)
            if (sobelByte(image, x, y) > best) {
                // The magnitude is compared as a byte, after wrapping, so a very strong edge can
                // lose to a weaker one.
                best = sobelByte(image, x, y);
                value = pixelOf(image, x, y);
            }
    // Finding no gradient is a refusal that still writes: 128 comes with the error code. The
    // failed checks in the last test leave the output alone instead.
    return best > 0 ? Threshold{MV_OK, value} : Threshold{MV_ERR_PARAMETERS, 128};
}

TEST(FindThreshold, LiteralCases) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        int (*pixel)(int32_t x, int32_t y, int32_t p);
        int32_t left, top, right, bottom;
        Threshold expected;
    };
    // An all-zero rectangle means the whole image of 10 x 10. In the case for row bottom - 2, row
    // 8 is bright, the gradient reaches row 7 = 9 - 2, and the level found there is the dark 10.
    const Case cases[] = {
        // Columns 4 and 5 both get 150; the first in raster order is (4, 1).
        {"vertical step: the dark side wins", [](int32_t x, int32_t, int32_t) { return x < 5 ? 30 : 180; }, 0, 0,
         0, 0, {MV_OK, 30}},
        {"flat: 128 and refused", [](int32_t, int32_t, int32_t) { return 60; }, 0, 0, 0, 0,
         {MV_ERR_PARAMETERS, 128}},
        // The only gradient lies on row 8 = bottom - 1, which is not searched.
        {"row bottom - 1 is not searched", [](int32_t, int32_t y, int32_t) { return y == 9 ? 200 : 10; }, 0, 0, 9,
         9, {MV_ERR_PARAMETERS, 128}},
        {"column right - 1 is not searched", [](int32_t x, int32_t, int32_t) { return x == 9 ? 200 : 10; }, 0, 0, 9,
         9, {MV_ERR_PARAMETERS, 128}},
        {"row bottom - 2 is searched", [](int32_t, int32_t y, int32_t) { return y == 8 ? 200 : 10; }, 0, 0, 9, 9,
         {MV_OK, 10}},
        {"three rows: 128 and refused", [](int32_t x, int32_t, int32_t) { return x * 20; }, 0, 2, 9, 4,
         {MV_ERR_PARAMETERS, 128}},
        {"three columns: 128 and refused", [](int32_t, int32_t y, int32_t) { return y * 20; }, 2, 0, 4, 9,
         {MV_ERR_PARAMETERS, 128}},
        {"four rows and columns: one pixel searched", [](int32_t x, int32_t, int32_t) { return x < 4 ? 0 : 100; }, 2,
         2, 5, 5, {MV_OK, 0}},
        // Only plane 1 has an edge; plane 0 is flat.
        {"colour uses plane 0's gradient", [](int32_t x, int32_t, int32_t p) { return p == 1 && x > 4 ? 200 : 50; },
         0, 0, 0, 0, {MV_ERR_PARAMETERS, 128}},
        // 200 at the top left, top and left of (5, 5) gives it 300, stored as
        // 44; the first largest byte is 238 at (4, 4), not 77 at (5, 5).
        {"a magnitude of 300 counts as 44",
         [](int32_t x, int32_t y, int32_t) {
             // 77 occurs at this pixel alone, so a search that took it for its unwrapped magnitude
             // of 300 would be recognised by the result.
             if (x == 5 && y == 5) return 77;
             return (x == 4 && y == 4) || (x == 5 && y == 4) || (x == 4 && y == 5) ? 200 : 0;
         },
         0, 0, 0, 0, {MV_OK, 200}},
    };
    for (const Case& c : cases)
        for (int32_t planes : {1, 3}) {
            SCOPED_TRACE(std::string(c.what) + (planes == 3 ? ", colour" : ", mono"));
            // Pixel functions that ignore p give three equal planes, so the colour run expects the
            // mono result. The case with an edge in plane 1 also fits mono, where just the flat
            // plane 0 exists.
            Image image = makeImage(10, 10, planes, c.pixel);
            EXPECT_EQ(thresholdOf(image.get(), c.left, c.top, c.right, c.bottom), c.expected);
            // The reference knows no shorthand for the whole image, so a zero right or bottom
            // becomes the last index, 9, first.
            const int32_t right = c.right == 0 ? 9 : c.right, bottom = c.bottom == 0 ? 9 : c.bottom;
            // The reference is held to the same literals here, because the random images in the
            // next test are judged by it alone.
            EXPECT_EQ(referenceThreshold(image.get(), c.left, c.top, right, bottom), c.expected);
        }
}

TEST(FindThreshold, MatchesTheRasterSearchOnEveryLayout) {
    uint32_t seed = 40;
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom;
    };
    // The rectangle at the far corner ends on the last column and row, 36 and 20, so the pixels
    // searched are columns 21 ... 34 and rows 10 ... 18.
    const Case cases[] = {
        {"whole mono image", 37, 21, 1, 0, 0, 36, 20},
        {"colour rectangle at the far corner", 37, 21, 3, 20, 9, 36, 20},
        {"wide line of 641", 641, 6, 1, 0, 0, 640, 5},
        {"colour over several bands of rows", 30, 41, 3, 1, 2, 28, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onEveryLayout(c.width, c.height, c.planes, seed, [&](const MVImage* content, MVImage* image) {
            // The call works on the image in the layout under test, while the reference reads the
            // same rectangle from content.
            EXPECT_EQ(thresholdOf(image, c.left, c.top, c.right, c.bottom),
                      referenceThreshold(content, c.left, c.top, c.right, c.bottom));
        });
    }
}

TEST(FindThreshold, FailedChecksLeaveTheThresholdUnchanged) {
    BadHandles bad;
    for (const BadHandle& handle : bad.list()) {
        SCOPED_TRACE(handle.what);
        EXPECT_EQ(thresholdOf(handle.image, 0, 0, 0, 0), (Threshold{handle.code, kUnset}));
    }
    Image image = mvtest::randomImage(10, 10, 1, 2);
    // right = 10 is one past the last column. The rectangle has to be refused before a search
    // starts, since a search without a result would write 128.
    EXPECT_EQ(thresholdOf(image.get(), 0, 0, 10, 9), (Threshold{MV_ERR_PARAMETERS, kUnset}));
    EXPECT_EQ(MV_FindThreshold(image.get(), 0, 0, 0, 0, nullptr), MV_ERR_PARAMETERS);
}

}  // namespace
