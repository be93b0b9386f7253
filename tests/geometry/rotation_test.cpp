// rotation_test.cpp: whole-image rotation (nearest and bilinear) and disc
// rotation against per-pixel references of the fixed-point mapping.
#include "geometry/warp_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using namespace mvtest;

using RotateFn = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, double);

// One row per rotation export, so that each shared test runs both. The flag selects the matching
// rule in rotationRef.
struct Export {
    const char* name;
    RotateFn fn;
    bool smoothed;
};
const Export kExports[] = {{"MV_RotateImage", MV_RotateImage, false},
                           {"MV_RotateImageSmoothed", MV_RotateImageSmoothed, true}};

// Every plane of an n x h destination, from the mapping
//   X = cx*4096 + C*j - S*i + S*(h div 2) - (n*C) div 2
//   Y = cy*4096 + S*j + C*i - C*(h div 2) - (n*S) div 2.
std::vector<uint8_t> rotationRef(const MVImage* src, int32_t n, int32_t h, int32_t cx, int32_t cy,
                                 double angle, bool smoothed) {
    // Cosine and sine as whole numbers in units of 1/4096.
    const FixedTurn t = fixedTurn(angle);
    return planesOf(n, h, src->planes, [&](int32_t j, int32_t i, int32_t p) {
        // The two halvings differ on purpose. Lines use h / 2 before the product, columns halve
        // the product: with C = 4096, height 17 gives 8 whole lines but width 33 gives 16.5
        // columns. Writing n / 2 * C instead would move odd widths by half a pixel.
        const Wide X = Wide{cx} * 4096 + t.c * j - t.s * i + t.s * (h / 2) - (int64_t{n} * t.c) / 2;
        const Wide Y = Wide{cy} * 4096 + t.s * j + t.c * i - t.c * (h / 2) - (int64_t{n} * t.s) / 2;
        // The shift rounds down, so positions just below 0 become -1 and count as outside.
        const Wide x = X >> 12, y = Y >> 12;
        if (!smoothed)
            return 0 <= x && x < src->width && 0 <= y && y < src->height
                       ? pixelOf(src, static_cast<int64_t>(x), static_cast<int64_t>(y), p)
                       : 0;
        // Bilinear sampling also reads the next column and line, which rules out the last ones;
        // the first ones are excluded too. Sources narrower or lower than 3 pixels therefore give
        // all zeros.
        return 1 <= x && x <= src->width - 2 && 1 <= y && y <= src->height - 2
                   ? bilinearRef(src, p, X, Y)
                   : 0;
    });
}

struct RotationCase {
    const char* what;
    int32_t width, height, planes, cx, cy;
    double angle;
};
// The centre is a source position and appears in the middle of the destination. The sizes of one
// or two pixels have no inner pixel for the smoothed export, and the angles go past a full turn
// and below zero.
const RotationCase kRotations[] = {
    {"zero turn about the centre", 64, 48, 1, 32, 24, 0},
    {"thirty degrees, colour", 97, 61, 3, 40, 30, 30},
    {"negative angle off-centre", 50, 70, 1, 10, 60, -45},
    {"quarter turn, colour", 40, 40, 3, 20, 20, 90},
    {"obtuse fractional angle", 33, 17, 3, 16, 8, 137.5},
    {"half turn", 31, 20, 1, 15, 10, 180},
    {"many turns", 25, 25, 1, 12, 12, 1000},
    {"centre outside the image", 30, 20, 3, -15, 40, 20},
    {"single pixel", 1, 1, 3, 0, 0, 10},
    {"two by two", 2, 2, 1, 1, 1, 45},
    {"one line", 641, 1, 1, 320, 0, 5},
    {"one column, colour", 1, 37, 3, 0, 18, -3},
    {"tiny angle", 80, 60, 1, 40, 30, 0.01},
    {"four planes", 23, 19, 4, 11, 9, 33},
};

