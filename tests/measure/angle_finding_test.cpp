// The angle finders on straight edges and empty regions, their checks and the
// transforms they leave in the destination, the best plane and the angle
// conversions.
#include "measure/hough_reference.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using mvtest::Image;

namespace {

// A grey image, bright above a straight line through the centre whose
// direction makes phi degrees with +x, measured toward +y; the edge is a
// ramp a few pixels wide, so that its gradients point across it.
Image edgeImage(int32_t size, int32_t planes, double phi) {
    const double radians = phi * 3.141592653589793 / 180, c = size / 2.0;
    return mvtest::makeImage(size, size, planes, [&](int32_t x, int32_t y, int32_t) {
        // Signed distance from the line, positive below it because y grows downwards. For phi = 0
        // it is just y - c.
        const double below = (y - c) * std::cos(radians) - (x - c) * std::sin(radians);
        // A logistic ramp: far above the line the level nears 200, on the line it is 30 + 170 / 2
        // = 115, and far below it nears 30.
        return static_cast<int>(30 + 170 / (1 + std::exp(below / 1.2)));
    });
}

// The score of every column from the rule, and 90 - l of the first best.
int32_t angleByScores(const MVImage* acc) {
    // The transform is read as rows of 180 bytes, one column for each degree, so the accumulator
    // must be 180 wide.
    const std::vector<uint8_t> a = mvtest::plane(acc, 0);
    int64_t best = 0;
    int32_t angle = 0;
    // Columns 0 and 90 are left out, so a peak there cannot win. Column 90 would stand for angle
    // 0, which is also what comes back when no column scores.
    for (int32_t l = 1; l < 180; ++l) {
        if (l == 90) continue;
        // o is the last non-zero value met going down the column. It starts from row 0, whose own
        // value adds no score.
        int64_t o = a[static_cast<size_t>(l)], score = 0;
        for (int32_t y = 1; y < acc->height; ++y) {
            const int64_t v = a[static_cast<size_t>(y) * 180 + static_cast<size_t>(l)];
            // Large values that differ strongly from the previous non-zero one weigh most. A
            // column 0, 3, 0, 5 scores 3 x 3 + 0 + 5 x 2 = 19: the zero in between does not reset
            // o.
            score += v * std::abs(o - v);
            if (v != 0) o = v;
        }
        // The lowest column wins a tie, and that is the larger angle: column 80 gives 10, column
        // 170 gives -80.
        if (score > best) {
            best = score;
            angle = 90 - l;
        }
    }
    return angle;
}

TEST(FindAngle, StraightEdgesGiveTheirAngle) {
    struct Case {
        const char* what;
        double phi;
        int32_t planes;
        // The two finders answer 90 degrees apart for the same edge: 10 and -80, or -25 and 65.
        int32_t hough, enhanced;  // MV_FindAngleHough, MV_FindAngle
    };
    // phi is measured toward +y, which is down on display, so phi = -10 is a rising line and
    // MV_FindAngleHough reports it as 10.
    const Case cases[] = {
        {"rising by 10 degrees as displayed", -10, 1, 10, -80},
        {"rising by 10 degrees, colour", -10, 3, 10, -80},
        {"falling by 25 degrees", 25, 1, -25, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = edgeImage(160, c.planes, c.phi);
        Image plain, enhanced;
        // A value outside -90 ... 90, so an angle left unwritten cannot pass.
        int32_t angle = 1234;
        ASSERT_EQ(MV_FindAngleHough(src.get(), plain.out(), 0, 0, 0, 0, 2, &angle, 100, -90, 90), MV_OK);
        EXPECT_EQ(angle, c.hough);
        // The angle must also follow from the transform that the same call left in the
        // destination, which ties the two outputs together.
        EXPECT_EQ(angle, angleByScores(plain.get()));
        ASSERT_EQ(MV_FindAngle(src.get(), enhanced.out(), 0, 0, 0, 0, &angle, 5, -90, 90), MV_OK);
        EXPECT_EQ(angle, c.enhanced);
        EXPECT_EQ(angle, angleByScores(enhanced.get()));
    }
}

// What the finders leave in the destination: the enhanced transform of the
// whole image, or the plain transform of the shrunk image's gradient.
TEST(FindAngle, DestinationHoldsTheTransform) {
    for (int32_t planes : {1, 3}) {
        SCOPED_TRACE("planes " + std::to_string(planes));
        Image src = edgeImage(90, planes, 30);
        Image found, expected;
        int32_t angle = 0;
        ASSERT_EQ(MV_FindAngle(src.get(), found.out(), 0, 0, 0, 0, &angle, 5, -60, 80), MV_OK);
        // MV_FindAngle got an all-zero rectangle, which means the whole image; here the same area
        // is spelled out as 0 ... 89.
        ASSERT_EQ(MV_HoughEnhancedTransform(src.get(), expected.out(), 0, 0, 89, 89, 5, -60, 80), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(found.get()), mvtest::allPlanes(expected.get()));

        Image shrunk, gradient, foundHough, expectedHough;
        // The rectangle and the factor 3 belong to the shrink; the gradient and the transform then
        // take the whole shrunk image through an all-zero rectangle. The steps are repeated below
        // in that order and must give the same bytes.
        ASSERT_EQ(MV_FindAngleHough(src.get(), foundHough.out(), 4, 6, 80, 85, 3, &angle, 60, -90, 90), MV_OK);
        ASSERT_EQ(MV_ShrinkImage(src.get(), shrunk.out(), 4, 6, 80, 85, 3), MV_OK);
        // The gradient function depends on the plane count: MV_SobelFilter for mono,
        // MV_SobelToMono for colour.
        ASSERT_EQ(planes == 1 ? MV_SobelFilter(shrunk.get(), gradient.out(), 0, 0, 0, 0)
                              : MV_SobelToMono(shrunk.get(), gradient.out(), 0, 0, 0, 0),
                  MV_OK);
        ASSERT_EQ(MV_HoughTransform(gradient.get(), expectedHough.out(), 0, 0, 0, 0, 60, -90, 90), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(foundHough.get()), mvtest::allPlanes(expectedHough.get()));
    }
}

TEST(FindAngle, NoVotesGiveAngleZeroWithParametersCode) {
    Image flat = mvtest::makeImage(40, 30, 1, [](int32_t, int32_t, int32_t) { return 90; });
    Image a, b;
    int32_t angle = 55;
    // A constant level has no gradient, so nothing votes. Unlike the refusals in the next test,
    // this one returns its code and still writes the angle, as 0.
    EXPECT_EQ(MV_FindAngle(flat.get(), a.out(), 0, 0, 0, 0, &angle, 5, -90, 90), MV_ERR_PARAMETERS);
    EXPECT_EQ(angle, 0);
    // Set again, or the 0 from the first call would hide a missing write by the second.
    angle = 55;
    EXPECT_EQ(MV_FindAngleHough(flat.get(), b.out(), 0, 0, 0, 0, 2, &angle, 100, -90, 90), MV_ERR_PARAMETERS);
    EXPECT_EQ(angle, 0);
}

// Each failure is returned as the step gives it and writes no angle; the
// angle address and the handles are checked before the image is read.
TEST(FindAngle, ResultCodes) {
    Image src = edgeImage(40, 1, 20);
    const houghref::BadSources bad;
    struct Case {
        const char* what;
        MVImage* src;
        bool angleAddress;
        int32_t destWidth;  // 0: none
        int32_t left, top, right, bottom, factor, startAngle;
        int32_t enhanced, plain;  // MV_FindAngle, MV_FindAngleHough
        bool plainOnly;           // a factor case: MV_FindAngle has none
    };
    // Rows that omit the last field get plainOnly = false. In the two factor rows the 0 under
    // enhanced is a filler that is not compared. The image is 40 wide, so right = 40 is the first
    // column outside it.
    const Case cases[] = {
        {"none angle address", src.get(), false, 0, 0, 0, 0, 0, 2, -90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"none source, all-zero rectangle", nullptr, true, 0, 0, 0, 0, 0, 2, -90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"unregistered source, all-zero rectangle", bad.unregistered, true, 0, 0, 0, 0, 0, 2, -90, MV_ERR_INTERNAL, MV_ERR_INTERNAL},
        {"source without pixels", bad.noPixels, true, 0, 0, 0, 0, 0, 2, -90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"rectangle past the image", src.get(), true, 0, 0, 0, 40, 39, 2, -90, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"start angle -91", src.get(), true, 0, 0, 0, 0, 0, 2, -91, MV_ERR_PARAMETERS, MV_ERR_PARAMETERS},
        {"destination 179 wide", src.get(), true, 179, 0, 0, 0, 0, 2, -90, MV_ERR_DIMENSIONS, MV_ERR_DIMENSIONS},
        {"factor 0: the shrink's code", src.get(), true, 0, 0, 0, 0, 0, 0, -90, 0, MV_ERR_INTERNAL, true},
        {"shrunk to nothing: the gradient's code", src.get(), true, 0, 0, 0, 0, 0, 40, -90, 0, MV_ERR_PARAMETERS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool enhanced : {true, false}) {
            if (enhanced && c.plainOnly) continue;
            // A new, empty destination for each call, so that the check for a null image further
            // down tells whether this call created one.
            Image dst;
            // 179 is one column short of the 180 that the transform takes.
            if (c.destWidth != 0) MV_CreateImage(dst.out(), c.destWidth, 300, 1);
            int32_t angle = 1234;
            int32_t* address = c.angleAddress ? &angle : nullptr;
            const int32_t rc =
                enhanced ? MV_FindAngle(c.src, dst.out(), c.left, c.top, c.right, c.bottom, address, 5, c.startAngle, 90)
                         : MV_FindAngleHough(c.src, dst.out(), c.left, c.top, c.right, c.bottom, c.factor, address,
                                             100, c.startAngle, 90);
            EXPECT_EQ(rc, enhanced ? c.enhanced : c.plain) << (enhanced ? "MV_FindAngle" : "MV_FindAngleHough");
            // This holds for late failures too: with factor 40 it is the gradient step that
            // refuses, after the shrink has run, and the angle must still be untouched.
            EXPECT_EQ(angle, 1234);
            if (!c.angleAddress) {
                EXPECT_EQ(dst.get(), nullptr) << "destination created";
            }
        }
    }
}

TEST(FindBestPlane, PicksThePlaneWithTheMostGradientEnergy) {
    struct Case {
        const char* what;
        int32_t planes;
        std::vector<int> textured;  // planes that get a checkerboard
        int32_t expected;
    };
    // Where red and blue are equally textured the result stays 0, so a later plane has to be
    // strictly better to replace an earlier one.
    const Case cases[] = {
        {"mono", 1, {0}, 0},
        {"green alone textured", 3, {1}, 1},
        {"blue alone textured", 3, {2}, 2},
        {"red and blue alike: the first", 3, {0, 2}, 0},
        {"all flat: plane 0", 3, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Textured planes alternate between 60 and 180 in squares of 3 x 3. The others are
        // constant at 100 + p, so planes differ in level without having any gradient, and that
        // difference must not count.
        Image src = mvtest::makeImage(33, 21, c.planes, [&](int32_t x, int32_t y, int32_t p) {
            for (int t : c.textured)
                if (t == p) return ((x / 3 + y / 3) % 2) ? 180 : 60;
            return 100 + p;
        });
        int32_t plane = -1;
        ASSERT_EQ(MV_FindBestPlane(src.get(), &plane), MV_OK);
        EXPECT_EQ(plane, c.expected);
        // The same through a sub-image at an odd offset.
        Image sub;
        ASSERT_EQ(MV_CreateMapImage(src.get(), sub.out(), 3, 1, 29, 18), MV_OK);
        // Reset, so that a result left over from the call above cannot pass for the sub-image's.
        plane = -1;
        ASSERT_EQ(MV_FindBestPlane(sub.get(), &plane), MV_OK);
        EXPECT_EQ(plane, c.expected);
    }
}

TEST(FindBestPlane, ResultCodes) {
    Image src = mvtest::randomImage(10, 10, 3, 1);
    const houghref::BadSources bad;
    // One start value serves all the calls and is checked once at the end, where a write by any of
    // the refused ones would show.
    int32_t plane = 7;
    EXPECT_EQ(MV_FindBestPlane(src.get(), nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_FindBestPlane(nullptr, &plane), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_FindBestPlane(bad.unregistered, &plane), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_FindBestPlane(bad.noPixels, &plane), MV_ERR_PARAMETERS);
    EXPECT_EQ(plane, 7);
}

TEST(AngleConversions, ValuesAndLimits) {
    struct Case {
        const char* what;
        double got, expected;
    };
    // The conversions run while this table is built. Angles from points grow from +x toward +y and
    // do not go negative: (1, -1) gives 315, not -45. The origin, which has no direction, gives
    // 90. Arguments beyond -1 ... 1 act like the nearer limit, so ArcSin(2) is 90 and ArcCos(-3)
    // is 180.
    const Case cases[] = {
        {"AngleFromPoint(0, 0)", MV_AngleFromPoint(0, 0), 90},
        {"AngleFromPoint(0, -4)", MV_AngleFromPoint(0, -4), 270},
        {"AngleFromPoint(-1, 0)", MV_AngleFromPoint(-1, 0), 180},
        {"AngleFromPoint(1, -1)", MV_AngleFromPoint(1, -1), 315},
        {"AngleFromPoint(1, 1)", MV_AngleFromPoint(1, 1), 45},
        {"AngleFromPoint(-1, -1)", MV_AngleFromPoint(-1, -1), 225},
        {"ArcSin(2)", MV_ArcSin(2), 90},
        {"ArcSin(-1)", MV_ArcSin(-1), -90},
        {"ArcSin(0.5)", MV_ArcSin(0.5), 30},
        {"ArcCos(-3)", MV_ArcCos(-3), 180},
        {"ArcCos(1)", MV_ArcCos(1), 0},
        {"ArcCos(0.5)", MV_ArcCos(0.5), 60},
        {"RadiansToDegrees(pi)", MV_RadiansToDegrees(3.141592653589793), 180},
        {"DegreesToRadians(90)", MV_DegreesToRadians(90), 1.5707963267948966},
    };
    // The tolerance is absolute, since a result such as the 30 from ArcSin(0.5) may be off in its
    // last bits.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-12) << c.what;
}

}  // namespace
