// colour_region_test.cpp: adding and removing colour regions, expansion and
// segmentation, against references written from the region's definition.
#include "colour/profile_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mvtest;

// Turns the reference's membership flags into a full table: count in the region's cells, 0
// elsewhere. That is the table a profile must hold when one region was added to nothing else.
Counts regionCounts(int32_t colour, double tolerance, int32_t brightness, int32_t count) {
    Counts c{};
    const std::vector<bool> region = referenceRegion(colour, tolerance, brightness);
    for (size_t i = 0; i < c.size(); ++i) c[i] = region[i] ? count : 0;
    return c;
}

// Negative counts are included here, because each comparison with 0 adds 1 whatever the sign.
int32_t occupied(const Counts& c) {
    int32_t n = 0;
    for (int32_t v : c) n += v != 0;
    return n;
}

TEST(AddColourRegionToProfile, RegionsMatchTheirDefinition) {
    struct Case {
        const char* what;
        int32_t colour;
        double tolerance;
        int32_t brightness;
        int32_t expectedCells;  // -1: not stated, only compared with the reference
    };
    // Rows with -1 must still fill more than one cell, so the kernel and the reference cannot pass
    // by both coming out empty.
    const Case cases[] = {
        {"no tolerance: the colour's own cell", 0x8040C0, 0, 0, 1},
        {"a scaled tolerance below 0.001 counts as none", 0xFFFFF0, 0.0001, 0, 1},
        {"brightness tolerance 0 leaves the shell empty", 0x8040C0, 20, 0, 0},
        {"a cone around red", 0xF00000, 10, 40, -1},
        {"green, wide", 0x00C000, 30, 255, -1},
        {"dark colours widen the cone to 45 degrees", 0x102030, 5, 30, -1},
        {"the low nibble of plane 2 is ignored, planes 0 and 1 count whole", 0x8F4F2F, 8, 20, -1},
        {"0x0F0F0F is not black: its magnitude is about 21", 0x0F0F0F, 10, 30, -1},
        {"a shell that includes the black cell", 0x101010, 20, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile profile;
        ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), c.colour, 3, c.tolerance, c.brightness), MV_OK);
        const Counts expected = regionCounts(c.colour, c.tolerance, c.brightness, 3);
        EXPECT_EQ(profile.table(), expected);
        if (c.expectedCells >= 0) {
            EXPECT_EQ(occupied(profile.table()), c.expectedCells);
        } else {
            EXPECT_GT(occupied(profile.table()), 1);
        }
        // Adding again sums; removing clears the region and nothing else.
        ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), c.colour, -1, c.tolerance, c.brightness), MV_OK);
        // The counts 3 and -1 add up to 2 in the region's cells, and cells outside it stay 0.
        EXPECT_EQ(profile.table(), regionCounts(c.colour, c.tolerance, c.brightness, 2));
        // Cell 0x001 serves as a witness for the removal. Outside the region its 7 must survive;
        // inside, it holds 2 + 7 = 9 and must still drop to 0, since removal clears a cell rather
        // than subtracting a count.
        profile.counts()[0x001] += 7;
        const bool inRegion = expected[0x001] != 0;
        ASSERT_EQ(MV_RemoveColourRegionFromProfile(profile.out(), c.colour, c.tolerance, c.brightness), MV_OK);
        Counts left{};
        left[0x001] = inRegion ? 0 : 7;
        EXPECT_EQ(profile.table(), left);
    }
    // The own cell puts plane 0 (byte 2) in the top nibble.
    Profile own;
    // The bytes 0x80, 0x40 and 0xC0 keep their high nibbles 8, 4 and C, which makes cell 0x84C.
    ASSERT_EQ(MV_AddColourRegionToProfile(own.out(), 0x8040C0, 5, 0, 0), MV_OK);
    EXPECT_EQ(own.counts()[0x84C], 5);
}

// Works on cell 0xF00 alone, since two zero tolerances select the colour's own cell. The four
// additions build on each other, so their order matters.
TEST(AddColourRegionToProfile, CellsSaturate) {
    Profile profile;
    ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), 0xF00000, INT32_MAX, 0, 0), MV_OK);
    ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), 0xF00000, 5, 0, 0), MV_OK);
    EXPECT_EQ(profile.counts()[0xF00], INT32_MAX);
    // INT32_MAX + INT32_MIN is exactly -1, which shows that a saturated cell goes on counting as
    // an ordinary number.
    ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), 0xF00000, INT32_MIN, 0, 0), MV_OK);
    EXPECT_EQ(profile.counts()[0xF00], -1);
    // -1 + INT32_MIN would be one below the range and stays at INT32_MIN.
    ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), 0xF00000, INT32_MIN, 0, 0), MV_OK);
    EXPECT_EQ(profile.counts()[0xF00], INT32_MIN);
}

