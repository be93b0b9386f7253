// unwrap_test.cpp: polar and cylinder unwrapping against per-pixel references
// of their sampling rules, sizes and result codes.
#include "geometry/warp_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

using namespace mvtest;

// ---- Polar unwrapping ----

// Column k of line j samples radius outer - j at angle index (s0 + k) mod N
// (wrapping below 0 as above N) with the tables trunc(4096*sin(2*pi*q/N)).
std::vector<uint8_t> polarRef(const MVImage* src, int32_t columns, int32_t rows, int32_t cx,
                              int32_t cy, int32_t outer, int64_t n, int64_t s0) {
    return planesOf(columns, rows, src->planes, [&](int32_t k, int32_t j, int32_t p) {
        const int64_t rho = int64_t{outer} - j;
        // C++'s % keeps the sign of the dividend, hence the second step. With N = 180 and s0 =
        // -45, column 0 gives -45 + 180 = 135, which is 270 degrees, the same direction as -90.
        const int64_t q = ((s0 + k) % n + n) % n;
        const double angle = 2 * std::numbers::pi * static_cast<double>(q) / static_cast<double>(n);
        const auto sinT = static_cast<int64_t>(std::trunc(4096 * std::sin(angle)));
        const auto cosT = static_cast<int64_t>(std::trunc(4096 * std::cos(angle)));
        // Positions carry 12 fraction bits, matching the tables' factor of 4096. The wide type
        // keeps the products exact for centres and radii near the 32-bit limits.
        const Wide X = Wide{cx} * 4096 + rho * cosT, Y = Wide{cy} * 4096 + rho * sinT;
        // The shift rounds down, so a position just left of or above the image becomes -1 and is
        // rejected; a division would round it to 0 and accept it.
        const Wide x = X >> 12, y = Y >> 12;
        // Interpolation also uses the next column and the next line, so positions in the last
        // column or line count as outside and give 0.
        return 0 <= x && x < src->width - 1 && 0 <= y && y < src->height - 1 ? bilinearRef(src, p, X, Y) : 0;
    });
}

struct PolarCase {
    const char* what;
    int32_t width, height, planes, cx, cy, inner, outer, start, end;
    // Both ends are counted. For the 45 to 540 case, N = 270, the end index is 270*540 div 360 =
    // 405 and s0 = 12150 div 360 = 33, so there are 405 - 33 + 1 = 373 columns.
    int32_t columns;  // 6*outer*end div 360 - s0 + 1
};
// A full turn repeats its first column as its last: with outer = 40, N = 240 and column 240 wraps
// to index 0. With the centre at x = -40 and an outer radius of 12, no sample reaches the image
// and the expected result is all zeros.
const PolarCase kPolars[] = {
    {"full turn", 100, 90, 1, 50, 45, 20, 40, 0, 360, 241},
    {"the demonstration's 45 to 540", 120, 100, 3, 60, 50, 10, 45, 45, 540, 373},
    {"negative start angle", 70, 70, 1, 35, 35, 5, 30, -90, 90, 91},
    {"ring leaving the image", 30, 30, 3, 5, 5, 0, 20, 0, 360, 121},
    {"negative inner radius", 40, 40, 1, 20, 20, -3, 10, 10, 100, 16},
    {"centre outside", 30, 20, 3, -40, 10, 2, 12, 0, 90, 19},
    {"four planes", 40, 40, 4, 20, 20, 4, 15, 0, 360, 91},
};

TEST(PolarUnwrap, NewDestinationMatchesTheSampling) {
    uint32_t seed = 200;
    for (const PolarCase& c : kPolars)
        for (Layout layout : {Layout::Library, Layout::SubImage, Layout::Gapped, Layout::Planar}) {
            SCOPED_TRACE(std::string(c.what) + ", " + layoutName(layout));
            LayoutImage src = layoutImage(layout, c.width, c.height, c.planes, seed++);
            Image dst;
            ASSERT_EQ(MV_PolarUnwrap(src.get(), dst.out(), c.cx, c.cy, c.inner, c.outer, c.start, c.end), MV_OK);
            ASSERT_EQ(dst->width, c.columns);
            ASSERT_EQ(dst->height, c.outer - c.inner + 1);
            ASSERT_EQ(dst->planes, c.planes);
            // A new destination takes N from the outer radius, six samples per pixel of radius,
            // and the division for s0 truncates towards zero.
            const int64_t n = 6 * c.outer, s0 = n * c.start / 360;
            EXPECT_EQ(allPlanes(dst.get()),
                      polarRef(src.get(), c.columns, c.outer - c.inner + 1, c.cx, c.cy, c.outer, n, s0));
        }
}