TEST(RotateImage, MatchesTheMappingOnEveryLayout) {
    uint32_t seed = 1;
    for (const Export& e : kExports)
        for (const RotationCase& c : kRotations)
            for (Layout layout : {Layout::Library, Layout::SubImage, Layout::Gapped, Layout::Planar}) {
                SCOPED_TRACE(std::string(e.name) + ": " + c.what + ", " + layoutName(layout));
                LayoutImage src = layoutImage(layout, c.width, c.height, c.planes, seed++);
                Image dst;
                // An empty handle makes the export create the destination, which must take the
                // source's width, height and planes.
                ASSERT_EQ(e.fn(src.get(), dst.out(), c.cx, c.cy, c.angle), MV_OK);
                ASSERT_EQ(dst->width, c.width);
                ASSERT_EQ(dst->height, c.height);
                ASSERT_EQ(dst->planes, c.planes);
                EXPECT_EQ(allPlanes(dst.get()),
                          rotationRef(src.get(), c.width, c.height, c.cx, c.cy, c.angle, e.smoothed));
            }
}

TEST(RotateImage, FillsAnExistingDestinationOfItsOwnSize) {
    struct Case {
        const char* what;
        int32_t width, height;
        Layout layout;
    };
    const Case cases[] = {{"narrow and tall", 23, 57, Layout::Library},
                          {"wide and short", 120, 9, Layout::Gapped},
                          {"planar", 45, 31, Layout::Planar}};
    for (const Export& e : kExports)
        for (int32_t planes : {1, 3})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(e.name) + ": " + c.what + ", planes " + std::to_string(planes));
                Image src = randomImage(60, 40, planes, 7);
                LayoutImage dst = layoutImage(c.layout, c.width, c.height, planes, 9);
                MVImage* handle = dst.get();
                ASSERT_EQ(e.fn(src.get(), &handle, 25, 18, 30), MV_OK);
                // The existing image is filled in place, not exchanged for a new one.
                EXPECT_EQ(handle, dst.get());
                // The destination keeps its own size, so n and h come from the case while the
                // centre refers to the 60 x 40 source.
                EXPECT_EQ(allPlanes(handle), rotationRef(src.get(), c.width, c.height, 25, 18, 30, e.smoothed));
                // The library layout has no wrapped memory whose guards could be checked.
                if (c.layout != Layout::Library) {
                    EXPECT_TRUE(guardsIntact(dst.wrapped));
                }
            }
}

TEST(RotateImage, ZeroTurnAboutTheCentreIsTheIdentity) {
    Image src = randomImage(64, 48, 3, 11);
    Image plain, smoothed;
    // 32 and 24 are half the size, so X = 32*4096 + 4096*j - 64*4096/2 = 4096*j and each pixel
    // maps to itself.
    ASSERT_EQ(MV_RotateImage(src.get(), plain.out(), 32, 24, 0), MV_OK);
    EXPECT_EQ(allPlanes(plain.get()), allPlanes(src.get()));
    // Bilinear at whole positions is the pixel itself, but the outer row and
    // column of the source never contribute.
    ASSERT_EQ(MV_RotateImageSmoothed(src.get(), smoothed.out(), 32, 24, 0), MV_OK);
    EXPECT_EQ(allPlanes(smoothed.get()), planesOf(64, 48, 3, [&](int32_t x, int32_t y, int32_t p) {
                  return x == 0 || y == 0 || x == 63 || y == 47 ? 0 : pixelOf(src.get(), x, y, p);
              }));
}

TEST(RotateImage, QuarterTurnShowsTheSourceTurned) {
    // C = 0 and S = 4096: destination (j, i) shows source (100 - i, j), and
    // line 0 falls outside.
    Image src = randomImage(100, 100, 1, 12);
    Image dst;
    ASSERT_EQ(MV_RotateImage(src.get(), dst.out(), 50, 50, 90), MV_OK);
    EXPECT_EQ(pixelOf(dst.get(), 60, 50, 0), pixelOf(src.get(), 50, 60, 0));
    EXPECT_EQ(allPlanes(dst.get()), planesOf(100, 100, 1, [&](int32_t j, int32_t i, int32_t) {
                  return i == 0 ? 0 : pixelOf(src.get(), 100 - i, j, 0);
              }));
}

