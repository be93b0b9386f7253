// point_maps_test.cpp: the table engine and the exports that fill its table,
// posterisation, saturation of extreme factors, layouts and result codes.
#include "pixel/pixel_layouts.h"
#include "pixel/point_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using mvtest::Image;
using Map = std::function<int32_t(MVImage*, MVImage**)>;

// One line holding every byte value 0 .. 255.
Image everyValue() {
    // The callback returns x, so the byte at index i is i. A mapped copy of this image is
    // therefore the lookup table itself, indexed by input value.
    return mvtest::makeImage(256, 1, 1, [](int32_t x, int32_t, int32_t) { return x; });
}

// The table that an export applied, read back from the map of every value.
std::vector<uint8_t> tableOf(const Map& map) {
    // The destination starts as a null handle, so the export has to create it.
    Image src = everyValue(), dest;
    EXPECT_EQ(map(src.get(), dest.out()), MV_OK);
    // EXPECT_EQ does not stop on failure, so the destination may still be null here. The empty
    // vector then fails the callers' comparisons instead of a null image being read.
    return dest.get() ? mvtest::plane(dest.get(), 0) : std::vector<uint8_t>{};
}

TEST(PointMaps, TableEntriesOfEachRule) {
    // Each pair holds an input value and the output expected for it. The pairs sit at the points
    // where a rule changes, such as both ends of a range or the first value that reaches a limit.
    struct Case {
        const char* what;
        Map map;
        std::vector<std::pair<int, int>> inputToOutput;
    };
    // Products are truncated and then limited: 3 * 1.5 = 4.5 gives 4, and 171 * 1.5 = 256.5 gives
    // 255. A negative rescale factor works on the distance from white: at factor -2, input 200
    // lies 55 below 255, so the result is 255 - 110 = 145. At factor -0.5, input 254 has distance
    // 1, and -0.5 truncates to 0, which leaves 255; input 0 gives -127.5, truncated to -127, hence
    // 128. Posterise keeps the upper four bits and sets bit 3: 37 is 0x25, which becomes 0x28 =
    // 40.
    const Case cases[] = {
        {"AddValue -300 gives 0 everywhere", [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, -300); },
         {{0, 0}, {128, 0}, {255, 0}}},
        {"AddValue 300 gives 255 everywhere", [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, 300); },
         {{0, 255}, {255, 255}}},
        {"AddValue 0 copies", [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, 0); },
         {{0, 0}, {77, 77}, {255, 255}}},
        {"AddValue 10 limits at the top", [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, 10); },
         {{0, 10}, {245, 255}, {250, 255}}},
        {"MultiplyValue 1.5", [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, 1.5); },
         {{100, 150}, {171, 255}, {3, 4}}},
        {"MultiplyValue 0.5 truncates", [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, 0.5); },
         {{3, 1}, {255, 127}}},
        {"MultiplyValue -1 gives 0", [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, -1.0); },
         {{0, 0}, {1, 0}, {255, 0}}},
        {"NegateImage", [](MVImage* s, MVImage** d) { return MV_NegateImage(s, d); },
         {{0, 255}, {200, 55}, {255, 0}}},
        {"Binarise 100..200 includes both ends", [](MVImage* s, MVImage** d) { return MV_Binarise(s, d, 100, 200); },
         {{99, 0}, {100, 255}, {200, 255}, {201, 0}}},
        {"Binarise with low above high gives 0", [](MVImage* s, MVImage** d) { return MV_Binarise(s, d, 200, 100); },
         {{99, 0}, {150, 0}, {201, 0}}},
        {"ExtractRange 100..200", [](MVImage* s, MVImage** d) { return MV_ExtractRange(s, d, 100, 200); },
         {{150, 150}, {50, 0}, {100, 100}, {201, 0}}},
        {"RescaleImage offset 0 factor 2", [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 0, 2.0); },
         {{100, 200}, {128, 255}}},
        {"RescaleImage offset -50 factor 1", [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, -50, 1.0); },
         {{30, 0}, {80, 30}}},
        {"RescaleImage factor -2 scales from white",
         [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 0, -2.0); },
         {{255, 255}, {200, 145}, {100, 0}}},
        {"RescaleImage factor -0.5 truncates the scaled distance toward zero",
         [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 0, -0.5); },
         {{254, 255}, {253, 254}, {0, 128}}},
        {"Posterise", [](MVImage* s, MVImage** d) { return MV_Posterise(s, d); },
         {{0, 8}, {37, 40}, {255, 248}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> table = tableOf(c.map);
        // The lookups below index up to 255, so a short or empty table has to end the test here.
        ASSERT_EQ(table.size(), 256u) << c.what;
        for (auto [in, out] : c.inputToOutput) EXPECT_EQ(table[static_cast<size_t>(in)], out) << c.what << ", input " << in;
    }
}

