// The plain and enhanced Hough transforms against the slow reference, their
// destinations (created, taller, colour, shared with the source), the column
// range, the order of checks and counts beyond 32 bits.
#include "measure/hough_reference.h"
#include "search/worker_pool.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using houghref::Rect;
using mvtest::Image;

namespace {

// Rows 0 ... rows - 1 of plane 0.
std::vector<uint8_t> accumulatorRows(const MVImage* dst, int64_t rows) {
    // Cuts plane 0 down to the accumulator's own rows, for destinations taller than it. The size
    // 180 * rows relies on a destination 180 wide.
    std::vector<uint8_t> all = mvtest::plane(dst, 0);
    all.resize(static_cast<size_t>(180 * rows));
    return all;
}

// Grey-level blobs and edges on noise, so that both transforms get peaks.
Image structuredImage(int32_t width, int32_t height, int32_t planes, uint32_t seed) {
    // The generator is seeded and the noise drawn as the pixels are made, so the seed fixes the
    // whole image. a is 2 ... 8 and b is 3 ... 13; together they set the slant of the bands.
    std::mt19937 rng(seed);
    const int32_t a = static_cast<int32_t>(rng() % 7) + 2, b = static_cast<int32_t>(rng() % 11) + 3;
    return mvtest::makeImage(width, height, planes, [&](int32_t x, int32_t y, int32_t p) {
        const int base = ((x * a + y * b) / 17 + p) % 3 == 0 ? 200 : 40;
        return base + static_cast<int>(rng() % 40);
    });
}

using Transform = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t);

// theta = (l - 90) * (1/180) * pi, not (l - 90) * (pi / 180): the written
// conversion gives cosT 511, not 512, at columns 30 and 150.
TEST(HoughTables, FollowTheWrittenConversion) {
    const mv::HoughTables t = mv::makeHoughTables();
    EXPECT_EQ(t.cosT[30], 511);
    EXPECT_EQ(t.cosT[150], 511);
    // One degree off the axis, 1024 * cos is 1023.84 and 1024 * sin is 17.87. Truncation toward
    // zero makes the sines -17 and 17; rounding down would give -18 at column 89.
    EXPECT_EQ(t.cosT[89], 1023);
    EXPECT_EQ(t.sinT[89], -17);
    EXPECT_EQ(t.sinT[91], 17);
}

TEST(HoughTables, DitherStaysWithinItsRangeAndRepeats) {
    int32_t low = 0, high = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 200; ++x)
            for (int32_t column : {45, 135}) {
                const int32_t n = mv::houghDither(x, y, column);
                // 512 is half a row of rho, so the dither can move a vote by one row at most.
                ASSERT_GE(n, -512);
                ASSERT_LE(n, 512);
                // The dither must depend on its arguments alone. With a running generator the
                // result would change with the number of strips and the order in which they visit
                // the pixels.
                ASSERT_EQ(n, mv::houghDither(x, y, column));
                low = std::min(low, n);
                high = std::max(high, n);
            }
    // Rules out a constant or one-sided dither, which would pass the range checks above.
    EXPECT_LT(low, -500);
    EXPECT_GT(high, 500);
}

TEST(HoughTransform, HundredSquareRegionGivesAccumulatorOf143Rows) {
    Image src = mvtest::randomImage(120, 110, 1, 1);
    for (Transform t : {MV_HoughTransform, MV_HoughEnhancedTransform}) {
        Image dst;
        ASSERT_EQ(t(src.get(), dst.out(), 10, 5, 109, 104, 100, -90, 90), MV_OK);
        EXPECT_EQ(dst->width, 180);
        EXPECT_EQ(dst->planes, 1);
        // The enhanced margin leaves the rectangle alone here: g = 71.
        EXPECT_EQ(dst->height, 143);
    }
}

