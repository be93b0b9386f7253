// histogram_test.cpp: rectangle and ellipse histograms, their statistics, and
// the combined operation other families threshold with.
#include "measure/histogram.h"
#include "measure/measure_reference.h"
#include "pixel/pixel_layouts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace measuretest;
using mvtest::Image;
using mvtest::makeImage;
using mvtest::randomImage;

// Right and bottom belong to the region: {4, 3, 4, 3} is one pixel, and right may be at most width
// - 1. The all-zero rectangle stands for the whole image, so it cannot ask for pixel (0, 0) alone.
struct Rect {
    int32_t left, top, right, bottom;
};

// Resolves the all-zero shorthand for the reference code, which needs real edges; a 37 x 23 image
// gives {0, 0, 36, 22}. The exports are handed the unresolved rectangle, so their own reading of
// the shorthand is tested too.
Rect wholeOr(const Rect& r, const MVImage* image) {
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)
        return {0, 0, image->width - 1, image->height - 1};
    return r;
}

TEST(HistogramROI, CountsPlaneZeroOnEveryLayout) {
    struct Case {
        const char* what;
        int32_t width, height, planes;
        Rect rect;
    };
    const Case cases[] = {
        {"whole mono image", 37, 23, 1, {0, 0, 0, 0}},
        {"whole colour image", 37, 23, 3, {0, 0, 0, 0}},
        {"one pixel", 9, 7, 3, {4, 3, 4, 3}},
        {"one column", 9, 30, 1, {8, 0, 8, 29}},
        {"odd width, many pixels (four lanes)", 641, 12, 1, {0, 1, 640, 11}},
        {"colour, many pixels (four lanes)", 641, 12, 3, {3, 0, 639, 10}},
        {"inner rectangle", 50, 40, 3, {7, 5, 44, 38}},
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same pixels come twice: the reference reads content, the export measures image.
        // Keeping them apart means a stride mistake in the export cannot shift the expected counts
        // as well. An ASSERT inside this lambda leaves only the lambda, so the remaining cases
        // still run.
        onEveryLayout(c.width, c.height, c.planes, seed, [&](const MVImage* content, MVImage* image) {
            Histogram h = untouchedHistogram();
            ASSERT_EQ(MV_HistogramROI(image, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, h.data()),
                      MV_OK);
            const Rect r = wholeOr(c.rect, image);
            EXPECT_EQ(h, referenceHistogram(content, r.left, r.top, r.right, r.bottom));
        });
    }
}