// Factors and offsets beyond the 32-bit range saturate instead of wrapping.
TEST(PointMaps, ExtremeFactorsSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds an expected table whose entry 0 may differ from the other 255, because 0 times a huge
    // factor is still 0 while every other input reaches a limit.
    auto constant = [](int zero, int rest) {
        std::vector<uint8_t> t(256, static_cast<uint8_t>(rest));
        t[0] = static_cast<uint8_t>(zero);
        return t;
    };
    struct Case {
        const char* what;
        Map map;
        std::vector<uint8_t> expected;
    };
    // With a factor of -1e300 the sign of the distance 255 - i - offset decides the result. Offset
    // INT32_MIN makes that distance hugely positive, the product hugely negative and the entry 0;
    // offset INT32_MAX turns both signs round and gives 255. With an infinite factor, a zero input
    // or a zero distance would give 0 * inf, which is NaN in IEEE arithmetic. The expected tables
    // therefore pin those single entries: 0 for MultiplyValue, and 255 at white for RescaleImage.
    const Case cases[] = {
        {"MultiplyValue 1e12: every non-zero value to 255",
         [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, 1e12); }, constant(0, 255)},
        {"MultiplyValue -1e12: every value to 0",
         [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, -1e12); }, constant(0, 0)},
        {"MultiplyValue +inf: 0 stays 0 (no NaN product), the rest 255",
         [=](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, inf); }, constant(0, 255)},
        {"MultiplyValue NaN gives 0", [=](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, nan); },
         constant(0, 0)},
        {"AddValue INT32_MAX does not overflow",
         [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, INT32_MAX); }, constant(255, 255)},
        {"AddValue INT32_MIN does not overflow",
         [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, INT32_MIN); }, constant(0, 0)},
        {"RescaleImage offset INT32_MAX, factor 1",
         [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, INT32_MAX, 1.0); }, constant(255, 255)},
        {"RescaleImage offset INT32_MIN, factor 1",
         [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, INT32_MIN, 1.0); }, constant(0, 0)},
        {"RescaleImage offset INT32_MIN, factor -1e300: far from white limits at 0",
         [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, INT32_MIN, -1e300); }, constant(0, 0)},
        {"RescaleImage offset INT32_MAX, factor -1e300: beyond white limits at 255",
         [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, INT32_MAX, -1e300); }, constant(255, 255)},
        {"RescaleImage factor -inf: only white stays white",
         [=](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 0, -inf); },
         [] {
             // The lambda is called on the spot, because white is the one entry that differs here
             // and constant() can only single out entry 0.
             std::vector<uint8_t> t(256, 0);
             t[255] = 255;
             return t;
         }()},
        {"RescaleImage factor NaN gives 0", [=](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 0, nan); },
         constant(0, 0)},
    };
    // Comparing whole vectors also checks the length, so an empty table from a failed call cannot
    // pass.
    for (const Case& c : cases) EXPECT_EQ(tableOf(c.map), c.expected) << c.what;
}