TEST(PolarUnwrap, ExistingDestinationSetsTheSamplesPerTurn) {
    struct Case {
        const char* what;
        int32_t columns, start, end;
        Layout layout;
    };
    // N = (360*G - 360) div (end - start), s0 = (start*N) div 360.
    const Case cases[] = {{"part of a turn", 100, 30, 200, Layout::Library},
                          {"more than a turn, gapped", 250, 45, 540, Layout::Gapped},
                          {"negative angles, planar", 64, -200, -20, Layout::Planar},
                          {"two columns", 2, 0, 180, Layout::Library}};
    for (int32_t planes : {1, 3})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", planes " + std::to_string(planes));
            Image src = randomImage(80, 60, planes, 21);
            // The height must equal outer - inner + 1, here 25 - 15 + 1 = 11; the width is free
            // and determines N.
            LayoutImage dst = layoutImage(c.layout, c.columns, 11, planes, 22);
            MVImage* handle = dst.get();
            ASSERT_EQ(MV_PolarUnwrap(src.get(), &handle, 40, 30, 15, 25, c.start, c.end), MV_OK);
            // For 100 columns from 30 to 200 degrees, N = 35640 div 170 = 209 and s0 = 30*209 div
            // 360 = 17. Two columns over 180 degrees give N = 2, one sample at each end of the
            // half turn.
            const int64_t n = (360 * int64_t{c.columns} - 360) / (c.end - c.start);
            const int64_t s0 = c.start * n / 360;
            EXPECT_EQ(allPlanes(handle), polarRef(src.get(), c.columns, 11, 40, 30, 25, n, s0));
            if (c.layout != Layout::Library) {
                EXPECT_TRUE(guardsIntact(dst.wrapped));
            }
        }
}

TEST(PolarUnwrap, RadiiAndCentresBeyondThe32BitRange) {
    Image src = randomImage(50, 40, 1, 23);
    // 600000 * 4096 leaves 32 bits: a ring of that radius about a nearby
    // centre still crosses the image where the mapping says.
    Image dst;
    // One degree of N = 3600000 samples is 10000 steps, hence 10001 columns. In column 0 the two
    // lines fall on x = 25 and x = 24 at y = 20. From column 1 on the truncated cosine is at most
    // 4095, which moves x about 146 pixels to the left and out of the image.
    ASSERT_EQ(MV_PolarUnwrap(src.get(), dst.out(), -599975, 20, 599999, 600000, 0, 1), MV_OK);
    ASSERT_EQ(dst->width, 10001);
    EXPECT_EQ(allPlanes(dst.get()), polarRef(src.get(), 10001, 2, -599975, 20, 600000, 3600000, 0));
    Image far;
    // Scaled by 4096 in 32 bits, this centre would wrap to (-1, 0) and its ring would touch the
    // image; in exact arithmetic every sample is outside. N = 120 gives 121 columns, and radii 10
    // to 20 give 11 lines.
    ASSERT_EQ(MV_PolarUnwrap(src.get(), far.out(), INT32_MAX, INT32_MIN, 10, 20, 0, 360), MV_OK);
    EXPECT_EQ(allPlanes(far.get()), std::vector<uint8_t>(121 * 11, 0));
}