TEST(RotateImage, PositionsBeyondThe32BitRangeDoNotWrap) {
    // 700000 * 4096 leaves 32 bits; the zero turn of one long line about its
    // centre is still the identity.
    Image src = randomImage(700000, 1, 1, 13);
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        Image dst;
        ASSERT_EQ(e.fn(src.get(), dst.out(), 350000, 0, 0), MV_OK);
        // The smoothed export has no inner line in an image one line high, so its result is all
        // zeros and cannot match the source.
        if (!e.smoothed) {
            EXPECT_EQ(allPlanes(dst.get()), allPlanes(src.get()));
        }
        // A centre at the ends of the integer range shows nothing of the source.
        Image far;
        ASSERT_EQ(e.fn(src.get(), far.out(), INT32_MAX, INT32_MIN, 30), MV_OK);
        EXPECT_EQ(allPlanes(far.get()), std::vector<uint8_t>(700000, 0));
    }
    Image small = randomImage(40, 30, 3, 14);
    // 600000 * 4096 = 2457600000 is already past INT32_MAX. A wrapped product could land back
    // inside the small image and show pixels where the reference has 0.
    for (const Export& e : kExports)
        for (int32_t centre : {INT32_MIN, -600000, 600000, INT32_MAX}) {
            Image dst;
            ASSERT_EQ(e.fn(small.get(), dst.out(), centre, 15, 17), MV_OK);
            EXPECT_EQ(allPlanes(dst.get()), rotationRef(small.get(), 40, 30, centre, 15, 17, e.smoothed));
        }
}

TEST(RotateImage, SameImageAsSourceAndDestination) {
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        Image src = randomImage(50, 40, 3, 15);
        // Computed before the call, because the call overwrites its own source. Turning in place
        // without a copy would read pixels that had already been replaced.
        const auto expected = rotationRef(src.get(), 50, 40, 20, 22, 30, e.smoothed);
        MVImage* same = src.get();
        ASSERT_EQ(e.fn(src.get(), &same, 20, 22, 30), MV_OK);
        EXPECT_EQ(allPlanes(src.get()), expected);
    }
}

TEST(RotateImage, ResultCodes) {
    Image src = randomImage(20, 10, 3, 16);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    MVImage stranger{};
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        Image dst;
        EXPECT_EQ(e.fn(nullptr, dst.out(), 0, 0, 0), MV_ERR_PARAMETERS);
        EXPECT_EQ(e.fn(&stranger, dst.out(), 0, 0, 0), MV_ERR_INTERNAL);
        // The same unregistered record, now as the destination; the valid source makes sure that
        // the code comes from the destination.
        MVImage* strangerDest = &stranger;
        EXPECT_EQ(e.fn(src.get(), &strangerDest, 0, 0, 0), MV_ERR_INTERNAL);
        // A source without pixels is refused after the destination was created.
        EXPECT_EQ(e.fn(empty.get(), dst.out(), 0, 0, 0), MV_ERR_PARAMETERS);
        // The handle now holds a registered record without pixels, so the caller has to delete it
        // although the call failed.
        EXPECT_EQ(MV_IsMVImage(dst.get()), 1);
        EXPECT_EQ(MV_IsAllocated(dst.get()), 0);
        // A destination of other planes is refused and left as it was.
        Image mono = randomImage(20, 10, 1, 17);
        const auto before = allPlanes(mono.get());
        MVImage* monoHandle = mono.get();
        EXPECT_EQ(e.fn(src.get(), &monoHandle, 10, 5, 30), MV_ERR_DIMENSIONS);
        EXPECT_EQ(allPlanes(mono.get()), before);
        // An angle that is not finite has no sine or cosine to turn into fixed point.
        for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            Image out;
            EXPECT_EQ(e.fn(src.get(), out.out(), 10, 5, bad), MV_ERR_PARAMETERS);
        }
    }
}

// ---- Disc rotation ----

