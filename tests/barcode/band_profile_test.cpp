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
    runCode39BandStage(BandProfiles(e.view, bandBoundaries(28)), e.view, state);
    EXPECT_EQ(state.first.text, "BAND");
    EXPECT_EQ(state.symbology, kCode39);
    EXPECT_EQ(state.first.direction, kBandForward);

    mvtest::Grey numeric = mvtest::drawSymbol(mvtest::numericModules("2718" + mvtest::numericCheck("2718")), d);
    mvtest::addNoise(numeric, 45, 8);
    e = exact(numeric);
    state = {};
    runNumericBandStage(BandProfiles(e.view, bandBoundaries(28)), e.view, state);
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

TEST(BarcodeBands, ProfilesFromRowSnapshotsEqualDirectSums) {
    mvtest::Image image = mvtest::randomImage(37, 45, 1, 9);
    const mv::PlaneView view = mv::planeView(image.get(), 0);
    const BandProfiles bands(view, bandBoundaries(45));
    std::vector<int64_t> fromSnapshots, direct;
    for (double span : {kCode39Span, kNumericSpan}) {
        for (int32_t k = 0; k < kBands; ++k) {
            const BandRows band = bandRows(45, span, k);
            bands.profile(band.y0, band.y1, fromSnapshots);
            bandProfile(view, band.y0, band.y1, direct);
            EXPECT_EQ(fromSnapshots, direct) << "band " << k << " span " << span;
        }
    }
    // Rows that are no band's still give their sums.
    bands.profile(3, 5, fromSnapshots);
    bandProfile(view, 3, 5, direct);
    EXPECT_EQ(fromSnapshots, direct);
}

// Elements of a zint symbol at `narrow` pixels a module between quiet zones
// of 15 pixels.
std::vector<Element> symbolElements(const mvtest::Modules& modules, double narrow) {
    std::vector<Element> e{{0.0, 15.0}};
    for (size_t x = 0; x < modules.size();) {
        size_t run = 1;
        while (x + run < modules.size() && modules[x + run] == modules[x]) ++run;
        e.push_back({e.back().start + e.back().width, narrow * static_cast<double>(run)});
        x += run;
    }
    e.push_back({e.back().start + e.back().width, 15.0});
    return e;
}

TEST(BarcodeBands, Code39ProfileCharactersNeedClassesThatStandApart) {
    std::vector<Element> e = symbolElements(mvtest::zintModules(mvtest::Symbol::Code39, "CODE-39"), 1.5);
    std::string text;
    int32_t position = -1;
    ASSERT_TRUE(readCode39Profile(e, text, position));
    EXPECT_EQ(text, "CODE-39");
    EXPECT_EQ(position, 15);
    // The C (wide, narrow, wide, narrow, narrow, wide, narrow, narrow, narrow)
    // as a noisy band measured it: settled, it would be a W.
    const double measured[9] = {2.31, 2.25, 2.49, 1.39, 2.01, 2.20, 1.78, 1.83, 1.86};
    for (size_t k = 0; k < 9; ++k) e[11 + k].width = measured[k];
    EXPECT_FALSE(readCode39Profile(e, text, position)) << text;
}

}  // namespace
