// arithmetic_test.cpp: the two-image combinations: formulas, layouts, in-place
// use and result codes.
#include "pixel/pixel_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mvtest::Image;
using Export = int32_t (*)(MVImage*, MVImage*, MVImage**);

// Pairs an exported function with an independent model of its result. The tests that loop over
// members() cover a new row without further changes; OutputBytesOfTheFormulaTable has its own list
// of literal cases.
struct Member {
    const char* name;
    Export run;
    int (*expected)(int a, int b);  // the output byte, in plain integer arithmetic
};

// The list is built on the first call and shared by the tests afterwards. Its lambdas capture
// nothing, which is what lets them convert to the plain function pointer in Member.
const std::vector<Member>& members() {
    // Each formula must return 0 to 255 itself, because reference() narrows the result to a byte.
    // For 200 + 100 the min gives 255; without it, 300 would be narrowed to 44.
    static const std::vector<Member> list = {
        {"AddImage", MV_AddImage, [](int a, int b) { return std::min(a + b, 255); }},
        {"SubtractImage", MV_SubtractImage, [](int a, int b) { return std::max(a - b, 0); }},
        {"DifferenceImage", MV_DifferenceImage, [](int a, int b) { return std::abs(a - b); }},
        {"MinImage", MV_MinImage, [](int a, int b) { return std::min(a, b); }},
        {"MaxImage", MV_MaxImage, [](int a, int b) { return std::max(a, b); }},
        {"MeanImage", MV_MeanImage, [](int a, int b) { return (a + b) / 2; }},
        {"AndImage", MV_AndImage, [](int a, int b) { return a & b; }},
        {"OrImage", MV_OrImage, [](int a, int b) { return a & b; }},
    };
    return list;
}

// The expected planes of a member over two images of equal shape.
std::vector<uint8_t> reference(const Member& m, const MVImage* a, const MVImage* b) {
    // Both images must have the same shape: the loop runs over the length of pa and indexes pb
    // without a check, so a smaller b would be read past its end.
    const std::vector<uint8_t> pa = mvtest::allPlanes(a), pb = mvtest::allPlanes(b);
    std::vector<uint8_t> out(pa.size());
    for (size_t i = 0; i < pa.size(); ++i) out[i] = static_cast<uint8_t>(m.expected(pa[i], pb[i]));
    return out;
}

// Literal results that don't pass through members() or reference(), so a mistake in a model
// formula can't confirm itself here.
TEST(ArithmeticImage, OutputBytesOfTheFormulaTable) {
    struct Case {
        Export run;
        int a, b, expected;
        const char* what;
    };
    // The mean of 255 and 254 needs a sum wider than a byte: 509 / 2 gives 254, whereas a sum
    // wrapped to 8 bits would be 253 and give 126.
    const Case cases[] = {
        {MV_AddImage, 200, 100, 255, "a sum above 255 saturates"},
        {MV_AddImage, 100, 55, 155, "a sum in range is exact"},
        {MV_SubtractImage, 100, 200, 0, "a negative difference stops at 0"},
        {MV_SubtractImage, 200, 100, 100, "a positive difference is exact"},
        {MV_DifferenceImage, 100, 200, 100, "the absolute difference ignores the order"},
        {MV_MinImage, 7, 9, 7, "minimum"},
        {MV_MaxImage, 7, 9, 9, "maximum"},
        {MV_MeanImage, 255, 254, 254, "the mean rounds down near the top"},
        {MV_MeanImage, 1, 0, 0, "the mean rounds down near the bottom"},
        {MV_OrImage, 15, 240, 0, "MV_OrImage combines with AND, not OR"},
        {MV_AndImage, 255, 170, 170, "bitwise AND"},
    };
    for (const Case& c : cases) {
        Image a = mvtest::monoImage({{c.a}}), b = mvtest::monoImage({{c.b}}), dest;
        ASSERT_EQ(c.run(a.get(), b.get(), dest.out()), MV_OK) << c.what;
        // Comparing whole vectors also checks that the created destination holds exactly one
        // pixel.
        EXPECT_EQ(mvtest::plane(dest.get(), 0), std::vector<uint8_t>{static_cast<uint8_t>(c.expected)})
            << c.what;
    }
}