TEST(AddColourRegionToProfile, RefusedArguments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int32_t colour;
        double tolerance;
        int32_t brightness;
    };
    // The upper limits are probed from the refused side: 90 degrees and 256. A brightness
    // tolerance of 255 is accepted in the region test above.
    const Case cases[] = {
        {"black", 0x000000, 10, 10},
        {"below 16 in byte 0 only is black", 0x00000F, 10, 10},
        {"negative colour tolerance", 0xF00000, -0.5, 10},
        {"colour tolerance 90", 0xF00000, 90, 10},
        {"colour tolerance not a number", 0xF00000, nan, 10},
        {"colour tolerance infinite", 0xF00000, inf, 10},
        {"negative brightness tolerance", 0xF00000, 10, -1},
        {"brightness tolerance 256", 0xF00000, 10, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColourProfile* none = nullptr;
        // A refused add must not create a profile, so a null handle stays null and the caller has
        // nothing to free.
        EXPECT_EQ(MV_AddColourRegionToProfile(&none, c.colour, 1, c.tolerance, c.brightness), MV_ERR_PARAMETERS);
        EXPECT_EQ(none, nullptr);
        Profile profile;
        // The count of 1 in cell 0x0F0 shows that the refused removal below left the table as it
        // was.
        ASSERT_EQ(MV_AddColourRegionToProfile(profile.out(), 0x00F000, 1, 0, 0), MV_OK);
        EXPECT_EQ(MV_RemoveColourRegionFromProfile(profile.out(), c.colour, c.tolerance, c.brightness), MV_ERR_PARAMETERS);
        EXPECT_EQ(profile.counts()[0x0F0], 1);
    }
    EXPECT_EQ(MV_AddColourRegionToProfile(nullptr, 0xF00000, 1, 10, 10), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RemoveColourRegionFromProfile(nullptr, 0xF00000, 10, 10), MV_ERR_PARAMETERS);
    // Nothing to remove from an empty handle.
    ColourProfile* none = nullptr;
    EXPECT_EQ(MV_RemoveColourRegionFromProfile(&none, 0xF00000, 10, 10), MV_ERR_PARAMETERS);
    EXPECT_EQ(none, nullptr);
    ForeignProfile foreign;
    ColourProfile* stale = foreign.get();
    // A handle the library does not know gives MV_ERR_INTERNAL, unlike a null one, which gives
    // MV_ERR_PARAMETERS. The foreign table must not be written either.
    EXPECT_EQ(MV_AddColourRegionToProfile(&stale, 0xF00000, 1, 10, 10), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_RemoveColourRegionFromProfile(&stale, 0xF00000, 10, 10), MV_ERR_INTERNAL);
    EXPECT_EQ(foreign.counts[0xF00], 0);
}

// A profile of a few scattered cells, with a negative one and the black cell.
Counts scattered(bool withBlack) {
    Counts c{};
    c[0xF00] = 10;
    c[0xE11] = 3;
    c[0x0C0] = 7;
    c[0x468] = 1;
    c[0x8A2] = -20;  // ignored by expansion, never a centre
    if (withBlack) c[0x000] = 4;
    return c;
}

