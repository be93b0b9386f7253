// smart_binarise_test.cpp: the two tile passes and the output written out with
// 64-bin histograms, the map kept across planes, limits and codes.
#include "filter/filter_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

// One call's arguments in the order MV_SmartBinarise takes them. The reference treats right and
// bottom as exclusive, so the line and column they name get no tile and no output.
struct Params {
    int32_t left, top, right, bottom, fsx, fsy, minContrast, lower, upper;
};

// C++ division cuts toward zero; one is taken off when a remainder exists and the signs differ. -9
// / 4 is cut to -2 and becomes -3, while -8 / 4 stays -2. b must not be 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The steps as written; resetMap clears the map for every plane (not the rule).
void binariseReference(const Planes& s, Planes& d, Params q, bool resetMap = false) {
    // One threshold per image pixel, where 0 means none yet. It lives outside the plane loop, so
    // cells that pass 1 does not rewrite still hold the previous plane's value.
    std::vector<int64_t> map(static_cast<size_t>(s.width) * s.height, 0);
    // The sum is widened to 64 bits before the floored halving: limits -700 and -3 give -352, not
    // -351.
    const int64_t hx = q.fsx / 2, hy = q.fsy / 2, mid = floorDiv(int64_t{q.lower} + q.upper, 2);
    for (int32_t p = 0; p < d.planes; ++p) {
        if (resetMap) std::fill(map.begin(), map.end(), 0);
        auto tile = [&](int64_t cx, int64_t cy, auto&& apply) {
            // A tile starts half its size before the centre and ends after its full size, so width
            // 8 at centre 12 spans 8 to 15. The 64-bit bounds keep huge tile sizes from
            // overflowing.
            const int64_t x0 = std::max<int64_t>(cx - hx, q.left), x1 = std::min<int64_t>(cx - hx + q.fsx, q.right);
            const int64_t y0 = std::max<int64_t>(cy - hy, q.top), y1 = std::min<int64_t>(cy - hy + q.fsy, q.bottom);
            int bins[64] = {};
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x) ++bins[s.at(static_cast<int32_t>(x), static_cast<int32_t>(y), p) / 4];
            // hi stays 0 unless a bin above lo is filled. A flat tile of 100 therefore has lo 25,
            // hi 0 and a difference of -25, which fails any contrast limit of 0 or more.
            int lo = 0, hi = 0;
            while (lo < 63 && bins[lo] == 0) ++lo;
            for (int i = lo + 1; i < 64; ++i)
                if (bins[i]) hi = i;
            // A tile that fails the contrast test reports 0, which both passes read as no
            // threshold.
            int64_t t = 0;
            // The limit is brought to quarter values and must be exceeded: a contrast of 20 needs
            // a difference of at least 6 bins.
            if (hi - lo > floorDiv(q.minContrast, 4)) {
                t = 2 * (lo + hi);
                // The upper limit is applied last, so with limits 200 and 100 each contrasting
                // tile ends at 100.
                if (t < q.lower) t = q.lower;
                if (t > q.upper) t = q.upper;
            }
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x) apply(map[static_cast<size_t>(y * s.width + x)], t);
        };
        // Pass 1 lays tiles edge to edge and overwrites their cells, with 0 too. A tile is placed
        // only if its centre lies before right - hx, so a strip at the far side can stay without
        // one.
        for (int64_t cy = q.top + hy; cy < q.bottom - hy; cy += q.fsy)
            for (int64_t cx = q.left + hx; cx < q.right - hx; cx += q.fsx)
                tile(cx, cy, [](int64_t& cell, int64_t t) { cell = t; });
        // Pass 2 starts one full tile size in, so its tiles straddle those of pass 1. With size 8
        // from column 0, the first spans columns 4 to 11 and columns 0 to 3 are left to pass 1
        // alone.
        for (int64_t cy = q.top + q.fsy; cy < q.bottom - hy; cy += q.fsy)
            for (int64_t cx = q.left + q.fsx; cx < q.right - hx; cx += q.fsx)
                tile(cx, cy, [&](int64_t& cell, int64_t t) {
                    // An empty cell takes the tile's threshold, or mid when the tile has none. A
                    // filled cell is averaged with a real threshold and otherwise kept.
                    if (cell == 0)
                        cell = t != 0 ? t : mid;
                    else if (t != 0)
                        cell = (cell + t) / 2;
                });
        // Output waits until both passes have finished the plane, because pass 2 still changes
        // cells that pass 1 filled.
        for (int32_t y = q.top; y < q.bottom; ++y)
            for (int32_t x = q.left; x < q.right; ++x) {
                // A cell still at 0 leaves the destination pixel as it was, which is why the tests
                // compare against prior content.
                const int64_t t = map[static_cast<size_t>(y * s.width + x)];
                if (t != 0) d.at(x, y, p) = s.at(x, y, p) >= t ? 255 : 0;
            }
    }
}

