// The locator: a taught band found again where it moved, its patterns
// checked there, the window and image checks, and the state a failed
// training keeps. The locator state is library-wide: every test trains first.
#include "support/degrade.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace mvtest;

namespace {

constexpr int32_t kWidth = 200, kHeight = 60, kBandLeft = 40, kBandWidth = 80;

// Paper with a band of random dark and light vertical stripes in rows
// rowTop ... rowBottom, columns bandLeft ... bandLeft + bandWidth - 1; the
// stripes are the same for every placement of the band.
Grey bandImage(int32_t bandLeft, int32_t width = kWidth, int32_t height = kHeight, int32_t rowTop = 10,
               int32_t rowBottom = 45) {
    Grey g = blankGrey(width, height, 200);
    std::mt19937 random(5);
    std::vector<uint8_t> stripes;
    bool dark = true;
    while (stripes.size() < static_cast<size_t>(kBandWidth)) {
        const int32_t run = 2 + static_cast<int32_t>(random() % 6);
        for (int32_t i = 0; i < run; ++i) stripes.push_back(dark ? 40 : 190);
        dark = !dark;
    }
    for (int32_t y = rowTop; y <= rowBottom; ++y)
        for (int32_t x = 0; x < kBandWidth; ++x)
            if (bandLeft + x >= 0 && bandLeft + x < width) g.at(bandLeft + x, y) = stripes[static_cast<size_t>(x)];
    return g;
}

struct ShowGo {
    int32_t left = -1, right = -1, top = -1, bottom = -1, score = -1;
};

int32_t useShowGo(MVImage* image, ShowGo& r, int32_t minScore = 0) {
    return UseShowGo(image, &r.left, &r.right, &r.top, &r.bottom, &r.score, minScore);
}

int32_t trainBand(MVImage* image, int32_t minPatterns = 1) {
    return TrainShowGo(image, kBandLeft, 0, kBandLeft + kBandWidth - 1, kHeight, 0, minPatterns);
}

}  // namespace

TEST(Locator, FindsTheTaughtBandWhereItMoved) {
    Image taught = toImage(bandImage(kBandLeft));
    ASSERT_EQ(trainBand(taught.get()), MV_OK);
    for (int32_t shift : {0, 7, -13, 30}) {
        SCOPED_TRACE(shift);
        Image moved = toImage(bandImage(kBandLeft + shift));
        int32_t offset = -1, score = -1;
        ASSERT_EQ(FindLocator(moved.get(), &offset, &score), MV_OK);
        EXPECT_EQ(offset, kBandLeft + shift);
        EXPECT_EQ(score, 100);
        ShowGo r;
        ASSERT_EQ(useShowGo(moved.get(), r), MV_OK);
        EXPECT_EQ(r.left, kBandLeft + shift);
        EXPECT_EQ(r.right, kBandLeft + shift + kBandWidth);
        EXPECT_EQ(r.score, 100);
        // The band search starts at the strip that first reaches the print.
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.bottom, 45);
        ShowGo strict;
        ASSERT_EQ(useShowGo(moved.get(), strict, 101), MV_OK);
        EXPECT_EQ(strict.score, 0) << "below the minimum score";
    }
}

TEST(Locator, ChecksFailWhereTheBandIsMissingOrCutOff) {
    Image taught = toImage(bandImage(kBandLeft));
    ASSERT_EQ(trainBand(taught.get()), MV_OK);
    // A blank page: no offset scores, so the previous offset stays; no
    // placement beats a quarter of a pattern's defined bytes, so every match
    // fails: score 0 and the extent of no match.
    ShowGo r;
    ASSERT_EQ(useShowGo(taught.get(), r), MV_OK);
    ASSERT_EQ(r.left, kBandLeft);
    Image blank = toImage(blankGrey(kWidth, kHeight, 200));
    ASSERT_EQ(useShowGo(blank.get(), r), MV_OK);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.left, kBandLeft);
    EXPECT_EQ(r.top, kHeight - 1);
    EXPECT_EQ(r.bottom, 0);
    // Offsets stop at width - N - 1: a band against the right edge is found
    // one column to its left.
    Image edge = toImage(bandImage(kWidth - kBandWidth));
    int32_t offset = -1, score = -1;
    ASSERT_EQ(FindLocator(edge.get(), &offset, &score), MV_OK);
    EXPECT_EQ(offset, kWidth - kBandWidth - 1);
    EXPECT_LT(score, 100);
}