// The expansion works in place, so the expected table is computed from the case's own copy of the
// input. Two checks after the loop do without the reference: the region around the black cell and
// the saturated sum.
TEST(ExpandColourProfile, SumsTheRegionsAroundOccupiedCells) {
    struct Case {
        const char* what;
        Counts in;
        double tolerance;
        int32_t brightness;
    };
    // 0xF00 and 0xE00 are both pure plane 0, with values 240 and 224. They differ by 16 in
    // brightness and not in direction, so with tolerances 20 and 60 their regions overlap and the
    // sum exceeds 32 bits.
    Counts saturating{};
    saturating[0xF00] = INT32_MAX;
    saturating[0xE00] = INT32_MAX;
    const Case cases[] = {
        {"scattered cells", scattered(false), 12, 30},
        {"the black cell: the brightness shell alone decides", scattered(true), 12, 30},
        {"the black cell with no colour tolerance", scattered(true), 0, 50},
        {"colour tolerance only: the regions are the own cells", scattered(true), 10, 0},
        {"overlapping regions saturate", saturating, 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile profile;
        profile.set(c.in);
        ASSERT_EQ(MV_ExpandColourProfile(profile.get(), c.tolerance, c.brightness), MV_OK);
        EXPECT_EQ(profile.table(), referenceExpand(c.in, c.tolerance, c.brightness));
    }
    // Around the black cell with brightness 50: every cell of magnitude below 50.
    Counts black{};
    black[0] = 2;
    Profile profile;
    profile.set(black);
    ASSERT_EQ(MV_ExpandColourProfile(profile.get(), 0, 50), MV_OK);
    for (int32_t cell = 0; cell < 4096; ++cell) {
        // A cell stands for the lowest value of its nibbles, so cell 0x031 becomes 0, 48, 16.
        const int32_t v0 = (cell >> 8) * 16, v1 = ((cell >> 4) & 15) * 16, v2 = (cell & 15) * 16;
        // The magnitude is truncated before the comparison. Cell 0x022 gives 45.25, so 45, and is
        // inside; cell 0x031 gives 50.6, so 50, and is outside.
        const bool inside = static_cast<int32_t>(std::sqrt(double(v0 * v0 + v1 * v1 + v2 * v2))) < 50;
        ASSERT_EQ(profile.counts()[cell], inside ? 2 : 0) << cell;
    }
    // Saturated, not wrapped: the two regions overlap on cell 0xF00.
    Profile big;
    big.set(saturating);
    ASSERT_EQ(MV_ExpandColourProfile(big.get(), 20, 60), MV_OK);
    EXPECT_EQ(big.counts()[0xF00], INT32_MAX);
}

TEST(SegmentProfile, GrowsFromTheDominantCell) {
    // A taught photograph-like profile: two colour clusters, the larger one red.
    Image image = makeImage(40, 20, 3, [](int32_t x, int32_t y, int32_t p) {
        // Red covers 28 of the 40 columns, 560 pixels against 240 blue ones. The small variations
        // spread each cluster over several neighbouring cells.
        const int32_t red[3] = {200 + (x * 7 + y) % 40, 20 + (x * 3) % 30, 30 + y % 20};
        const int32_t blue[3] = {10 + y % 20, 40 + x % 30, 180 + (x + y) % 60};
        return x < 28 ? red[p] : blue[p];
    });
    Profile taught;
    ASSERT_EQ(MV_GetColourProfile(image.get(), 0, 0, 39, 19, taught.out()), MV_OK);
    // The black cell has the largest count, 9, with two grey cells near it that may or may not
    // fall into its region.
    Counts withBlack{};
    withBlack[0] = 9;
    withBlack[0x111] = 5;
    withBlack[0x222] = 4;
    Counts negative{};
    // With -3 everywhere the table has a largest value but no positive count to grow from.
    negative.fill(-3);
    Counts ties{};
    // Both cells hold 6. 0x0F0 has the lower index and must therefore be taken as the dominant
    // cell.
    ties[0x0F0] = 6;
    ties[0xF00] = 6;
    struct Case {
        const char* what;
        Counts in;
        double tolerance;
        int32_t brightness;
    };
    const Case cases[] = {
        {"taught profile, narrow", taught.table(), 8, 20},
        {"taught profile, wide", taught.table(), 25, 80},
        {"dominant black cell", withBlack, 10, 40},
        {"all counts negative", negative, 10, 40},
        {"ties go to the first cell", ties, 10, 30},
        {"brightness 0: the region is empty", taught.table(), 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile input;
        input.set(c.in);
        Profile old;
        ASSERT_EQ(MV_AddColourRegionToProfile(old.out(), 0x00F000, 1, 0, 0), MV_OK);
        // The variable is a second copy of the handle, so the call can overwrite it while old
        // still refers to the first profile.
        ColourProfile* variable = old.get();
        ASSERT_EQ(MV_SegmentProfile(input.get(), &variable, c.tolerance, c.brightness), MV_OK);
        // Takes over the new handle that the call left in the variable, so that the result has an
        // owner of its own.
        Profile result;
        *result.out() = variable;
        ASSERT_NE(variable, old.get());
        EXPECT_EQ(result.table(), referenceSegment(c.in, c.tolerance, c.brightness));
        // Segmentation reads its input without changing it, unlike the expansion, which overwrites
        // the profile it is given.
        EXPECT_EQ(input.table(), c.in);
        EXPECT_EQ(old.counts()[0x0F0], 1);  // the old result stays alive
    }
}

TEST(ExpandAndSegment, RefusedArguments) {
    Profile profile;
    profile.set(scattered(false));
    ForeignProfile foreign;
    ColourProfile* result = nullptr;
    struct Case {
        const char* what;
        ColourProfile* profile;
        double tolerance;
        int32_t brightness;
        int32_t code;
    };
    // Both functions must answer the same bad input with the same code. Zero for both tolerances
    // is refused, although either one alone may be 0, as the cases above show.
    const Case cases[] = {
        {"no profile", nullptr, 10, 10, MV_ERR_PARAMETERS},
        {"foreign profile", foreign.get(), 10, 10, MV_ERR_INTERNAL},
        {"both tolerances zero", profile.get(), 0, 0, MV_ERR_PARAMETERS},
        {"colour tolerance 90", profile.get(), 90, 10, MV_ERR_PARAMETERS},
        {"colour tolerance not a number", profile.get(), std::nan(""), 10, MV_ERR_PARAMETERS},
        {"brightness tolerance 300", profile.get(), 10, 300, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MV_ExpandColourProfile(c.profile, c.tolerance, c.brightness), c.code);
        // The result starts as null and is shared by the cases, so a profile created by a refused
        // call would show up here.
        EXPECT_EQ(MV_SegmentProfile(c.profile, &result, c.tolerance, c.brightness), c.code);
        EXPECT_EQ(result, nullptr);
    }
    // Four of the refused cases passed this profile to the in-place expansion, which must have
    // failed before its first write.
    EXPECT_EQ(profile.table(), scattered(false));
    EXPECT_EQ(MV_SegmentProfile(profile.get(), nullptr, 10, 10), MV_ERR_PARAMETERS);
}

}  // namespace