// Equal bytes are required for 1, 4 and 5 strips and then through the export, which has no strip
// argument. Scaling to 0 ... 255 needs the maximum of the whole accumulator, so strips cannot be
// scaled one by one and then joined.
TEST(HoughTransform, MatchesTheReferenceWithOneAndFourStrips) {
    struct Case {
        const char* what;
        int32_t width, height, planes;
        Rect rect;
        int32_t threshold, startAngle, endAngle;
    };
    // With 4 strips, a region of three rows or fewer leaves strips without work. No byte exceeds
    // threshold 255, so no pixel votes and the image is all zero; the angles 50 ... 40 select no
    // column and end the same way.
    const Case cases[] = {
        {"whole mono image", 61, 47, 1, {0, 0, 0, 0}, 120, -90, 90},
        {"colour source votes with plane 0", 40, 33, 3, {3, 2, 37, 30}, 100, -90, 90},
        {"region of odd height 7", 50, 40, 1, {5, 9, 44, 15}, 60, -90, 90},
        {"three rows: one strip stays empty", 30, 20, 1, {2, 4, 27, 6}, 0, -90, 90},
        {"one row", 30, 20, 1, {0, 7, 29, 7}, -5, -90, 90},
        {"one pixel", 30, 20, 1, {4, 4, 4, 4}, -1, -90, 90},
        {"part of the angle range", 45, 45, 1, {0, 0, 0, 0}, 90, -30, 45},
        {"end angle 90 names no column past 179", 45, 45, 1, {0, 0, 0, 0}, 90, 10, 90},
        {"empty range", 45, 45, 1, {0, 0, 0, 0}, 90, 50, 40},
        {"nothing above the threshold", 45, 45, 1, {0, 0, 0, 0}, 255, -90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = structuredImage(c.width, c.height, c.planes, 7);
        Rect whole = c.rect;
        if (whole.left == 0 && whole.top == 0 && whole.right == 0 && whole.bottom == 0)
            whole = {0, 0, c.width - 1, c.height - 1};
        const std::vector<uint8_t> expected =
            houghref::plain(src.get(), whole, c.threshold, c.startAngle, c.endAngle);
        const int64_t rows = static_cast<int64_t>(expected.size() / 180);
        for (int32_t strips : {1, 4, 5}) {
            SCOPED_TRACE("strips " + std::to_string(strips));
            Image dst;
            // The internal function takes the destination itself, not its address, so an empty
            // image must exist for it to shape. The export further down starts without one and
            // creates it.
            MV_CreateEmptyImage(dst.out());
            ASSERT_EQ(mv::houghTransform(src.get(), dst.get(), c.rect.left, c.rect.top, c.rect.right,
                                         c.rect.bottom, c.threshold, c.startAngle, c.endAngle, strips),
                      MV_OK);
            ASSERT_EQ(dst->height, rows);
            EXPECT_EQ(mvtest::plane(dst.get(), 0), expected);
        }
        Image viaExport;
        ASSERT_EQ(MV_HoughTransform(src.get(), viaExport.out(), c.rect.left, c.rect.top, c.rect.right,
                                    c.rect.bottom, c.threshold, c.startAngle, c.endAngle),
                  MV_OK);
        EXPECT_EQ(mvtest::plane(viaExport.get(), 0), expected);
    }
}

TEST(HoughTransform, FourStripsEqualOneOnRandomImages) {
    std::mt19937 rng(99);
    for (int round = 0; round < 12; ++round) {
        // Widths are 8 ... 97 and heights 4 ... 73, so no divisor below is zero. left is below w /
        // 2 and right lies in left ... w - 1, which keeps every rectangle valid; top and bottom
        // work alike.
        const int32_t w = 8 + static_cast<int32_t>(rng() % 90), h = 4 + static_cast<int32_t>(rng() % 70);
        Image src = mvtest::randomImage(w, h, round % 3 == 0 ? 3 : 1, static_cast<uint32_t>(round));
        const int32_t left = static_cast<int32_t>(rng() % static_cast<uint32_t>(w / 2));
        const int32_t top = static_cast<int32_t>(rng() % static_cast<uint32_t>(h / 2));
        const int32_t right = left + static_cast<int32_t>(rng() % static_cast<uint32_t>(w - left));
        const int32_t bottom = top + static_cast<int32_t>(rng() % static_cast<uint32_t>(h - top));
        const int32_t threshold = static_cast<int32_t>(rng() % 256);
        Image one, four;
        MV_CreateEmptyImage(one.out());
        MV_CreateEmptyImage(four.out());
        ASSERT_EQ(mv::houghTransform(src.get(), one.get(), left, top, right, bottom, threshold, -90, 90, 1), MV_OK);
        ASSERT_EQ(mv::houghTransform(src.get(), four.get(), left, top, right, bottom, threshold, -90, 90, 4), MV_OK);
        EXPECT_EQ(mvtest::plane(one.get(), 0), mvtest::plane(four.get(), 0)) << "round " << round;
    }
}

// In the column of its normal all pixels of a line share one rho: x = 25 in a 40 wide image gives
// dx = 6 for every y, hence a single bin in column 0. In other columns the votes spread over
// several rows.
TEST(HoughTransform, LinesPeakInTheirNormalColumn) {
    struct Case {
        const char* what;
        bool vertical;
        int32_t column;
    };
    for (const Case& c : {Case{"vertical line", true, 0}, Case{"horizontal line", false, 90}}) {
        SCOPED_TRACE(c.what);
        // Long enough that the neighbouring columns spread over two rows.
        Image src = mvtest::makeImage(c.vertical ? 40 : 200, c.vertical ? 200 : 40, 1,
                                      [&](int32_t x, int32_t y, int32_t) { return (c.vertical ? x : y) == 25 ? 255 : 0; });
        Image dst;
        ASSERT_EQ(MV_HoughTransform(src.get(), dst.out(), 0, 0, 0, 0, 100, -90, 90), MV_OK);
        const std::vector<uint8_t> acc = mvtest::plane(dst.get(), 0);
        const auto peak = std::max_element(acc.begin(), acc.end()) - acc.begin();
        EXPECT_EQ(peak % 180, c.column);
        // Scaling truncates, so only a bin equal to the maximum reaches 255; a count of 1 means
        // the peak has no rival.
        EXPECT_EQ(std::count(acc.begin(), acc.end(), 255), 1);
    }
}

TEST(HoughTransform, ExistingDestinations) {
    Image src = structuredImage(30, 24, 1, 3);
    const std::vector<uint8_t> expected = houghref::plain(src.get(), {0, 0, 29, 23}, 100, -90, 90);
    const int32_t rows = static_cast<int32_t>(expected.size() / 180);
    struct Case {
        const char* what;
        int32_t height, planes;
    };
    // A destination larger than needed is accepted as long as it is 180 wide. The fill of 77 shows
    // which bytes the plain transform leaves alone; the enhanced one clears them instead.
    for (const Case& c : {Case{"exact size", rows, 1}, Case{"taller: rows below stay", rows + 5, 1},
                          Case{"colour: other planes stay", rows, 3}}) {
        SCOPED_TRACE(c.what);
        Image dst = mvtest::makeImage(180, c.height, c.planes, [](int32_t, int32_t, int32_t) { return 77; });
        ASSERT_EQ(MV_HoughTransform(src.get(), dst.out(), 0, 0, 0, 0, 100, -90, 90), MV_OK);
        std::vector<uint8_t> want = expected;
        want.resize(static_cast<size_t>(180 * c.height), 77);
        EXPECT_EQ(mvtest::plane(dst.get(), 0), want);
        for (int32_t p = 1; p < c.planes; ++p)
            EXPECT_EQ(mvtest::plane(dst.get(), p), std::vector<uint8_t>(180u * static_cast<size_t>(c.height), 77));
    }
}

// Codes shared by both transforms, in the order the checks run.
TEST(HoughTransform, ResultCodes) {
    Image src = mvtest::randomImage(40, 30, 1, 5);
    const houghref::BadSources bad;
    struct Case {
        const char* what;
        MVImage* src;
        int32_t destWidth, destHeight;  // 0: none
        Rect rect;
        int32_t startAngle, endAngle;
        int32_t plain, enhanced;
    };
    // A case that breaks two rules fixes the order of the checks: start angle -100 with a 179 x 10
    // destination gives the parameter code, not the dimension code. Only a start below -90 or an
    // end above 90 is refused, so a start of INT32_MAX passes and selects no column; adding 90 to
    // it in 32 bits would overflow.
    const Case cases[] = {
        {"none source", nullptr, 0, 0, {0, 0, 0, 0}, -90, 90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"unregistered source", bad.unregistered, 0, 0, {0, 0, 0, 0}, -90, 90, MV_ERR_INTERNAL, MV_ERR_INTERNAL},
        {"source without pixels", bad.noPixels, 0, 0, {1, 1, 5, 5}, -90, 90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"rectangle past the image", src.get(), 0, 0, {0, 0, 40, 29}, -90, 90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"all-zero rectangle: enhanced has no shorthand", src.get(), 0, 0, {0, 0, 0, 0}, -90, 90, MV_OK, MV_ERR_PARAMETERS},
        {"start angle -91", src.get(), 0, 0, {2, 2, 30, 20}, -91, 90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"end angle 91", src.get(), 0, 0, {2, 2, 30, 20}, -90, 91, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"start angle far above", src.get(), 0, 0, {2, 2, 30, 20}, INT32_MAX, 90, MV_OK, MV_OK},
        {"179 wide", src.get(), 179, 200, {2, 2, 30, 20}, -90, 90, MV_ERR_DIMENSIONS, MV_ERR_DIMENSIONS},
        {"181 wide", src.get(), 181, 200, {2, 2, 30, 20}, -90, 90, MV_ERR_DIMENSIONS, MV_ERR_DIMENSIONS},
        {"one row short", src.get(), 180, 34, {2, 2, 30, 20}, -90, 90, MV_ERR_DIMENSIONS, MV_ERR_DIMENSIONS},
        {"angle checked before size", src.get(), 179, 10, {2, 2, 30, 20}, -100, 90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
    };
    // Rectangle 2, 2, 30, 20 (RW 29, RH 19, also after the margin): g = 17, 35 rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Transform t : {MV_HoughTransform, MV_HoughEnhancedTransform}) {
            const bool enhanced = t == MV_HoughEnhancedTransform;
            Image dst;
            // Destinations are made anew for each transform, since a successful call writes to
            // them. Width 0 leaves dst without an image for the call to create.
            if (c.destWidth != 0) MV_CreateImage(dst.out(), c.destWidth, c.destHeight, 1);
            EXPECT_EQ(t(c.src, dst.out(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 50,
                        c.startAngle, c.endAngle),
                      enhanced ? c.enhanced : c.plain)
                << (enhanced ? "enhanced" : "plain");
        }
    }
    EXPECT_EQ(MV_HoughTransform(src.get(), nullptr, 0, 0, 0, 0, 0, -90, 90), MV_ERR_PARAMETERS);
    // The copy is needed because bad is const, while the export wants the address of a modifiable
    // pointer.
    MVImage* badDest = bad.unregistered;
    EXPECT_EQ(MV_HoughTransform(src.get(), &badDest, 0, 0, 0, 0, 0, -90, 90), MV_ERR_INTERNAL);
}

TEST(HoughTransform, BadAngleStillCreatesTheDestination) {
    Image src = mvtest::randomImage(20, 20, 1, 2);
    for (Transform t : {MV_HoughTransform, MV_HoughEnhancedTransform}) {
        Image dst;
        // The destination is made before the angles are checked, so a refused call still leaves a
        // 180 wide image behind.
        EXPECT_EQ(t(src.get(), dst.out(), 1, 1, 18, 18, 0, -100, 90), MV_ERR_PARAMETERS);
        ASSERT_NE(dst.get(), nullptr);
        EXPECT_EQ(dst->width, 180);
        // For 18 x 18 pixels (25.46 + 1) / 2 = 13.2, so g = 13; no edge touches the border, so the
        // margin changes nothing.
        EXPECT_EQ(dst->height, 2 * 13 + 1);
    }
}

// The adjusted rectangle is written out by hand because the reference expects the margin to be
// applied already: an edge on the image border moves in by one, 0 to 1 and 49 to 48, and edges
// further inside stay.
TEST(HoughEnhancedTransform, MatchesTheReference) {
    struct Case {
        const char* what;
        int32_t width, height, planes;
        Rect rect;      // as passed
        Rect adjusted;  // after the one-pixel margin
        int32_t threshold, startAngle, endAngle;
    };
    // Threshold 600 is compared as 16 * 600 = 9600, above the gradient sum's bound of 2 * 4080 =
    // 8160, so nothing votes. Threshold -3 lets flat pixels through as well, but their votes weigh
    // 0.
    const Case cases[] = {
        {"whole mono image", 50, 40, 1, {0, 0, 49, 39}, {1, 1, 48, 38}, 5, -90, 90},
        {"colour planes merge by maximum", 44, 36, 3, {0, 0, 43, 35}, {1, 1, 42, 34}, 5, -90, 90},
        {"inner region, wide ellipse", 60, 30, 1, {4, 6, 55, 20}, {4, 6, 55, 20}, 10, -90, 90},
        {"inner region, tall ellipse", 30, 60, 1, {3, 2, 12, 57}, {3, 2, 12, 57}, 10, -90, 90},
        {"negative threshold: every pixel votes", 20, 20, 1, {2, 2, 17, 17}, {2, 2, 17, 17}, -3, -90, 90},
        {"part of the angle range", 50, 40, 1, {0, 0, 49, 39}, {1, 1, 48, 38}, 5, -45, 10},
        {"end angle 90", 50, 40, 1, {0, 0, 49, 39}, {1, 1, 48, 38}, 5, 0, 90},
        {"high threshold", 50, 40, 1, {0, 0, 49, 39}, {1, 1, 48, 38}, 600, -90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = structuredImage(c.width, c.height, c.planes, 11);
        Image dst;
        ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), dst.out(), c.rect.left, c.rect.top, c.rect.right,
                                            c.rect.bottom, c.threshold, c.startAngle, c.endAngle),
                  MV_OK);
        EXPECT_EQ(mvtest::plane(dst.get(), 0),
                  houghref::enhanced(src.get(), c.adjusted, c.threshold, c.startAngle, c.endAngle));
    }
}