TEST(SmartBinarise, MatchesTheTwoPassesWrittenOut) {
    struct Case {
        const char* what;
        int32_t width, height, srcPlanes, destPlanes;
        Params q;
    };
    // The last two cases have tiles too wide to place any centre, so the destination must come
    // back unchanged. Limits of 300 and 900 put every threshold above a byte, so written pixels
    // are 0; negative limits turn them to 255.
    const Case cases[] = {
        {"mono, whole image, tiles 8 x 6", 50, 40, 1, 1, {0, 0, 49, 39, 8, 6, 20, 30, 220}},
        {"colour, rectangle, odd tiles", 45, 33, 3, 3, {3, 2, 41, 30, 7, 5, 12, 0, 255}},
        {"colour: pass 2 reaches the lines and columns after pass 1's tiles", 46, 23, 3, 3, {0, 0, 45, 22, 8, 8, 0, 0, 255}},
        {"mono destination over colour: plane 0", 30, 20, 3, 1, {0, 0, 29, 19, 6, 6, 8, 10, 240}},
        {"limits crossed: the upper wins", 30, 20, 1, 1, {0, 0, 29, 19, 5, 5, 0, 200, 100}},
        {"limits beyond a byte", 30, 20, 1, 1, {0, 0, 29, 19, 5, 5, 0, 300, 900}},
        {"negative limits and contrast", 30, 20, 3, 3, {0, 0, 29, 19, 4, 4, -9, -700, -3}},
        {"tile 1 x 1", 12, 9, 1, 1, {0, 0, 11, 8, 1, 1, 0, 0, 255}},
        {"tile wider than the rectangle", 20, 20, 1, 1, {2, 2, 12, 17, 30, 3, 0, 10, 250}},
        {"huge tiles", 20, 20, 1, 1, {0, 0, 19, 19, 2147483647, 2147483647, 0, 10, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image src = mvtest::randomImage(c.width, c.height, c.srcPlanes, 31);
        Image dest = mvtest::randomImage(c.width, c.height, c.destPlanes, 32);
        // The expected planes start as a copy of the random destination, so pixels the filter
        // should leave alone are compared as well.
        Planes expected(dest.get());
        binariseReference(Planes(src.get()), expected, c.q);
        MVImage* d = dest.get();
        const Params& q = c.q;
        ASSERT_EQ(MV_SmartBinarise(src.get(), &d, q.left, q.top, q.right, q.bottom, q.fsx, q.fsy, q.minContrast,
                                   q.lower, q.upper),
                  MV_OK);
        EXPECT_EQ(mvtest::allPlanes(dest.get()), expected.v);
    }
}

TEST(SmartBinarise, TheMapCarriesPassTwoCellsIntoTheNextPlane) {
    // Columns 40..44 are reached only by the shifted tile centred at 40: on
    // plane 1 they hold the mean with plane 0's threshold.
    Image src = mvtest::makeImage(46, 20, 3, [](int32_t x, int32_t y, int32_t p) {
        return p == 0 ? (x * 37 + y * 11) % 256 : ((x * 5 + y * 3) % 7) * 20 + 60;
    });
    const Params q{0, 0, 45, 19, 8, 8, 0, 0, 255};
    // The fill of 7 marks unwritten pixels; it cannot be mistaken for output, which is 0 or 255.
    Planes kept(46, 20, 3, 7), reset(46, 20, 3, 7);
    binariseReference(Planes(src.get()), kept, q);
    binariseReference(Planes(src.get()), reset, q, true);
    // Without a difference between the two references, the comparison below could pass whichever
    // way the map is handled.
    ASSERT_NE(kept.v, reset.v) << "the case shows the kept map";
    Image dest = mvtest::makeImage(46, 20, 3, [](int32_t, int32_t, int32_t) { return 7; });
    MVImage* d = dest.get();
    ASSERT_EQ(MV_SmartBinarise(src.get(), &d, 0, 0, 45, 19, 8, 8, 0, 0, 255), MV_OK);
    EXPECT_EQ(mvtest::allPlanes(dest.get()), kept.v);

    // In place: each plane is read before it is written.
    const Planes before(src.get());
    MVImage* self = src.get();
    ASSERT_EQ(MV_SmartBinarise(src.get(), &self, 0, 0, 45, 19, 8, 8, 0, 0, 255), MV_OK);
    // Written pixels must match the separate-destination result, and those still marked 7 must
    // keep the source's own value.
    Planes expected = kept;
    for (size_t i = 0; i < kept.v.size(); ++i)
        if (kept.v[i] == 7) expected.v[i] = before.v[i];  // pixels not written
    EXPECT_EQ(mvtest::allPlanes(src.get()), expected.v);
}

TEST(SmartBinarise, UniformImageGetsMidWherePassTwoReaches) {
    Image flat = mvtest::makeImage(24, 24, 1, [](int32_t, int32_t, int32_t) { return 100; });
    Image dest = mvtest::makeImage(24, 24, 1, [](int32_t, int32_t, int32_t) { return 7; });
    MVImage* d = dest.get();
    ASSERT_EQ(MV_SmartBinarise(flat.get(), &d, 0, 0, 0, 0, 8, 8, 16, 50, 250), MV_OK);
    const Planes o(dest.get());
    EXPECT_EQ(o.at(10, 10), 0) << "mid 150 above 100";
    EXPECT_EQ(o.at(2, 2), 7) << "reached by pass 1 only";
    // The comparison includes equality: mid is now (50 + 150) / 2 = 100 and the pixels of 100 turn
    // to 255.
    ASSERT_EQ(MV_SmartBinarise(flat.get(), &d, 0, 0, 0, 0, 8, 8, 16, 50, 150), MV_OK);
    EXPECT_EQ(Planes(dest.get()).at(10, 10), 255) << "mid 100";

    // MinContrast -9 is floored to -3 (not cut to -2): a flat tile of quarter
    // value 2 has hi - lo = 0 - 2 > -3, hence the threshold 2 x (2 + 0) = 4.
    Image nine = mvtest::makeImage(16, 16, 1, [](int32_t, int32_t, int32_t) { return 9; }), floored;
    ASSERT_EQ(MV_SmartBinarise(nine.get(), floored.out(), 0, 0, 0, 0, 4, 4, -9, 0, 255), MV_OK);
    EXPECT_EQ(Planes(floored.get()).at(5, 5), 255) << "threshold 4, not mid 127";

    // A tile with 40 and 200 and no contrast limit: 2 x (10 + 50) = 120.
    Image two = mvtest::makeImage(6, 6, 1, [](int32_t x, int32_t, int32_t) { return x % 2 ? 200 : 40; });
    Image out;
    ASSERT_EQ(MV_SmartBinarise(two.get(), out.out(), 0, 0, 0, 0, 3, 3, 0, 0, 255), MV_OK);
    // Both pixels lie in the tile at columns 0 to 2, outside pass 2, so they are judged by 120
    // alone: 200 passes and 40 does not.
    const Planes t(out.get());
    EXPECT_EQ(t.at(1, 1), 255);
    EXPECT_EQ(t.at(0, 1), 0);
}

TEST(SmartBinarise, Codes) {
    Image mono = mvtest::randomImage(20, 10, 1, 1), colour = mvtest::randomImage(20, 10, 3, 2);
    struct Case {
        const char* what;
        MVImage* src;
        int32_t destWidth, destPlanes, right, fsx, fsy, code;
    };
    // The third row breaks two rules at once, a right edge of 20 on a 20-wide image and a narrower
    // destination; its code shows which test comes first.
    const Case cases[] = {
        {"filter width 0", mono.get(), 20, 1, 0, 0, 4, MV_ERR_PARAMETERS},
        {"filter height -1", mono.get(), 20, 1, 0, 4, -1, MV_ERR_PARAMETERS},
        {"rectangle before the size", mono.get(), 19, 1, 20, 4, 4, MV_ERR_PARAMETERS},
        {"narrower destination", mono.get(), 19, 1, 0, 4, 4, MV_ERR_DIMENSIONS},
        {"two-plane destination", colour.get(), 20, 2, 0, 4, 4, MV_ERR_DIMENSIONS},
        {"colour destination over mono", mono.get(), 20, 3, 0, 4, 4, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        Image dest;
        MV_CreateImage(dest.out(), c.destWidth, 10, c.destPlanes);
        MVImage* d = dest.get();
        EXPECT_EQ(MV_SmartBinarise(c.src, &d, 0, 0, c.right, 0, c.fsx, c.fsy, 0, 0, 255), c.code) << c.what;
    }
}

}  // namespace