TEST(Locator, TallWindowsSumIn64Bits) {
    // 900 rows: an edge value reaches 255 * 900, its square 5 * 10^10.
    const int32_t height = 900;
    Image taught = toImage(bandImage(kBandLeft, kWidth, height, 0, height - 1));
    ASSERT_EQ(TrainLocator(taught.get(), kBandLeft, 0, kBandLeft + kBandWidth - 1, height), MV_OK);
    Image moved = toImage(bandImage(kBandLeft + 9, kWidth, height, 0, height - 1));
    int32_t offset = -1, score = -1;
    ASSERT_EQ(FindLocator(moved.get(), &offset, &score), MV_OK);
    EXPECT_EQ(offset, kBandLeft + 9);
    EXPECT_EQ(score, 100);
}

TEST(Locator, WindowChecks) {
    Image image = toImage(bandImage(kBandLeft));
    struct Case {
        const char* what;
        int32_t left, top, right, bottom;
        int32_t expected;
    };
    const Case cases[] = {
        {"right - left equal to half the width", 10, 0, 110, 60, MV_OK},
        {"one column wider", 10, 0, 111, 60, MV_ERR_TOO_MANY_RESULTS},
        {"left below 0", -1, 0, 50, 60, MV_ERR_TOO_MANY_RESULTS},
        {"right at the width", 150, 0, 200, 60, MV_ERR_TOO_MANY_RESULTS},
        {"left at right", 50, 0, 50, 60, MV_ERR_TOO_MANY_RESULTS},
        {"top below 0", 10, -1, 50, 60, MV_ERR_TOO_MANY_RESULTS},
        {"bottom past the height", 10, 0, 50, 61, MV_ERR_TOO_MANY_RESULTS},
        {"top at bottom", 10, 30, 50, 30, MV_ERR_TOO_MANY_RESULTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrainLocator(image.get(), c.left, c.top, c.right, c.bottom), c.expected);
        if (c.expected != MV_OK) {
            EXPECT_EQ(TrainShowGo(image.get(), c.left, c.top, c.right, c.bottom, 0, 0), c.expected);
        }
    }
    // A refused window keeps the last training.
    ASSERT_EQ(trainBand(image.get()), MV_OK);
    EXPECT_EQ(TrainShowGo(image.get(), 10, 0, 111, 60, 0, 0), MV_ERR_TOO_MANY_RESULTS);
    EXPECT_EQ(TrainLocator(image.get(), 10, 0, 111, 60), MV_ERR_TOO_MANY_RESULTS);
    Image moved = toImage(bandImage(kBandLeft + 5));
    ShowGo r;
    ASSERT_EQ(useShowGo(moved.get(), r), MV_OK);
    EXPECT_EQ(r.left, kBandLeft + 5);
    EXPECT_EQ(r.score, 100);
    // Fewer rows than the taught bottom.
    Image shorter = toImage(bandImage(kBandLeft, kWidth, kHeight - 1));
    int32_t offset = -1, score = -1;
    EXPECT_EQ(FindLocator(shorter.get(), &offset, &score), MV_ERR_TOO_MANY_RESULTS);
    EXPECT_EQ(offset, -1);
    ShowGo s;
    EXPECT_EQ(useShowGo(shorter.get(), s), MV_ERR_TOO_MANY_RESULTS);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.left, -1);
}