// Every table-filling export over all of 0 .. 255 against its rule written out.
TEST(PointMaps, WholeTablesMatchTheirRules) {
    // The limits are applied while the value is still a double, because converting a double
    // outside 0 .. 255 to uint8_t is undefined behaviour. The cast then drops any fraction.
    auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    struct Case {
        const char* what;
        Map map;
        std::function<uint8_t(int)> rule;
    };
    // The rules fix where truncation happens. RescaleImage 10, -1.3 truncates the scaled distance
    // before adding it to 255: input 200 has distance 45, and -58.5 becomes -58, which gives 197.
    // Truncating the final sum 196.5 would give 196. For a positive factor the offset is added
    // before scaling: input 1 with 20 and 0.8 gives 0.8 * 21 = 16.8, hence 16.
    const Case cases[] = {
        {"AddValue -37", [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, -37); },
         [=](int i) { return clamp(i - 37); }},
        {"MultiplyValue 1.37", [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, 1.37); },
         [=](int i) { return clamp(std::trunc(i * 1.37)); }},
        {"RescaleImage 20, 0.8", [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 20, 0.8); },
         [=](int i) { return clamp(std::trunc(0.8 * (i + 20))); }},
        {"RescaleImage 10, -1.3", [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 10, -1.3); },
         [=](int i) { return clamp(255 + std::trunc(-1.3 * (255 - i - 10))); }},
        {"ExtractRange 3, 250", [](MVImage* s, MVImage** d) { return MV_ExtractRange(s, d, 3, 250); },
         [](int i) { return static_cast<uint8_t>(i >= 3 && i <= 250 ? i : 0); }},
        {"Binarise 0, 0", [](MVImage* s, MVImage** d) { return MV_Binarise(s, d, 0, 0); },
         [](int i) { return static_cast<uint8_t>(i == 0 ? 255 : 0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> expected(256);
        for (int i = 0; i < 256; ++i) expected[static_cast<size_t>(i)] = c.rule(i);
        EXPECT_EQ(tableOf(c.map), expected) << c.what;
    }
}

// The engine and posterisation over every layout as source and destination,
// mono and colour, odd widths, against table[byte] per plane.
TEST(PointMaps, AllLayoutsGiveTheSameBytes) {
    // A fixed seed makes the table the same in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    uint8_t table[256];
    for (uint8_t& entry : table) entry = static_cast<uint8_t>(rng());
    // The map runs the export on whole images; the rule gives the expected result for a single
    // byte, independent of any layout.
    struct Op {
        const char* name;
        Map map;
        std::function<uint8_t(uint8_t)> rule;
    };
    // The PixelMap lambdas hold the table by reference, so it must outlive this array and stay
    // unchanged while the loops run.
    const Op ops[] = {
        {"PixelMap", [&](MVImage* s, MVImage** d) { return MV_PixelMap(s, d, table); },
         [&](uint8_t v) { return table[v]; }},
        {"Posterise", [](MVImage* s, MVImage** d) { return MV_Posterise(s, d); },
         [](uint8_t v) { return static_cast<uint8_t>((v & 0xF0) | 8); }},
    };
    const auto& all = pixeltest::layouts();
    for (const Op& op : ops)
        for (int32_t planes : {1, 3})
            for (int32_t width : pixeltest::oddWidths())
                for (size_t i = 0; i < all.size(); ++i) {
                    const auto& ls = all[i];
                    // Moving on by three places, with wrap-around, pairs unlike layouts without
                    // testing every combination. The step is a permutation of the indices, so each
                    // layout serves once as source and once as destination for each width and
                    // plane count.
                    const auto& ld = all[(i + 3) % all.size()];
                    SCOPED_TRACE(std::string(op.name) + ", src " + ls.what + ", dest " + ld.what +
                                 ", width " + std::to_string(width) + ", planes " + std::to_string(planes));
                    Image content = mvtest::randomImage(width, 5, planes, static_cast<uint32_t>(i + 11));
                    // The expectation comes from the plain content image, before any special
                    // layout is involved, so one list of bytes serves both the separate and the
                    // in-place call.
                    std::vector<uint8_t> expected = mvtest::allPlanes(content.get());
                    for (uint8_t& v : expected) v = op.rule(v);
                    pixeltest::LaidOut s = pixeltest::layOut(ls, width, 5, planes, content.get());
                    pixeltest::LaidOut d = pixeltest::layOut(ld, width, 5, planes);
                    // The export takes the address of a handle. Passing a copy keeps d.image
                    // pointing at the prepared image for the guard check below.
                    MVImage* dst = d.image;
                    ASSERT_EQ(op.map(s.image, &dst), MV_OK);
                    EXPECT_EQ(mvtest::allPlanes(dst), expected);
                    pixeltest::expectGuardKept(d);

                    // In place: the source becomes its own destination.
                    MVImage* self = s.image;
                    // This call has to come last because it overwrites the source pixels. The
                    // expected bytes also show that the table is applied exactly once per pixel.
                    ASSERT_EQ(op.map(s.image, &self), MV_OK);
                    EXPECT_EQ(mvtest::allPlanes(s.image), expected) << "in place";
                }
}

// The routine that other families call, on a table that lies inside the
// destination's own pixels: the lookups see the table as it was at the call.
TEST(PointMaps, TableInsideTheDestinationIsReadAsGiven) {
    Image image = mvtest::makeImage(256, 2, 1, [](int32_t x, int32_t y, int32_t) { return y == 0 ? 255 - x : x; });
    const std::vector<uint8_t> before = mvtest::plane(image.get(), 0);
    mv::mapImage(image.get(), image.get(), image->data);  // line 0 is the table
    const std::vector<uint8_t> after = mvtest::plane(image.get(), 0);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], 255 - before[i]) << i;
}