TEST(PolarUnwrap, ResultCodes) {
    Image src = randomImage(40, 30, 3, 24);
    struct Case {
        const char* what;
        int32_t inner, outer, start, end;
        int32_t existingWidth, existingHeight, existingPlanes;  // 0: no destination
        int32_t expected;
    };
    // With a new destination, 0 to -90 degrees at outer = 10 gives a width of -15 - 0 + 1 = -14.
    // With an existing one, N is computed from its width: equal angles would divide by zero, one
    // column gives N = 0, and reversed angles give 35640 div -90 = -396. The last row has both
    // equal radii and equal angles, and its code shows which check comes first.
    const Case cases[] = {
        {"equal radii", 10, 10, 0, 360, 0, 0, 0, MV_ERR_PARAMETERS},
        {"inner beyond outer", 12, 10, 0, 360, 0, 0, 0, MV_ERR_PARAMETERS},
        {"no samples per turn", -5, 0, 0, 360, 0, 0, 0, MV_ERR_PARAMETERS},
        {"negative samples per turn", -5, -1, 0, 360, 0, 0, 0, MV_ERR_PARAMETERS},
        {"angles in reverse order", 5, 10, 0, -90, 0, 0, 0, MV_ERR_DIMENSIONS},
        // G = -536870911998, whose low 32 bits would read as 2.
        {"angles so far apart that the width leaves 32 bits", 9990, 10000, 1073741824, INT32_MIN, 0, 0, 0,
         MV_ERR_DIMENSIONS},
        {"existing destination, equal angles", 5, 10, 90, 90, 50, 6, 3, MV_ERR_INTERNAL},
        {"existing destination one column wide", 5, 10, 0, 90, 1, 6, 3, MV_ERR_PARAMETERS},
        {"existing destination, angles reversed", 5, 10, 90, 0, 100, 6, 3, MV_ERR_PARAMETERS},
        {"existing destination of other height", 5, 10, 0, 90, 100, 7, 3, MV_ERR_DIMENSIONS},
        {"existing destination of other planes", 5, 10, 0, 90, 100, 6, 1, MV_ERR_DIMENSIONS},
        {"radii tested before the angles", 10, 10, 90, 90, 50, 6, 3, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image dst;
        if (c.existingWidth > 0) dst = randomImage(c.existingWidth, c.existingHeight, c.existingPlanes, 25);
        const auto before = c.existingWidth > 0 ? allPlanes(dst.get()) : std::vector<uint8_t>{};
        EXPECT_EQ(MV_PolarUnwrap(src.get(), dst.out(), 20, 15, c.inner, c.outer, c.start, c.end), c.expected);
        // A refused call must leave an existing destination's pixels as they were, and must not
        // allocate a new one.
        if (c.existingWidth > 0) {
            EXPECT_EQ(allPlanes(dst.get()), before);
        } else {
            EXPECT_EQ(MV_IsAllocated(dst.get()), 0);
        }
    }
    Image dst, empty;
    // This image exists but has no pixels, unlike the null pointer and the zeroed structure tested
    // with it; as a source it gives the same code as null.
    MV_CreateEmptyImage(empty.out());
    MVImage stranger{};
    EXPECT_EQ(MV_PolarUnwrap(nullptr, dst.out(), 0, 0, 1, 2, 0, 90), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_PolarUnwrap(&stranger, dst.out(), 0, 0, 1, 2, 0, 90), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_PolarUnwrap(empty.get(), dst.out(), 0, 0, 1, 2, 0, 90), MV_ERR_PARAMETERS);
}

// ---- Cylinder unwrapping ----

// Column i shows source column left + trunc(RW/2 * (1 + sin(pi*i/N - pi/2)))
// of line top + k, or 0 from the source's last line on.
std::vector<uint8_t> cylinderRef(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t rw = right - left + 1, rh = bottom - top + 1;
    const auto n = static_cast<int32_t>(std::trunc(std::numbers::pi * rw));
    return planesOf(n, rh, src->planes, [&](int32_t i, int32_t k, int32_t p) {
        // For i from 0 to n - 1 the factor runs from 0 to just under 2, so x stays within left to
        // right. With 100 columns, n = 314 and the last one gives trunc(50 * 1.99995) = 99, the
        // rectangle's last column.
        const auto x = left + static_cast<int32_t>(std::trunc(
                                  rw / 2.0 * (1 + std::sin(std::numbers::pi * i / n - std::numbers::pi / 2))));
        // Only the source's own last line reads as 0; a rectangle that ends above it shows all its
        // lines.
        return top + k < src->height - 1 ? pixelOf(src, x, top + k, p) : 0;
    });
}

TEST(CylinderUnwrapV, MatchesTheSampling) {
    struct Case {
        const char* what;
        int32_t width, height, planes, left, top, right, bottom;
    };
    const Case cases[] = {
        {"a hundred columns", 130, 40, 1, 10, 5, 109, 30},
        {"whole image, colour, last line included", 40, 30, 3, 0, 0, 0, 0},
        {"odd width to the right edge", 50, 20, 3, 17, 0, 49, 19},
        {"smallest rectangle", 5, 5, 1, 1, 1, 2, 2},
    };
    uint32_t seed = 300;
    for (const Case& c : cases)
        for (Layout layout : {Layout::Library, Layout::SubImage, Layout::Gapped, Layout::Planar}) {
            SCOPED_TRACE(std::string(c.what) + ", " + layoutName(layout));
            LayoutImage src = layoutImage(layout, c.width, c.height, c.planes, seed++);
            // As in the ellipse tests, four zeros select the whole image: the reference needs the
            // real corners, while the calls below pass the zeros on.
            const bool whole = c.right == 0;
            const int32_t right = whole ? c.width - 1 : c.right, bottom = whole ? c.height - 1 : c.bottom;
            const auto expected = cylinderRef(src.get(), c.left, c.top, right, bottom);
            Image dst;
            ASSERT_EQ(MV_CylinderUnwrapV(src.get(), dst.out(), c.left, c.top, c.right, c.bottom), MV_OK);
            EXPECT_EQ(allPlanes(dst.get()), expected);
            // An existing destination of exactly the produced size.
            LayoutImage existing = layoutImage(Layout::Gapped, dst->width, dst->height, c.planes, seed++);
            // The second run goes through the address of a handle that already has pixels, in a
            // gapped layout filled with other random data, so stale or misplaced bytes would show.
            MVImage* handle = existing.get();
            ASSERT_EQ(MV_CylinderUnwrapV(src.get(), &handle, c.left, c.top, c.right, c.bottom), MV_OK);
            EXPECT_EQ(allPlanes(handle), expected);
            EXPECT_TRUE(guardsIntact(existing.wrapped));
        }
}

TEST(CylinderUnwrapV, HundredColumnsGive314WithTheAxisInTheMiddle) {
    Image src = randomImage(130, 40, 1, 26);
    Image dst;
    ASSERT_EQ(MV_CylinderUnwrapV(src.get(), dst.out(), 10, 0, 109, 38), MV_OK);
    EXPECT_EQ(dst->width, 314);
    EXPECT_EQ(dst->height, 39);
    for (int32_t y = 0; y < 39; ++y) {
        // Column 0 has sin(-pi/2) = -1 and shows the left edge, 10. Column 157 is half of 314,
        // where the sine is 0, and shows 10 + 50 = 60.
        EXPECT_EQ(pixelOf(dst.get(), 0, y, 0), pixelOf(src.get(), 10, y, 0));
        EXPECT_EQ(pixelOf(dst.get(), 157, y, 0), pixelOf(src.get(), 60, y, 0));
    }
}

TEST(CylinderUnwrapV, ResultCodes) {
    Image src = randomImage(40, 30, 3, 27);
    struct Case {
        const char* what;
        int32_t left, top, right, bottom;
        int32_t existingWidth, existingHeight, existingPlanes;  // 0: no destination
        int32_t expected;
    };
    // The rectangle needs at least two columns and two lines. For 0 to 9 the result is trunc(31.4)
    // = 31 by 10, and an existing destination must match it exactly: 30 x 10 and 31 x 11 are both
    // refused. The extreme bounds span 2^32 columns, more than 32-bit arithmetic can hold.
    const Case cases[] = {
        {"one column", 5, 5, 5, 20, 0, 0, 0, MV_ERR_PARAMETERS},
        {"one line", 5, 5, 20, 5, 0, 0, 0, MV_ERR_PARAMETERS},
        {"right beyond the image", 5, 5, 40, 20, 0, 0, 0, MV_ERR_PARAMETERS},
        {"negative left", -1, 5, 20, 20, 0, 0, 0, MV_ERR_PARAMETERS},
        {"reversed rectangle", 20, 5, 5, 20, 0, 0, 0, MV_ERR_PARAMETERS},
        {"extreme bounds", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, MV_ERR_PARAMETERS},
        {"destination one column short", 0, 0, 9, 9, 30, 10, 3, MV_ERR_PARAMETERS},
        {"destination one line long", 0, 0, 9, 9, 31, 11, 3, MV_ERR_PARAMETERS},
        {"destination of other planes", 0, 0, 9, 9, 31, 10, 1, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image dst;
        if (c.existingWidth > 0) dst = randomImage(c.existingWidth, c.existingHeight, c.existingPlanes, 28);
        const auto before = c.existingWidth > 0 ? allPlanes(dst.get()) : std::vector<uint8_t>{};
        EXPECT_EQ(MV_CylinderUnwrapV(src.get(), dst.out(), c.left, c.top, c.right, c.bottom), c.expected);
        // Nothing is checked here for a new destination, because a refused call may already have
        // allocated it; the last test covers that state.
        if (c.existingWidth > 0) {
            EXPECT_EQ(allPlanes(dst.get()), before);
        }
    }
    Image dst, empty;
    MV_CreateEmptyImage(empty.out());
    MVImage stranger{};
    EXPECT_EQ(MV_CylinderUnwrapV(nullptr, dst.out(), 0, 0, 0, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CylinderUnwrapV(&stranger, dst.out(), 0, 0, 0, 0), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CylinderUnwrapV(empty.get(), dst.out(), 0, 0, 0, 0), MV_ERR_PARAMETERS);
}

TEST(CylinderUnwrapV, DestinationIsAllocatedBeforeTheRectangleChecks) {
    // A destination without pixels is allocated first, to trunc(pi * RW) x RH of
    // the rectangle as given; a size that cannot be allocated (negative, or a
    // buffer beyond 32 bits) leaves it empty, and the exact-size check refuses it.
    Image src = randomImage(40, 30, 3, 30);
    // Lines one byte apart: a 100000 x 30000 source in 130 kB, whose unwrapping
    // (314159 x 30000) does not fit a 32-bit buffer.
    Wrapped huge = wrapLayout(100000, 30000, 1, 1, 1, 1);
    struct Case {
        const char* what;
        const MVImage* source;
        int32_t left, top, right, bottom;
        int32_t createdWidth, createdHeight;  // -1: left empty
    };
    // Widths come from the rectangle as given: 5 to 40 is 36 columns and trunc(113.1) = 113, one
    // column gives 3, and right = left - 1 gives 0. The reversed rectangle has 5 - 20 + 1 = -14
    // columns, hence a negative width.
    const Case cases[] = {
        {"past the right edge: allocated, then refused", src.get(), 5, 5, 40, 20, 113, 16},
        {"one column: allocated, then refused", src.get(), 5, 5, 5, 20, 3, 16},
        {"no columns: a destination of no pixels", src.get(), 5, 5, 4, 20, 0, 16},
        {"reversed rectangle: a negative size leaves it empty", src.get(), 20, 5, 5, 20, -1, -1},
        {"too large to allocate: left empty, refused by the size check", huge.image.get(), 0, 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image dst;
        // The table holds const pointers so that both sources fit it, but the function takes a
        // non-const image, hence the cast. All five cases return the same code, so only the state
        // of dst afterwards tells them apart.
        EXPECT_EQ(MV_CylinderUnwrapV(const_cast<MVImage*>(c.source), dst.out(), c.left, c.top, c.right, c.bottom),
                  MV_ERR_PARAMETERS);
        // Even when no pixels could be allocated, the call leaves a valid image handle behind; the
        // checks below read through it.
        ASSERT_NE(dst.get(), nullptr);
        if (c.createdWidth < 0) {
            EXPECT_EQ(MV_IsAllocated(dst.get()), 0);
        } else {
            // Also holds for the 0 x 16 destination: it counts as allocated although it has no
            // pixels.
            EXPECT_NE(MV_IsAllocated(dst.get()), 0);
            EXPECT_EQ(dst->width, c.createdWidth);
            EXPECT_EQ(dst->height, c.createdHeight);
            EXPECT_EQ(dst->planes, c.source->planes);
        }
    }
}

}  // namespace
