// band_profile_test.cpp: the band stages on their own: band ends inside the
// image, profiles of symbols that rows cannot read.
#include "barcode/band_readers.h"
#include "support/images.h"
#include "support/symbols.h"

#include <gtest/gtest.h>

namespace {

using namespace mv::barcode;

// A picture in memory of exactly its pixels, so that a row past the last
// one is a read outside the buffer.
struct Exact {
    std::vector<uint8_t> pixels;
    mv::PlaneView view;
};
Exact exact(const mvtest::Grey& grey) {
    Exact e{grey.pixels, {}};
    e.view = {e.pixels.data(), 1, grey.width, grey.width, grey.height};
    return e;
}

TEST(BarcodeBands, BandsEndInsideImagesWhoseHeightIsAMultipleOf14) {
    mvtest::Drawing d;
    d.barHeight = 28;
    d.margin = 0;
    d.quietModules = 12;
    // Noise that no single row survives; bands of four rows and more do.
    mvtest::Grey grey = mvtest::drawSymbol(mvtest::zintModules(mvtest::Symbol::Code39, "BAND"), d);
    mvtest::addNoise(grey, 45, 7);
    ASSERT_EQ(grey.height, 28);
    Exact e = exact(grey);
    ReadingState state;
    runCode39BandStage(e.view, state);
    EXPECT_EQ(state.first.text, "BAND");
    EXPECT_EQ(state.symbology, kCode39);
    EXPECT_EQ(state.first.direction, kBandForward);

    mvtest::Grey numeric = mvtest::drawSymbol(mvtest::numericModules("2718" + mvtest::numericCheck("2718")), d);
    mvtest::addNoise(numeric, 45, 8);
    e = exact(numeric);
    state = {};
    runNumericBandStage(e.view, state);
    EXPECT_EQ(state.first.text, "2718");
    EXPECT_EQ(state.symbology, kNumeric);
}

TEST(BarcodeBands, FlatProfilesHoldNoElements) {
    std::vector<int64_t> flat(50, 0), faint(50, 0);
    for (size_t x = 0; x < faint.size(); x += 4) faint[x] = 15 * 10;  // 15 levels over 10 rows
    std::vector<Element> elements;
    profileElements(flat, 10, elements);
    EXPECT_TRUE(elements.empty());
    profileElements(faint, 10, elements);
    EXPECT_TRUE(elements.empty());
    faint[0] = 16 * 10;
    profileElements(faint, 10, elements);
    EXPECT_FALSE(elements.empty());
}

}  // namespace