// Every pair of byte values through the packed path: a = column, b = line.
TEST(ArithmeticImage, EveryPairOfBytesMatchesTheFormula) {
    // The 65536 pixels cover each ordered pair once. A mismatch at index i stands for a = i % 256
    // and b = i / 256, so index 25800 is the pair 200, 100.
    Image a = mvtest::makeImage(256, 256, 1, [](int32_t x, int32_t, int32_t) { return x; });
    Image b = mvtest::makeImage(256, 256, 1, [](int32_t, int32_t y, int32_t) { return y; });
    for (const Member& m : members()) {
        Image dest;
        ASSERT_EQ(m.run(a.get(), b.get(), dest.out()), MV_OK) << m.name;
        EXPECT_EQ(mvtest::plane(dest.get(), 0), reference(m, a.get(), b.get())) << m.name;
    }
}

// Each source and the destination in a different layout, mono and colour, at
// odd widths; wrapped destinations keep the bytes between their pixels.
TEST(ArithmeticImage, AllLayoutsGiveTheSameBytes) {
    const auto& all = pixeltest::layouts();
    for (int32_t planes : {1, 3})
        for (int32_t width : pixeltest::oddWidths())
            for (size_t i = 0; i < all.size(); ++i) {
                const int32_t height = 4;
                // The two seeds differ for every i. Equal sources would make the minimum, maximum
                // and mean all the same and the difference zero, hiding mix-ups between members.
                Image ra = mvtest::randomImage(width, height, planes, 1 + static_cast<uint32_t>(i));
                Image rb = mvtest::randomImage(width, height, planes, 100 + static_cast<uint32_t>(i));
                // Three neighbouring entries of the layout list, wrapping at its end. As i runs
                // through the list, each layout serves once as first source, once as second source
                // and once as destination.
                const auto& la = all[i];
                const auto& lb = all[(i + 1) % all.size()];
                const auto& ld = all[(i + 2) % all.size()];
                for (const Member& m : members()) {
                    SCOPED_TRACE(std::string(m.name) + ", a " + la.what + ", b " + lb.what + ", dest " +
                                 ld.what + ", width " + std::to_string(width) + ", planes " +
                                 std::to_string(planes));
                    // Laid out again for each member, so that no member finds the output of the
                    // one before it in its destination.
                    pixeltest::LaidOut a = pixeltest::layOut(la, width, height, planes, ra.get());
                    pixeltest::LaidOut b = pixeltest::layOut(lb, width, height, planes, rb.get());
                    pixeltest::LaidOut d = pixeltest::layOut(ld, width, height, planes);
                    MVImage* dst = d.image;
                    ASSERT_EQ(m.run(a.image, b.image, &dst), MV_OK);
                    // The reference reads ra and rb, not the laid-out copies, so an error in
                    // reading a layout can't affect both sides of the comparison.
                    EXPECT_EQ(mvtest::allPlanes(dst), reference(m, ra.get(), rb.get()));
                    pixeltest::expectGuardKept(d);
                }
            }
}

TEST(ArithmeticImage, DestinationMayBeEitherSource) {
    for (const Member& m : members())
        for (bool intoFirst : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + (intoFirst ? " into a" : " into b"));
            // Fresh sources for each pass, since the call overwrites one of them. A line holds 641
            // * 3 = 1923 bytes, not a multiple of 16 or 32, so block-wise code has a remainder to
            // handle in place.
            Image a = mvtest::randomImage(641, 3, 3, 5), b = mvtest::randomImage(641, 3, 3, 6);
            // Must be computed before the call; afterwards one of the sources already holds the
            // result.
            const std::vector<uint8_t> expected = reference(m, a.get(), b.get());
            MVImage* dst = intoFirst ? a.get() : b.get();
            ASSERT_EQ(m.run(a.get(), b.get(), &dst), MV_OK);
            EXPECT_EQ(mvtest::allPlanes(dst), expected);
        }
}

TEST(ArithmeticImage, NewDestinationTakesTheFirstSourcesSize) {
    for (const Member& m : members()) {
        Image a = mvtest::randomImage(5, 3, 3, 1), b = mvtest::randomImage(5, 3, 3, 2), dest;
        ASSERT_EQ(m.run(a.get(), b.get(), dest.out()), MV_OK) << m.name;
        // Stops the test before the field checks below dereference a destination that was not
        // created.
        ASSERT_EQ(MV_IsMVImage(dest.get()), 1) << m.name;
        EXPECT_EQ(dest->width, 5);
        EXPECT_EQ(dest->height, 3);
        EXPECT_EQ(dest->planes, 3);
        // 5 pixels of 3 bytes make 15, rounded up to 16.
        EXPECT_EQ(dest->yInc, 16) << "library layout, lines padded to 4 bytes";
    }
}