TEST(HoughEnhancedTransform, SubImageSourceAndWrappedLayout) {
    Image parent = structuredImage(70, 50, 3, 4);
    Image sub;
    ASSERT_EQ(MV_CreateMapImage(parent.get(), sub.out(), 7, 5, 61, 44), MV_OK);
    // The same pixels in a layout of gaps and reversed planes.
    mvtest::Wrapped wrapped = mvtest::wrapLayout(55, 40, 3, 5, 300, -2);
    mvtest::copyPixels(sub.get(), wrapped.image.get());
    // The sub-image is 55 x 40. Its border pixels do have neighbours in the parent, yet the margin
    // counts from the sub-image's own edges, hence 1, 1, 53, 38.
    const std::vector<uint8_t> expected = houghref::enhanced(sub.get(), {1, 1, 53, 38}, 8, -90, 90);
    for (MVImage* src : {sub.get(), wrapped.image.get()}) {
        Image dst;
        ASSERT_EQ(MV_HoughEnhancedTransform(src, dst.out(), 0, 0, 54, 39, 8, -90, 90), MV_OK);
        EXPECT_EQ(mvtest::plane(dst.get(), 0), expected);
    }
}

TEST(HoughEnhancedTransform, HorizontalEdgeBrightAboveVotesAroundColumnZero) {
    // Brighter above means Ay > 0 and Ax = 0, so atan2 is 0, o = 180 folds to 0, and the votes at
    // -3 ... 3 wrap to columns 177 ... 179 and 0 ... 3.
    Image src = mvtest::makeImage(30, 30, 1, [](int32_t, int32_t y, int32_t) { return y < 15 ? 200 : 20; });
    Image dst;
    ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), dst.out(), 1, 1, 28, 28, 10, -90, 90), MV_OK);
    const std::vector<uint8_t> acc = mvtest::plane(dst.get(), 0);
    std::vector<int> voted(180, 0);
    for (size_t i = 0; i < acc.size(); ++i) voted[i % 180] |= acc[i] != 0;
    for (int l = 0; l < 180; ++l) EXPECT_EQ(voted[l], l <= 3 || l >= 177) << "column " << l;
}