TEST(Locator, ImageChecksComeFirst) {
    Image image = toImage(bandImage(kBandLeft));
    Image empty;
    ASSERT_EQ(MV_CreateImage(empty.out(), 0, 0, 1), MV_OK);
    MVImage foreign = *image.get();
    struct Case {
        const char* what;
        MVImage* image;
        int32_t expected;
    };
    const Case cases[] = {
        {"no image", nullptr, MV_ERR_PARAMETERS},
        {"an unregistered image", &foreign, MV_ERR_INTERNAL},
        {"an image without pixels", empty.get(), MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t offset = -1, score = -1;
        ShowGo r;
        EXPECT_EQ(TrainLocator(c.image, 10, 0, 50, 60), c.expected);
        EXPECT_EQ(TrainShowGo(c.image, 10, 0, 50, 60, 0, 0), c.expected);
        EXPECT_EQ(FindLocator(c.image, &offset, &score), c.expected);
        EXPECT_EQ(useShowGo(c.image, r), c.expected);
        EXPECT_EQ(offset, -1);
        EXPECT_EQ(r.score, -1);
    }
    int32_t offset = 0;
    EXPECT_EQ(FindLocator(image.get(), &offset, nullptr), MV_ERR_PARAMETERS);
}

TEST(Locator, NarrowWindowKeepsThePreviousOffset) {
    Image taught = toImage(bandImage(kBandLeft));
    ASSERT_EQ(TrainLocator(taught.get(), kBandLeft, 0, kBandLeft + kBandWidth - 1, kHeight), MV_OK);
    Image moved = toImage(bandImage(kBandLeft + 11));
    int32_t offset = -1, score = -1;
    ASSERT_EQ(FindLocator(moved.get(), &offset, &score), MV_OK);
    ASSERT_EQ(offset, kBandLeft + 11);
    // Four columns: no edge entries, every offset undefined.
    ASSERT_EQ(TrainLocator(taught.get(), kBandLeft, 0, kBandLeft + 3, kHeight), MV_OK);
    ASSERT_EQ(FindLocator(taught.get(), &offset, &score), MV_OK);
    EXPECT_EQ(offset, kBandLeft + 11);
    EXPECT_EQ(score, 0);
}

TEST(Locator, PatternCounts) {
    Image image = toImage(bandImage(kBandLeft));
    // Too few patterns: code 1, the patterns made stay and check the band.
    EXPECT_EQ(trainBand(image.get(), 1000), MV_ERR_DIMENSIONS);
    ShowGo r;
    ASSERT_EQ(useShowGo(image.get(), r), MV_OK);
    EXPECT_EQ(r.score, 100);

    // Print in the nine centre rows only: the strips that reach the centre's
    // contrast form a band of 19 rows, too few, and the rows after it are
    // too few as well: MV_OK and no patterns, whatever the minimum. The
    // locator alone then decides the score; no pattern gives the extent.
    Image thin = toImage(bandImage(kBandLeft, kWidth, kHeight, 26, 34));
    EXPECT_EQ(TrainShowGo(thin.get(), kBandLeft, 0, kBandLeft + kBandWidth - 1, kHeight, 0, 5), MV_OK);
    ShowGo none;
    ASSERT_EQ(useShowGo(thin.get(), none), MV_OK);
    EXPECT_EQ(none.top, kHeight - 1);
    EXPECT_EQ(none.bottom, 0);
    EXPECT_EQ(none.score, 100);

    // Horizontal stripes: every column alike, the features constant: no
    // patterns, code 1 when at least one is asked for.
    Grey stripes = blankGrey(kWidth, kHeight, 200);
    for (int32_t y = 10; y < 46; y += 3)
        for (int32_t x = 0; x < kWidth; ++x) stripes.at(x, y) = 40;
    Image striped = toImage(stripes);
    EXPECT_EQ(TrainShowGo(striped.get(), kBandLeft, 0, kBandLeft + kBandWidth - 1, kHeight, 0, 1),
              MV_ERR_DIMENSIONS);
    EXPECT_EQ(TrainShowGo(striped.get(), kBandLeft, 0, kBandLeft + kBandWidth - 1, kHeight, 0, 0), MV_OK);
}

TEST(Locator, ColourAndSubImageSources) {
    Grey band = bandImage(kBandLeft);
    Image colour = toColourImage(band, 0, 77);
    ASSERT_EQ(trainBand(colour.get()), MV_OK);
    Image moved = toImage(bandImage(kBandLeft + 6));
    ShowGo r;
    ASSERT_EQ(useShowGo(moved.get(), r), MV_OK);
    EXPECT_EQ(r.left, kBandLeft + 6);
    EXPECT_EQ(r.score, 100);
    // A sub-image at an odd offset: positions in its own coordinates.
    Image wide = toImage(bandImage(kBandLeft + 20, kWidth + 40));
    Image sub;
    ASSERT_EQ(MV_CreateMapImage(wide.get(), sub.out(), 13, 0, 13 + kWidth - 1, kHeight - 1), MV_OK);
    ASSERT_EQ(useShowGo(sub.get(), r), MV_OK);
    EXPECT_EQ(r.left, kBandLeft + 7);
    EXPECT_EQ(r.score, 100);
}