// The source copied, then on each line i of the disc the columns
// max(0, cx - n) <= x < min(W - 1, cx + n), n = trunc(sqrt(r^2 - (i - cy)^2)),
// replaced by the bilinear value at the turned position or 0.
std::vector<uint8_t> discRef(const MVImage* src, int32_t cx, int32_t cy, int32_t radius, double angle) {
    const FixedTurn t = fixedTurn(angle);
    // Held in 64 bits so that cy - r cannot wrap and r * r fits even for a radius of INT32_MAX.
    const int64_t w = src->width, h = src->height, r = radius;
    std::vector<uint8_t> out = allPlanes(src);
    // A negative radius starts below its own end, so no line is visited and the result is the
    // plain copy. A radius of 0 visits the centre line with n = 0, which leaves no columns.
    for (int64_t i = std::max<int64_t>(0, cy - r); i <= std::min<int64_t>(h - 1, cy + r); ++i) {
        const auto n = static_cast<int64_t>(std::sqrt(static_cast<double>(r * r - (i - cy) * (i - cy))));
        // The right end is excluded. With cx = 30 and n = 20 the columns 10 to 49 are replaced,
        // and the image's last column always keeps its copied value.
        for (int64_t x = std::max<int64_t>(0, cx - n); x < std::min<int64_t>(w - 1, cx + n); ++x) {
            // The centre maps to itself here, unlike the whole-image rotation, which moves it to
            // the middle of the destination.
            const Wide X = Wide{cx} * 4096 + t.c * (x - cx) - t.s * (i - cy);
            const Wide Y = Wide{cy} * 4096 + t.s * (x - cx) + t.c * (i - cy);
            // X > 4095 means column 1 or later, so this is the inner area that the smoothed
            // rotation uses as well. Inside the disc, positions beyond it become 0 and do not keep
            // the copied pixel.
            const bool inside = X > 4095 && (X >> 12) < w - 1 && Y > 4095 && (Y >> 12) < h - 1;
            for (int32_t p = 0; p < src->planes; ++p)
                out[static_cast<size_t>(p * w * h + i * w + x)] =
                    static_cast<uint8_t>(inside ? bilinearRef(src, p, X, Y) : 0);
        }
    }
    return out;
}

struct DiscCase {
    const char* what;
    int32_t width, height, planes, cx, cy, radius;
    double angle;
};
const DiscCase kDiscs[] = {
    {"centred disc", 61, 47, 1, 30, 23, 20, 30},
    {"colour, negative angle", 40, 30, 3, 20, 15, 12, -75},
    {"disc over a corner", 40, 30, 3, 2, 28, 15, 45.5},
    {"disc larger than the image", 35, 25, 1, 17, 12, 1000, 10},
    {"zero radius", 20, 20, 3, 10, 10, 0, 30},
    {"negative radius", 20, 20, 1, 10, 10, -3, 30},
    {"centre outside", 30, 20, 1, -10, 5, 25, 60},
    {"zero turn", 30, 20, 3, 15, 10, 9, 0},
    {"one line", 101, 1, 1, 50, 0, 30, 5},
    {"four planes", 30, 24, 4, 15, 12, 10, 70},
};

TEST(RotateCircleSmoothed, MatchesTheMappingOnEveryLayout) {
    uint32_t seed = 100;
    for (const DiscCase& c : kDiscs)
        for (Layout layout : {Layout::Library, Layout::SubImage, Layout::Gapped, Layout::Planar}) {
            SCOPED_TRACE(std::string(c.what) + ", " + layoutName(layout));
            LayoutImage src = layoutImage(layout, c.width, c.height, c.planes, seed++);
            // Has to be taken before the last call of this loop, which turns the source in place.
            const auto expected = discRef(src.get(), c.cx, c.cy, c.radius, c.angle);
            Image dst;
            ASSERT_EQ(MV_RotateCircleSmoothed(src.get(), dst.out(), c.cx, c.cy, c.radius, c.angle), MV_OK);
            EXPECT_EQ(allPlanes(dst.get()), expected);
            // An existing destination of the same shape in another layout is
            // overwritten by the copy, then turned.
            LayoutImage existing = layoutImage(Layout::Gapped, c.width, c.height, c.planes, seed++);
            MVImage* handle = existing.get();
            ASSERT_EQ(MV_RotateCircleSmoothed(src.get(), &handle, c.cx, c.cy, c.radius, c.angle), MV_OK);
            EXPECT_EQ(allPlanes(handle), expected);
            EXPECT_TRUE(guardsIntact(existing.wrapped));
            // The same image as source and destination turns as a copy would.
            MVImage* same = src.get();
            ASSERT_EQ(MV_RotateCircleSmoothed(src.get(), &same, c.cx, c.cy, c.radius, c.angle), MV_OK);
            EXPECT_EQ(allPlanes(src.get()), expected);
        }
}