TEST(PointMaps, ResultCodes) {
    const uint8_t table[256] = {};
    const Map maps[] = {
        [&](MVImage* s, MVImage** d) { return MV_PixelMap(s, d, table); },
        [](MVImage* s, MVImage** d) { return MV_AddValue(s, d, 1); },
        [](MVImage* s, MVImage** d) { return MV_MultiplyValue(s, d, 2.0); },
        [](MVImage* s, MVImage** d) { return MV_NegateImage(s, d); },
        [](MVImage* s, MVImage** d) { return MV_Binarise(s, d, 1, 2); },
        [](MVImage* s, MVImage** d) { return MV_ExtractRange(s, d, 1, 2); },
        [](MVImage* s, MVImage** d) { return MV_RescaleImage(s, d, 1, 2.0); },
        [](MVImage* s, MVImage** d) { return MV_Posterise(s, d); },
    };
    // wide differs from mono only in width and colour only in plane count, so each mismatch is
    // tested alone.
    Image mono = mvtest::randomImage(4, 3, 1, 1), empty, wide = mvtest::randomImage(5, 3, 1, 2);
    Image colour = mvtest::randomImage(4, 3, 3, 3);
    MV_CreateEmptyImage(empty.out());
    // This structure lives on the stack and was never created through the library, so it is not a
    // registered image.
    MVImage stray{};
    for (size_t k = 0; k < std::size(maps); ++k) {
        // The number is the index in maps: 0 is MV_PixelMap and 7 is MV_Posterise.
        SCOPED_TRACE("export " + std::to_string(k));
        const Map& map = maps[k];
        Image dest;
        EXPECT_EQ(map(nullptr, dest.out()), MV_ERR_PARAMETERS);
        // This check has to stand before the call with the empty source, which leaves a
        // destination behind in the same handle.
        EXPECT_EQ(dest.get(), nullptr);
        EXPECT_EQ(map(&stray, dest.out()), MV_ERR_INTERNAL);
        EXPECT_EQ(map(empty.get(), dest.out()), MV_ERR_PARAMETERS);
        EXPECT_EQ(MV_IsMVImage(dest.get()), 1) << "the destination made before the pixel test stays";
        MVImage* unregistered = &stray;
        EXPECT_EQ(map(mono.get(), &unregistered), MV_ERR_INTERNAL);
        for (MVImage* wrong : {wide.get(), colour.get()}) {
            // An existing destination of the wrong size must be refused, not resized or partly
            // written, so its pixels are compared before and after.
            const std::vector<uint8_t> before = mvtest::allPlanes(wrong);
            MVImage* variable = wrong;
            EXPECT_EQ(map(mono.get(), &variable), MV_ERR_DIMENSIONS);
            EXPECT_EQ(mvtest::allPlanes(wrong), before);
        }
    }
    Image dest;
    EXPECT_EQ(MV_PixelMap(mono.get(), dest.out(), nullptr), MV_ERR_PARAMETERS);
    // The null table is reported only after the destination has been made, as with the empty
    // source above.
    EXPECT_EQ(MV_IsMVImage(dest.get()), 1);
}

TEST(PointMaps, ZeroPlanesPassWithoutWriting) {
    Image src, dest;
    MV_CreateImage(src.out(), 4, 3, 0);
    // The first call creates the destination and the second reuses it, so both paths run without
    // any plane to map.
    EXPECT_EQ(MV_NegateImage(src.get(), dest.out()), MV_OK);
    EXPECT_EQ(MV_Posterise(src.get(), dest.out()), MV_OK);
    EXPECT_EQ(dest->planes, 0);
}

}  // namespace