// A direction of 360 folds once to 180: the votes still land in 177 ... 3.
TEST(HoughEnhancedTransform, DirectionNearMinusPiFoldsEveryVoteColumn) {
    // The rectangle 1, 1, 2, 1 visits only (2, 1): Ax = -3, Ay = -1597, atan2
    // just above -pi, o = 360.
    Image src = mvtest::monoImage({{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 100, 100, 100}});
    Image dst;
    // 180.49 + 179.89 = 360.38 gives o = 360, and one subtraction leaves 180, not 0. The votes
    // then run from 177 to 183, and without the wrap 180 ... 183 would name columns that do not
    // exist.
    ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), dst.out(), 1, 1, 2, 1, 0, -90, 90), MV_OK);
    const std::vector<uint8_t> acc = mvtest::plane(dst.get(), 0);
    EXPECT_EQ(acc, houghref::enhanced(src.get(), {1, 1, 2, 1}, 0, -90, 90));
    std::vector<int> voted(180, 0);
    for (size_t i = 0; i < acc.size(); ++i) voted[i % 180] |= acc[i] != 0;
    for (int l = 0; l < 180; ++l) EXPECT_EQ(voted[l], l <= 3 || l >= 177) << "column " << l;
}

TEST(HoughEnhancedTransform, ClearsTheWholeDestinationAndKeepsItsShape) {
    Image src = structuredImage(40, 40, 1, 8);
    const std::vector<uint8_t> expected = houghref::enhanced(src.get(), {1, 1, 38, 38}, 5, -90, 90);
    // The accumulator for 38 x 38 pixels has 55 rows, so 15 of the 70 rows and two whole planes
    // lie outside it. All of them must turn from 99 to 0, where the plain transform would keep
    // them.
    Image dst = mvtest::makeImage(180, 70, 3, [](int32_t, int32_t, int32_t) { return 99; });
    ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), dst.out(), 0, 0, 39, 39, 5, -90, 90), MV_OK);
    std::vector<uint8_t> want = expected;
    want.resize(180u * 70u, 0);
    EXPECT_EQ(mvtest::plane(dst.get(), 0), want);
    EXPECT_EQ(mvtest::plane(dst.get(), 1), std::vector<uint8_t>(180u * 70u, 0));
    EXPECT_EQ(mvtest::plane(dst.get(), 2), std::vector<uint8_t>(180u * 70u, 0));
}