TEST(RotateCircleSmoothed, LargeCentresAndRadiiDoNotWrap) {
    Image src = randomImage(40, 30, 1, 18);
    struct Case {
        int32_t cx, cy, radius;
    };
    for (const Case& c : {Case{20, 15, INT32_MAX}, Case{INT32_MAX, 15, INT32_MAX}, Case{600000, 600000, 600010},
                          Case{INT32_MIN, INT32_MIN, 5}, Case{-600000, 15, 600010}}) {
        SCOPED_TRACE(std::to_string(c.cx) + ", " + std::to_string(c.cy) + ", " + std::to_string(c.radius));
        Image dst;
        ASSERT_EQ(MV_RotateCircleSmoothed(src.get(), dst.out(), c.cx, c.cy, c.radius, 30), MV_OK);
        EXPECT_EQ(allPlanes(dst.get()), discRef(src.get(), c.cx, c.cy, c.radius, 30));
    }
}

TEST(RotateCircleSmoothed, ResultCodes) {
    Image src = randomImage(20, 10, 3, 19);
    struct Case {
        const char* what;
        int32_t width, height, planes, expected;
    };
    // The code depends on the direction: a destination that is too small gives the parameter
    // error, one that is too large or has other planes the dimension error.
    const Case cases[] = {
        {"narrower destination", 19, 10, 3, MV_ERR_PARAMETERS},
        {"lower destination", 20, 9, 3, MV_ERR_PARAMETERS},
        {"wider destination", 21, 10, 3, MV_ERR_DIMENSIONS},
        {"taller destination", 20, 11, 3, MV_ERR_DIMENSIONS},
        {"mono destination", 20, 10, 1, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image dst = randomImage(c.width, c.height, c.planes, 20);
        const auto before = allPlanes(dst.get());
        EXPECT_EQ(MV_RotateCircleSmoothed(src.get(), dst.out(), 10, 5, 4, 30), c.expected);
        // All of these refusals must come before the copy, including those where the destination
        // would have had room for the source.
        EXPECT_EQ(allPlanes(dst.get()), before);
    }
    Image dst, empty;
    MV_CreateEmptyImage(empty.out());
    MVImage stranger{};
    EXPECT_EQ(MV_RotateCircleSmoothed(nullptr, dst.out(), 0, 0, 1, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RotateCircleSmoothed(&stranger, dst.out(), 0, 0, 1, 0), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_RotateCircleSmoothed(empty.get(), dst.out(), 0, 0, 1, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RotateCircleSmoothed(src.get(), dst.out(), 10, 5, 4, std::nan("")), MV_ERR_PARAMETERS);
    // A source with no columns makes the whole-image copy fail.
    Image none;
    MV_CreateImage(none.out(), 0, 0, 1);
    Image out;
    EXPECT_EQ(MV_RotateCircleSmoothed(none.get(), out.out(), 0, 0, 1, 0), MV_ERR_PARAMETERS);
    // A destination too large to allocate (lines one byte apart make a
    // 100000 x 30000 source of 130 kB) stays empty, so the copy into it fails.
    Wrapped huge = wrapLayout(100000, 30000, 1, 1, 1, 1);
    Image unallocated;
    // A destination of this shape needs 100000 * 30000 = 3000000000 bytes, more than a signed
    // 32-bit size can hold.
    EXPECT_EQ(MV_RotateCircleSmoothed(huge.image.get(), unallocated.out(), 10, 10, 5, 30), MV_ERR_PARAMETERS);
    // The handle holds a record all the same, but one without pixels.
    EXPECT_EQ(MV_IsAllocated(unallocated.get()), 0);
}

}  // namespace
