// region_test.cpp: the region model's set, nudge and click rules.
#include "region.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using demo::clsROI;

// Checks the region model by tables: each case starts from a new clsROI, sets limits and a
// starting position, applies one operation and compares the four edges. Edges are inclusive, and
// gathering them in one struct lets a single comparison report the whole region. Limits are set
// before the position because SetPosition fits its values to them.
struct Edges {
    int32_t l, t, r, b;
    bool operator==(const Edges&) const = default;
};
Edges edges(const clsROI& roi) { return {roi.Left(), roi.Top(), roi.Right(), roi.Bottom()}; }

// Test output finds this by the argument's type, so it has to stay in the same namespace as Edges.
void PrintTo(const Edges& e, std::ostream* os) { *os << e.l << ", " << e.t << ", " << e.r << ", " << e.b; }

TEST(RegionModel, SetPosition) {
    struct Case {
        const char* what;
        int64_t l, t, r, b;
        Edges expected;
    };
    const Case cases[] = {
        {"negative edges raised to the limits", -5, -5, 3, 3, {0, 0, 3, 3}},
        {"left above right lowered to it", 5, 5, 3, 3, {3, 3, 3, 3}},
        {"all zeros stays all zeros", 0, 0, 0, 0, {0, 0, 0, 0}},
        {"right beyond the limit lowered", 2, 1, 50, 60, {2, 1, 19, 29}},
        {"extreme values held to 32 bits", INT64_MIN / 2, 0, INT64_MAX / 2, 5, {0, 0, 19, 5}},
    };
    for (const Case& c : cases) {
        clsROI roi;
        roi.setLimits(19, 29);
        roi.SetPosition(c.l, c.t, c.r, c.b);
        EXPECT_EQ(edges(roi), c.expected) << c.what;
    }
}

TEST(RegionModel, EdgeSetters) {
    clsROI roi;
    roi.SetPosition(2, 3, 8, 9);
    // The setter stops at the opposite edge: 12 lies beyond Right 8, so Left becomes 8.
    roi.setLeft(12);
    roi.setTop(-4);
    EXPECT_EQ(edges(roi), (Edges{8, 0, 8, 9}));
    // No limits were set in this test, so the edge ends at the model's initial limit of 1000000.
    roi.setRight(std::numeric_limits<int64_t>::max());
    roi.setBottom(-3);
    EXPECT_EQ(edges(roi), (Edges{8, 0, 1000000, 0}));
}

TEST(RegionModel, Nudge) {
    struct Case {
        const char* what;
        int32_t mode, direction;
        int64_t step;
        Edges expected;
    };
    // Region (10, 10, 19, 29) inside limits (0, 0, 19, 39).
    const Case cases[] = {
        {"move right at the right limit does nothing", 0, demo::DirRight, 1, {10, 10, 19, 29}},
        {"move up", 0, demo::DirUp, 4, {10, 6, 19, 25}},
        {"move up past the top does nothing", 0, demo::DirUp, 11, {10, 10, 19, 29}},
        {"move left", 0, demo::DirLeft, 10, {0, 10, 9, 29}},
        {"move down to the limit", 0, demo::DirDown, 10, {10, 20, 19, 39}},
        {"top-left corner up", 1, demo::DirUp, 3, {10, 7, 19, 29}},
        {"top-left corner right stops at the right edge", 1, demo::DirRight, 50, {19, 10, 19, 29}},
        {"top-right corner left", 2, demo::DirLeft, 5, {10, 10, 14, 29}},
        {"bottom-left corner down to the limit", 3, demo::DirDown, 100, {10, 10, 19, 39}},
        {"bottom-right corner up", 4, demo::DirUp, 4, {10, 10, 19, 25}},
        {"no mode does nothing", -1, demo::DirUp, 4, {10, 10, 19, 29}},
        {"a huge step does not overflow", 0, demo::DirRight, INT64_MAX / 4, {10, 10, 19, 29}},
    };
    for (const Case& c : cases) {
        clsROI roi;
        roi.setLimits(19, 39);
        roi.SetPosition(10, 10, 19, 29);
        // Moving the whole region is all or nothing: up 11 from Top 10 would reach -1, so nothing
        // changes, while up 4 gives 6 to 25. Moving a corner goes as far as it can: right 50 stops
        // Left at Right, 19.
        roi.Nudge(c.step, c.mode, c.direction);
        EXPECT_EQ(edges(roi), c.expected) << c.what;
    }
}

TEST(RegionModel, ClickPosition) {
    struct Case {
        const char* what;
        int32_t mode;
        int64_t x, y;
        Edges expected;
    };
    // Region (0, 0, 9, 9) inside limits (0, 0, 200, 200).
    const Case cases[] = {
        {"centres on the click, 95.5 rounding to 96", 0, 100, 100, {96, 96, 105, 105}},
        {"held inside the limits", 0, 1000, -50, {191, 0, 200, 9}},
        {"top-left corner placed", 1, 3, 4, {3, 4, 9, 9}},
        {"top-left corner beyond the opposite corner ignored", 1, 9, 4, {0, 0, 9, 9}},
        {"bottom-right corner placed", 4, 50, 60, {0, 0, 50, 60}},
        {"top-right corner placed", 2, 30, 5, {0, 5, 30, 9}},
        {"bottom-left corner left of zero is allowed", 3, -2, 5, {-2, 0, 9, 5}},
    };
    for (const Case& c : cases) {
        clsROI roi;
        roi.setLimits(200, 200);
        roi.SetPosition(0, 0, 9, 9);
        // With mode 0 the size is kept: 100 less half of 9 is 95.5, which rounds to 96, and 96 + 9
        // = 105. A corner placed exactly on the opposite edge, as x = 9 with Right 9, is already
        // refused, yet Left may become -2 although the limits begin at 0.
        roi.ClickPosition(c.mode, c.x, c.y);
        EXPECT_EQ(edges(roi), c.expected) << c.what;
    }
}

TEST(RegionModel, RoundHalfEven) {
    EXPECT_EQ(demo::roundHalfEven(2.5), 2);
    EXPECT_EQ(demo::roundHalfEven(3.5), 4);
    EXPECT_EQ(demo::roundHalfEven(-2.5), -2);
    // The value is far outside 64 bits, where a plain conversion would be undefined; the function
    // returns the largest integer instead.
    EXPECT_EQ(demo::roundHalfEven(1e300), INT64_MAX);
}

}  // namespace