// Each failing call gets a freshly marked histogram and must leave it equal to another fresh one,
// so the argument checks have to come before the first write to the output.
TEST(HistogramROI, FailuresLeaveTheHistogramUntouched) {
    BadHandles bad;
    Image image = randomImage(10, 8, 1, 3);
    for (const BadHandle& handle : bad.list()) {
        SCOPED_TRACE(handle.what);
        for (auto histogram : {MV_HistogramROI, MV_HistogramEllipse}) {
            Histogram h = untouchedHistogram();
            EXPECT_EQ(histogram(handle.image, 0, 0, 0, 0, h.data()), handle.code);
            EXPECT_EQ(h, untouchedHistogram());
        }
        Histogram h = untouchedHistogram();
        EXPECT_EQ(MV_HistogramAnnulus(handle.image, 0, 0, 0, 0, 2, h.data()), handle.code);
        EXPECT_EQ(h, untouchedHistogram());
    }
    struct Case {
        const char* what;
        Rect rect;
    };
    // The image is 10 x 8, so the last valid corner is (9, 7). Each rectangle breaks one rule by a
    // single step: right 10 is one past the edge, and right 4 with left 5 is one short of a
    // one-pixel region.
    const Case cases[] = {
        {"right at the width", {0, 0, 10, 7}},
        {"bottom at the height", {0, 0, 9, 8}},
        {"negative left", {-1, 0, 5, 5}},
        {"negative top", {0, -1, 5, 5}},
        {"right before left", {5, 0, 4, 5}},
        {"bottom before top", {0, 5, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto histogram : {MV_HistogramROI, MV_HistogramEllipse}) {
            Histogram h = untouchedHistogram();
            EXPECT_EQ(histogram(image.get(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, h.data()),
                      MV_ERR_PARAMETERS);
            EXPECT_EQ(h, untouchedHistogram());
        }
        Histogram h = untouchedHistogram();
        EXPECT_EQ(MV_HistogramAnnulus(image.get(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 1, h.data()),
                  MV_ERR_PARAMETERS);
        EXPECT_EQ(h, untouchedHistogram());
    }
    // The all-zero rectangle is valid for this image, so the null output is the only cause for the
    // error code.
    EXPECT_EQ(MV_HistogramROI(image.get(), 0, 0, 0, 0, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_HistogramEllipse(image.get(), 0, 0, 0, 0, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_HistogramAnnulus(image.get(), 0, 0, 0, 0, 1, nullptr), MV_ERR_PARAMETERS);
}

TEST(HistogramEllipse, FiveByFiveAtTheOrigin) {
    // Rows of 3, 5, 5, 5 and 3 pixels: x0 = 1, 0, 0, 0, 1 and x1 = 4, 5, 5, 5, 4.
    Image image = makeImage(8, 6, 1, [](int32_t x, int32_t y, int32_t) { return 10 * y + x; });
    // Pixel (x, y) holds 10 * y + x and the image is 8 wide, so every pixel has a bin of its own,
    // up to 57. A wrong bin therefore names the wrong pixel: bin 13 is (3, 1).
    Histogram h = untouchedHistogram();
    ASSERT_EQ(MV_HistogramEllipse(image.get(), 0, 0, 4, 4, h.data()), MV_OK);
    Histogram expected{};
    // In each row x0 is the first column counted and x1 the first one past the run; row 0 covers
    // columns 1, 2 and 3.
    const int32_t x0[] = {1, 0, 0, 0, 1}, x1[] = {4, 5, 5, 5, 4};
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = x0[y]; x < x1[y]; ++x) ++expected[static_cast<size_t>(10 * y + x)];
    EXPECT_EQ(h, expected);
    int32_t total = 0;
    for (int32_t count : h) total += count;
    EXPECT_EQ(total, 21);
}

// The drawing routine decides which pixels belong to the ellipse, and the histogram has to agree
// with it. A change to the shape in one of them has to be made in the other.
TEST(HistogramEllipse, CountsThePixelsThatDrawStretchedCirclePaints) {
    struct Case {
        const char* what;
        int32_t width, height, planes;
        Rect rect;
    };
    const Case cases[] = {
        {"whole image", 41, 29, 3, {0, 0, 0, 0}},
        {"against the right edge", 50, 30, 1, {31, 4, 49, 29}},
        {"wide and flat", 80, 20, 3, {2, 8, 77, 12}},
        {"tall and thin", 20, 80, 1, {9, 1, 11, 78}},
        {"one pixel", 10, 10, 1, {4, 4, 4, 4}},
        {"large (four lanes)", 120, 90, 3, {1, 2, 118, 88}},
    };
    uint32_t seed = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onEveryLayout(c.width, c.height, c.planes, seed, [&](const MVImage* content, MVImage* image) {
            // A one-plane canvas of zeros becomes the mask: pixels that the drawing sets to 1 are
            // inside. Both calls get the unresolved rectangle, so they must also agree on what all
            // zeros means.
            Image painted = makeImage(c.width, c.height, 1, [](int32_t, int32_t, int32_t) { return 0; });
            ASSERT_EQ(MV_DrawStretchedCircle(painted.get(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 1, 0),
                      MV_OK);
            Histogram h = untouchedHistogram();
            ASSERT_EQ(
                MV_HistogramEllipse(image, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, h.data()),
                MV_OK);
            const MVImage* mask = painted.get();
            EXPECT_EQ(h, referenceHistogram(content, 0, 0, c.width - 1, c.height - 1,
                                            [&](int32_t x, int32_t y) { return pixelOf(mask, x, y) == 1; }));
        });
    }
}

TEST(HistogramAnnulus, NineByNineRingOfThicknessTwo) {
    // Row 1 is skipped (the ring keeps rows 2 ... height - 2); the left end of
    // each row is exclusive, so the ring leans one column to the right.
    const char* ring[] = {
        "............",  //
        "............",  //
        "...######...",  //
        "...##...##..",  //
        "..##.....#..",  //
        "..##.....#..",  //
        "..##.....#..",  //
        "...##...##..",  //
        "...######...",  //
        ".....###....",  //
        "............",  //
        "............",  //
    };
    // Planes 1 and 2 hold 255, a bin that no plane-0 pixel reaches (the largest is 121), so
    // reading the wrong plane shows at once. Columns 10 and 11 share bins with columns 0 and 1 of
    // the next row, as (10, 3) and (0, 4) are both 40; the ring touches none of those columns.
    Image image = makeImage(12, 12, 3, [](int32_t x, int32_t y, int32_t p) { return p == 0 ? 10 * y + x : 255; });
    Histogram expected{};
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (ring[y][x] == '#') ++expected[static_cast<size_t>(10 * y + x)];
    Histogram h = untouchedHistogram();
    ASSERT_EQ(MV_HistogramAnnulus(image.get(), 1, 1, 9, 9, 2, h.data()), MV_OK);
    EXPECT_EQ(h, expected);
}

// No thickness is refused here: 0, -4 and INT32_MAX all have to return MV_OK, and ringMask defines
// which pixels they count. Half an even height already closes the hole, as 15 does for 30 rows.
TEST(HistogramAnnulus, MatchesTheRingFormulasOnEveryLayout) {
    struct Case {
        const char* what;
        int32_t width, height, planes;
        Rect rect;
        int32_t thickness;
    };
    const Case cases[] = {
        {"whole image, thickness 0: the hole fills the ellipse", 41, 29, 3, {0, 0, 0, 0}, 0},
        {"thickness of half an even height: no hole", 41, 30, 1, {0, 0, 0, 0}, 15},
        {"thin ring", 60, 50, 1, {5, 4, 54, 45}, 3},
        {"hole one row short of the ellipse", 40, 40, 1, {2, 2, 37, 37}, 1},
        {"against the right edge: column width - 1 counts", 50, 30, 3, {31, 4, 49, 29}, 4},
        {"starting at row 0", 30, 30, 1, {3, 0, 26, 20}, 5},
        {"wide and flat", 80, 20, 1, {2, 5, 77, 14}, 2},
        {"negative thickness", 30, 30, 1, {2, 2, 27, 27}, -4},
        {"largest thickness", 30, 30, 3, {2, 2, 27, 27}, INT32_MAX},
        {"large ring (four lanes)", 160, 120, 1, {1, 1, 158, 118}, 20},
    };
    uint32_t seed = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onEveryLayout(c.width, c.height, c.planes, seed, [&](const MVImage* content, MVImage* image) {
            Histogram h = untouchedHistogram();
            ASSERT_EQ(MV_HistogramAnnulus(image, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom,
                                          c.thickness, h.data()),
                      MV_OK);
            const Rect r = wholeOr(c.rect, image);
            // The mask is as large as the image, not the rectangle, in row-major order with index
            // y * width + x.
            const auto mask = ringMask(c.width, c.height, r.left, r.top, r.right, r.bottom, c.thickness);
            EXPECT_EQ(h, referenceHistogram(content, 0, 0, c.width - 1, c.height - 1, [&](int32_t x, int32_t y) {
                          return mask[static_cast<size_t>(y * c.width + x)];
                      }));
        });
    }
}

// ---- Statistics ----

struct Stats {
    // These fields stand in the order in which MV_HistogramInfo takes their addresses. The region
    // exports have no argument for the count, so there numberOfPixels keeps kUnset.
    int32_t leftTail, rightTail, mean, median, energy, numberOfPixels;
    bool operator==(const Stats&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and prints the fields when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Stats& s) {
    return os << "{" << s.leftTail << ", " << s.rightTail << ", " << s.mean << ", " << s.median << ", "
              << s.energy << ", " << s.numberOfPixels << "}";
}

// Lies below every level, mean, energy and pixel count that a successful call can give, so a field
// still holding it was not written.
constexpr int32_t kUnset = -12345;
constexpr Stats kUnsetStats{kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};

// All fields start at kUnset, so the returned copy shows which outputs the call wrote. The code
// goes out through rc because the statistics matter after a failure too.
Stats infoOf(const Histogram& h, int32_t leftPct, int32_t rightPct, int32_t& rc) {
    Stats s = kUnsetStats;
    rc = MV_HistogramInfo(h.data(), leftPct, rightPct, &s.leftTail, &s.rightTail, &s.mean, &s.median, &s.energy,
                          &s.numberOfPixels);
    return s;
}

// Bins not listed are zero, and a bin listed twice keeps the last count instead of adding them.
// Negative counts pass through, which the case of a negative total needs.
Histogram binsOf(std::initializer_list<std::pair<int, int32_t>> bins) {
    Histogram h{};
    for (auto [bin, count] : bins) h[static_cast<size_t>(bin)] = count;
    return h;
}

// The expected levels are first crossings: the first bin whose running count reaches the target,
// percentage * n / 100 for the tails and n / 2 for the median, each truncated. With 7 pixels, 115
// % gives 805 / 100 = 8, which the running count never reaches, so the right tail stays 240; 50 %
// gives 3, met at bin 10. A target of 0 or less is met at bin 0, even when that bin is empty.
TEST(HistogramInfo, StatisticsFromTheFirstCrossings) {
    struct Case {
        const char* what;
        Histogram hist;
        int32_t leftPct, rightPct;
        int32_t code;
        Stats expected;
    };
    // A total that is zero, negative or beyond 32 bits still writes the five defaults but leaves
    // the pixel count alone, hence the kUnset in those expected values.
    const Case cases[] = {
        {"100 pixels of 200", binsOf({{200, 100}}), 5, 95, MV_OK, {200, 200, 200, 200, 40000, 100}},
        {"one pixel of 200: TL = TM = TR = 0 are met at bin 0", binsOf({{200, 1}}), 5, 95, MV_OK, {0, 0, 200, 0, 40000, 1}},
        {"left 0 gives 0, right 100 the highest occupied level", binsOf({{10, 3}, {50, 4}, {90, 3}}), 0, 100, MV_OK,
         {0, 90, 50, 50, 3460, 10}},
        // TL = 3, TM = 5, TR = 8: bins 10 (c = 3), 50 (c = 7), 90 (c = 10).
        {"tails at 30 % and 80 %", binsOf({{10, 3}, {50, 4}, {90, 3}}), 30, 80, MV_OK, {10, 90, 50, 50, 3460, 10}},
        {"a right percentage above 100 keeps the default", binsOf({{10, 3}, {50, 4}}), 50, 115, MV_OK,
         {10, 240, 32, 10, 1471, 7}},
        {"negative percentages are met at bin 0", binsOf({{10, 3}, {50, 4}}), -20, -1, MV_OK,
         {0, 0, 32, 10, 1471, 7}},
        // Mean 1 / 2 and energy 1 / 2 truncate to 0.
        {"mean and energy truncate", binsOf({{0, 1}, {1, 1}}), 50, 50, MV_OK, {0, 0, 0, 0, 0, 2}},
        // Sum of squares 2 * 255^2 + 254^2 = 194566, / 3 = 64855.33.
        {"energy is the mean square", binsOf({{254, 1}, {255, 2}}), 0, 100, MV_OK, {0, 255, 254, 254, 64855, 3}},
        {"an empty histogram keeps the defaults", Histogram{}, 5, 95, MV_ERR_PARAMETERS,
         {16, 240, 128, 128, 0, kUnset}},
        {"a total beyond 32 bits is refused", binsOf({{1, INT32_MAX}, {2, 1}}), 5, 95, MV_ERR_PARAMETERS,
         {16, 240, 128, 128, 0, kUnset}},
        {"a negative total is refused", binsOf({{1, 5}, {2, -6}}), 5, 95, MV_ERR_PARAMETERS,
         {16, 240, 128, 128, 0, kUnset}},
        // percentage x n = 100 x 2147483647 does not fit 32 bits.
        {"percentage times n in 64 bits", binsOf({{7, INT32_MAX - 1}, {9, 1}}), 100, 100, MV_OK,
         {9, 9, 7, 7, 49, INT32_MAX}},
        {"the largest percentages", binsOf({{7, 5}}), INT32_MIN, INT32_MAX, MV_OK, {0, 240, 7, 7, 49, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t rc = -1;
        const Stats s = infoOf(c.hist, c.leftPct, c.rightPct, rc);
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(s, c.expected);
    }
}

// Drops one address per round: 0 to 5 are the outputs, 6 is the histogram. All seven have to be
// checked before the first write, because the remaining outputs must keep kUnset. An empty
// histogram is different: it does write the defaults.
TEST(HistogramInfo, NullAddressesWriteNothing) {
    const Histogram h = binsOf({{30, 10}});
    for (int missing = 0; missing < 7; ++missing) {
        SCOPED_TRACE(missing);
        Stats s = kUnsetStats;
        int32_t* outs[6] = {&s.leftTail, &s.rightTail, &s.mean, &s.median, &s.energy, &s.numberOfPixels};
        const int32_t* hist = h.data();
        if (missing == 6)
            hist = nullptr;
        else
            outs[missing] = nullptr;
        EXPECT_EQ(MV_HistogramInfo(hist, 5, 95, outs[0], outs[1], outs[2], outs[3], outs[4], outs[5]),
                  MV_ERR_PARAMETERS);
        EXPECT_EQ(s, kUnsetStats);
    }
}

using InfoExport = int32_t (*)(MVImage*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*,
                               int32_t*, int32_t*, int32_t*);

Stats infoOfImage(InfoExport info, MVImage* image, const Rect& r, int32_t& rc) {
    Stats s = kUnsetStats;
    rc = info(image, r.left, r.top, r.right, r.bottom, 5, 95, &s.leftTail, &s.rightTail, &s.mean, &s.median,
              &s.energy);
    return s;
}

TEST(HistogramInfoROI, StatisticsOfTheRegionOrTheDefaults) {
    // A 10 x 10 square of 200 inside a frame of 0 and a column of 9s.
    Image image = makeImage(14, 12, 3, [](int32_t x, int32_t y, int32_t p) {
        if (p > 0) return 77;
        if (x >= 2 && x <= 11 && y >= 1 && y <= 10) return 200;
        return x == 13 ? 9 : 0;
    });
    BadHandles bad;
    const Stats defaults{16, 240, 128, 128, 0, kUnset};
    for (InfoExport info : {MV_HistogramInfoROI, MV_HistogramInfoEllipse}) {
        int32_t rc = -1;
        const bool ellipse = info == MV_HistogramInfoEllipse;
        SCOPED_TRACE(ellipse ? "ellipse" : "rectangle");
        // The rectangle and the ellipse inside it both lie within the square, so each sees a
        // single level and gives the same statistics. The extra parentheses keep the commas of
        // Stats{...} from splitting the macro's arguments.
        EXPECT_EQ(infoOfImage(info, image.get(), {2, 1, 11, 10}, rc), (Stats{200, 200, 200, 200, 40000, kUnset}));
        EXPECT_EQ(rc, MV_OK);
        // Right 14 equals the width. A bad region yields the defaults along with the error code,
        // unlike the null address below, which leaves all outputs as they were.
        EXPECT_EQ(infoOfImage(info, image.get(), {0, 0, 14, 11}, rc), defaults);
        EXPECT_EQ(rc, MV_ERR_PARAMETERS);
        for (const BadHandle& handle : bad.list()) {
            SCOPED_TRACE(handle.what);
            EXPECT_EQ(infoOfImage(info, handle.image, {0, 0, 0, 0}, rc), defaults);
            EXPECT_EQ(rc, handle.code);
        }
        Stats s = kUnsetStats;
        EXPECT_EQ(info(image.get(), 0, 0, 0, 0, 5, 95, &s.leftTail, &s.rightTail, nullptr, &s.median, &s.energy),
                  MV_ERR_PARAMETERS);
        EXPECT_EQ(s, kUnsetStats);
    }
    {
        SCOPED_TRACE("ring");
        Stats s = kUnsetStats;
        // Thickness 5 is half of the 10 rows, so the ring has no hole; it still stays inside the
        // square of 200.
        EXPECT_EQ(MV_HistogramInfoAnnulus(image.get(), 2, 1, 11, 10, 5, 5, 95, &s.leftTail, &s.rightTail, &s.mean,
                                          &s.median, &s.energy),
                  MV_OK);
        EXPECT_EQ(s, (Stats{200, 200, 200, 200, 40000, kUnset}));
        s = kUnsetStats;
        EXPECT_EQ(MV_HistogramInfoAnnulus(image.get(), 2, 1, 11, 12, 0, 5, 95, &s.leftTail, &s.rightTail, &s.mean,
                                          &s.median, &s.energy),
                  MV_ERR_PARAMETERS);
        EXPECT_EQ(s, defaults);
        s = kUnsetStats;
        EXPECT_EQ(MV_HistogramInfoAnnulus(image.get(), 0, 0, 0, 0, 0, 5, 95, &s.leftTail, &s.rightTail, &s.mean,
                                          &s.median, nullptr),
                  MV_ERR_PARAMETERS);
        EXPECT_EQ(s, kUnsetStats);
    }
    // The whole colour image: 100 of 200, 12 of 9 and 56 of 0 in plane 0.
    int32_t rc = -1;
    // n = 168 gives the targets 8, 84 and 159. Bin 0 already holds 56, so the left tail is 0; bin
    // 9 brings the running count to 68, still short of 84, so median and right tail are both 200.
    // The mean truncates from 119.7 to 119.
    EXPECT_EQ(infoOfImage(MV_HistogramInfoROI, image.get(), {0, 0, 0, 0}, rc),
              (Stats{0, 200, (100 * 200 + 12 * 9) / 168, 200, (100 * 40000 + 12 * 81) / 168, kUnset}));
    EXPECT_EQ(rc, MV_OK);
}

// The outcome is read from the struct alone: a count of 0 marks a region that could not be
// measured, and the other fields then hold the defaults.
TEST(HistogramInfoRect, DefaultsAndNoCountWhenNothingIsMeasured) {
    // Of the 200 pixels half are 40 and half 220. The median target 100 is met exactly at bin 40,
    // so the median is 40 although the mean is 130; the energy is (1600 + 48400) / 2 = 25000.
    Image image = makeImage(20, 10, 1, [](int32_t x, int32_t, int32_t) { return x < 10 ? 40 : 220; });
    struct Case {
        const char* what;
        const MVImage* image;
        Rect rect;
        mv::HistogramStats expected;
    };
    MVImage working{};
    const Case cases[] = {
        {"whole image", image.get(), {0, 0, 0, 0}, {40, 220, 130, 40, 25000, 200}},
        {"right half", image.get(), {10, 0, 19, 9}, {220, 220, 220, 220, 48400, 100}},
        {"bad rectangle", image.get(), {0, 0, 20, 9}, {16, 240, 128, 128, 0, 0}},
        {"image without pixels", &working, {0, 0, 0, 0}, {16, 240, 128, 128, 0, 0}},
        {"no image", nullptr, {0, 0, 0, 0}, {16, 240, 128, 128, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each start value differs from what its field must end up with, so a field left alone
        // cannot pass for a default.
        mv::HistogramStats stats{1, 2, 3, 4, 5, 6};
        mv::histogramInfoRect(c.image, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 5, 95, stats);
        EXPECT_EQ((Stats{stats.leftTail, stats.rightTail, stats.mean, stats.median, stats.energy,
                         stats.numberOfPixels}),
                  (Stats{c.expected.leftTail, c.expected.rightTail, c.expected.mean, c.expected.median,
                         c.expected.energy, c.expected.numberOfPixels}));
    }
    // A working image that the registry does not know is measured as well.
    mv::WorkingImage unregistered;
    ASSERT_EQ(unregistered.allocate(4, 4, 1), MV_OK);
    // Rows are yInc bytes apart, which may be more than the width, so the fill must not assume a
    // step of 4.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) unregistered->data[y * unregistered->yInc + x] = 9;
    mv::HistogramStats stats;
    mv::histogramInfoRect(unregistered.get(), 0, 0, 0, 0, 5, 95, stats);
    EXPECT_EQ(stats.mean, 9);
    EXPECT_EQ(stats.numberOfPixels, 16);
}

}  // namespace