// The destination is cleared before the source is read: a destination that
// is the source or a sub-image of it still gives the source's accumulator.
TEST(HoughEnhancedTransform, DestinationSharingTheSourcesPixels) {
    Image src = structuredImage(180, 120, 1, 6);
    // The first call overwrites src, so the reference needs a copy of its own; the same copy
    // restores the pixels for the second call.
    Image original;
    ASSERT_EQ(MV_CreateCopyImage(src.get(), original.out()), MV_OK);
    const Rect rect{20, 30, 70, 80};  // g = 36, 73 rows
    const std::vector<uint8_t> expected = houghref::enhanced(original.get(), rect, 5, -90, 90);
    {
        MVImage* same = src.get();
        ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), &same, rect.left, rect.top, rect.right, rect.bottom, 5, -90, 90), MV_OK);
        EXPECT_EQ(accumulatorRows(src.get(), 73), expected);
    }
    mvtest::copyPixels(original.get(), src.get());
    Image sub;
    // This view is 180 wide and 81 high, enough for the 73 rows, and it overlaps rows 30 ... 80,
    // which the transform reads.
    ASSERT_EQ(MV_CreateMapImage(src.get(), sub.out(), 0, 10, 179, 90), MV_OK);
    ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), sub.out(), rect.left, rect.top, rect.right, rect.bottom, 5, -90, 90), MV_OK);
    EXPECT_EQ(accumulatorRows(sub.get(), 73), expected);
}