TEST(ArithmeticImage, ResultCodes) {
    Image mono = mvtest::randomImage(4, 3, 1, 1), mono2 = mvtest::randomImage(4, 3, 1, 2);
    Image colour = mvtest::randomImage(4, 3, 3, 3), wide = mvtest::randomImage(5, 3, 1, 4);
    Image tall = mvtest::randomImage(4, 4, 1, 4), empty;
    MV_CreateEmptyImage(empty.out());
    // Its address is not null, so it gets past the null check and reaches the registration check,
    // which has a result code of its own.
    MVImage stray{};  // never registered
    struct Case {
        const char* what;
        MVImage* a;
        MVImage* b;
        int32_t expected;
        bool newDestination;  // an image is left in the caller's variable
    };
    // The rows also fix the order of the checks. A null or unregistered source fails before a
    // destination is created; missing pixels or unequal shapes are reported after that, so the
    // caller is left with an image despite the error.
    const Case cases[] = {
        {"first source none", nullptr, mono2.get(), MV_ERR_PARAMETERS, false},
        {"second source none", mono.get(), nullptr, MV_ERR_PARAMETERS, false},
        {"first source unregistered", &stray, mono2.get(), MV_ERR_INTERNAL, false},
        {"second source unregistered", mono.get(), &stray, MV_ERR_INTERNAL, false},
        {"first source without pixels", empty.get(), mono2.get(), MV_ERR_PARAMETERS, true},
        {"second source without pixels", mono.get(), empty.get(), MV_ERR_PARAMETERS, true},
        {"mono and colour of the same size", mono.get(), colour.get(), MV_ERR_DIMENSIONS, true},
        {"widths differ", mono.get(), wide.get(), MV_ERR_DIMENSIONS, true},
        {"heights differ", tall.get(), mono.get(), MV_ERR_DIMENSIONS, true},
    };
    for (const Member& m : members())
        for (const Case& c : cases) {
            // A new holder for each case, so that an image left by one failure can't be taken for
            // the next one's.
            Image dest;
            EXPECT_EQ(m.run(c.a, c.b, dest.out()), c.expected) << m.name << ": " << c.what;
            EXPECT_EQ(dest.get() != nullptr, c.newDestination) << m.name << ": " << c.what;
            if (dest.get() != nullptr) {
                EXPECT_EQ(MV_IsMVImage(dest.get()), 1);
            }
        }
}

TEST(ArithmeticImage, DestinationProblemsLeaveItsPixels) {
    Image a = mvtest::randomImage(4, 3, 1, 1), b = mvtest::randomImage(4, 3, 1, 2);
    Image wrongWidth = mvtest::randomImage(5, 3, 1, 7), colourDest = mvtest::randomImage(4, 3, 3, 8);
    MVImage stray{};
    for (const Member& m : members()) {
        // One destination differs from the sources only in width, the other only in planes. An
        // existing destination of the wrong shape is refused, not resized or replaced.
        for (MVImage* dest : {wrongWidth.get(), colourDest.get()}) {
            const std::vector<uint8_t> before = mvtest::allPlanes(dest);
            MVImage* variable = dest;
            EXPECT_EQ(m.run(a.get(), b.get(), &variable), MV_ERR_DIMENSIONS) << m.name;
            // Read through dest, not variable, so the check stays on the original image whatever
            // the call does to the caller's pointer.
            EXPECT_EQ(mvtest::allPlanes(dest), before) << m.name;
        }
        MVImage* unregistered = &stray;
        EXPECT_EQ(m.run(a.get(), b.get(), &unregistered), MV_ERR_INTERNAL) << m.name;
    }
}

// An image of 4 x 3 with zero planes counts as a valid source, unlike the one from
// MV_CreateEmptyImage, which ResultCodes expects to fail with MV_ERR_PARAMETERS.
TEST(ArithmeticImage, ZeroPlanesPassWithoutWriting) {
    Image a, b, dest;
    MV_CreateImage(a.out(), 4, 3, 0);
    MV_CreateImage(b.out(), 4, 3, 0);
    for (const Member& m : members()) EXPECT_EQ(m.run(a.get(), b.get(), dest.out()), MV_OK) << m.name;
    EXPECT_EQ(dest->planes, 0);
}

}  // namespace
