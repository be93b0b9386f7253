// Colour to grey and back, and selection by colour.
#include "support/images.h"

#include <gtest/gtest.h>

using mvtest::Image;

namespace {

// The value is chosen by plane number, so r lands in plane 0, g in plane 1 and b in plane 2.
Image colourPixel(int32_t r, int32_t g, int32_t b) {
    return mvtest::makeImage(1, 1, 3, [&](int32_t, int32_t, int32_t p) { return p == 0 ? r : p == 1 ? g : b; });
}

TEST(ColourToMono, TruncatedMeanOnEveryLayout) {
    Image single = colourPixel(10, 20, 31);
    Image grey;
    ASSERT_EQ(MV_ColourToMono(single.get(), grey.out()), MV_OK);
    EXPECT_EQ(grey->planes, 1);
    EXPECT_EQ(MV_GetImagePixel(grey.get(), 0, 0), 20) << "61 / 3";

    // Fast path (library layout, odd width) and strided path against the reference.
    std::mt19937 rng(3);
    for (auto layout : {std::tuple{641, 3, 3, 1924, -1}, {5, 4, 1, 7, 40}, {7, 2, 4, 28, -1}}) {
        auto [w, h, xInc, yInc, planeInc] = layout;
        // A pixel step of 1 means separate planes, and three are made; otherwise the planes are
        // packed and the step equals their number.
        const int32_t planes = xInc == 1 ? 3 : xInc;
        auto src = mvtest::wrapLayout(w, h, planes, xInc, yInc, planeInc);
        for (auto& byte : src.memory) byte = static_cast<uint8_t>(rng());
        Image dst;
        ASSERT_EQ(MV_ColourToMono(src.image.get(), dst.out()), MV_OK);
        auto p0 = mvtest::plane(src.image.get(), 0), p1 = mvtest::plane(src.image.get(), 1),
             p2 = mvtest::plane(src.image.get(), 2);
        std::vector<uint8_t> expected;
        // The bytes are promoted to int before they are added, so a sum of up to 765 does not
        // wrap; the division then drops the remainder.
        for (size_t i = 0; i < p0.size(); ++i) expected.push_back(static_cast<uint8_t>((p0[i] + p1[i] + p2[i]) / 3));
        EXPECT_EQ(mvtest::plane(dst.get(), 0), expected) << w << "x" << h << " planes " << planes;
    }
    Image mono = mvtest::randomImage(9, 4, 1, 8), copy;
    ASSERT_EQ(MV_ColourToMono(mono.get(), copy.out()), MV_OK);
    EXPECT_EQ(mvtest::plane(copy.get(), 0), mvtest::plane(mono.get(), 0)) << "a mono source is copied";
}

TEST(ColourToMono, SizeMismatchIsTwo) {
    Image src = mvtest::randomImage(4, 4, 3, 1), dst;
    MV_CreateImage(dst.out(), 4, 5, 1);
    EXPECT_EQ(MV_ColourToMono(src.get(), dst.out()), MV_ERR_PARAMETERS);
    Image colourDst;
    MV_CreateImage(colourDst.out(), 4, 4, 3);
    EXPECT_EQ(MV_ColourToMono(src.get(), colourDst.out()), MV_OK) << "other destination planes are allowed";
    // Four by four pixels of five planes fill these 80 bytes exactly, so what is refused below is
    // the plane count and not a short buffer.
    std::vector<uint8_t> memory(80);
    Image five;
    MV_WrapImage(five.out(), memory.data(), 80, 4, 4, 5, 5, 20, 1);
    Image out;
    EXPECT_EQ(MV_ColourToMono(five.get(), out.out()), MV_ERR_PARAMETERS);
}

TEST(MonoToColour, EqualPlanesAndCodes) {
    Image mono = mvtest::randomImage(5, 3, 1, 2), colour;
    ASSERT_EQ(MV_MonoToColour(mono.get(), colour.out()), MV_OK);
    EXPECT_EQ(colour->planes, 3);
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(mvtest::plane(colour.get(), p), mvtest::plane(mono.get(), 0));
    Image monoDst;
    MV_CreateImage(monoDst.out(), 5, 3, 1);
    EXPECT_EQ(MV_MonoToColour(mono.get(), monoDst.out()), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_MonoToColour(colour.get(), colour.out()), MV_ERR_PARAMETERS) << "colour source";
    Image wrongSize;
    MV_CreateImage(wrongSize.out(), 5, 4, 3);
    EXPECT_EQ(MV_MonoToColour(mono.get(), wrongSize.out()), MV_ERR_PARAMETERS);
}

TEST(SelectColour, AngleAndBrightnessTolerances) {
    struct Case {
        const char* what;
        int32_t r, g, b;
        int expected;
    } cases[] = {
        {"close in angle and length", 250, 10, 10, 255},
        {"angle 13.5 degrees", 250, 60, 0, 0},
        {"length differs by 127", 128, 0, 0, 0},
        {"black pixel passes the angle test but not the length", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Image src = colourPixel(c.r, c.g, c.b), dst;
        // The reference (255, 0, 0) has length 255. The pixel (250, 60, 0) has length 257.1,
        // within the tolerance of 20, but lies atan(60 / 250) = 13.5 degrees away, so the angle
        // alone rejects it. The pixel (128, 0, 0) has angle 0 and fails on length alone.
        ASSERT_EQ(MV_SelectColour(src.get(), dst.out(), 255, 0, 0, 10.0, 20), MV_OK) << c.what;
        EXPECT_EQ(MV_GetImagePixel(dst.get(), 0, 0), c.expected) << c.what;
    }
    // A dark reference with a generous length tolerance accepts black.
    Image black = colourPixel(0, 0, 0), out;
    // The reference is sqrt(3) = 1.73 long, so black, at length 0, is within 5.
    ASSERT_EQ(MV_SelectColour(black.get(), out.out(), 1, 1, 1, 1.0, 5), MV_OK);
    EXPECT_EQ(MV_GetImagePixel(out.get(), 0, 0), 255);
}

TEST(SelectColour, Codes) {
    Image src = colourPixel(1, 2, 3), dst;
    EXPECT_EQ(MV_SelectColour(src.get(), dst.out(), 0, 0, 0, 10.0, 20), MV_ERR_PARAMETERS) << "black reference";
    Image mono = mvtest::randomImage(1, 1, 1, 1), out;
    EXPECT_EQ(MV_SelectColour(mono.get(), out.out(), 255, 0, 0, 10.0, 20), MV_ERR_PARAMETERS) << "fewer than 3 planes";
    Image wrong;
    MV_CreateImage(wrong.out(), 2, 1, 1);
    EXPECT_EQ(MV_SelectColour(src.get(), wrong.out(), 255, 0, 0, 10.0, 20), MV_ERR_PARAMETERS);
    Image huge;
    // The square of INT32_MAX is about 2^62, so three such squares add up to some 1.4e19, more
    // than int64_t holds. Only the return code is checked, not the pixel.
    EXPECT_EQ(MV_SelectColour(src.get(), huge.out(), INT32_MAX, INT32_MIN, INT32_MAX, 10.0, INT32_MAX), MV_OK)
        << "extreme references compute without overflow";
}

}  // namespace