// Two-row stripes make every pixel of the middle column vote 4080 into one
// bin of column 0 on each plane; 110 planes over the same bytes put about
// 4.5e9 there, beyond 32 bits. Identical planes add identical votes, so every
// plane's image equals the image of one plane alone.
TEST(HoughEnhancedTransform, CountsBeyondThirtyTwoBits) {
    const int32_t height = 10002, planes = 110;
    // Declared before the images that point into it, so it is destroyed after them.
    std::vector<uint8_t> memory(3u * height);
    // Rows y - 1 and y + 1 always differ by 255, so |Ay| = 16 * 255 = 4080 and Ax = 0 throughout,
    // and both signs of Ay lead to direction 0. The ellipse visits 9999 rows, so 110 planes add up
    // to 4,487,551,200, which 32 bits would wrap to 192,583,904.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < 3; ++x) memory[3u * y + x] = (y / 2) % 2 ? 255 : 0;
    Image src, one;
    MV_CreateEmptyImage(src.out());
    ASSERT_EQ(MV_SetImageProperties(src.get(), memory.data(), static_cast<int32_t>(memory.size()), 3,
                                    height, planes, 1, 3, 0, 0),
              MV_OK);
    ASSERT_EQ(MV_WrapImage(one.out(), memory.data(), static_cast<int32_t>(memory.size()), 3, height, 1, 1, 3, 0),
              MV_OK);
    Image dst;
    // The width is 3, so the margin leaves only column 1; dx is then 0, and column 0 of the
    // accumulator sends every row to the centre bin.
    ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), dst.out(), 0, 0, 2, height - 1, 10, -90, 90), MV_OK);
    // The 110 equal planes multiply each count and the maximum alike, so 255 * count / max
    // truncates to the same byte as for one plane, whose own counts fit 32 bits easily.
    EXPECT_EQ(mvtest::plane(dst.get(), 0), houghref::enhanced(one.get(), {1, 1, 1, height - 2}, 10, -90, 90));
}

}  // namespace
