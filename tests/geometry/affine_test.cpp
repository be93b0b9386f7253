// affine_test.cpp: transform records (constructors, composition, point
// mapping, deletion) and the nearest-pixel affine warp.
#include "geometry/warp_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

namespace {

using namespace mvtest;

// Deletes the held record when it goes out of scope.
class Transform {
public:
    Transform() = default;
    // A copy would hold the same record and delete it a second time, so copying is disabled.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() {
        // The deletion call refuses an empty handle with an error, so a holder that was never
        // filled or was refused a record skips it.
        if (t_) MV_DeleteTransformData(&t_);
    }
    TransformData* get() const { return t_; }
    // Constructors take the address of the handle. On a holder that is already filled they write
    // into the existing record, so passing this twice does not leak the first one.
    TransformData** out() { return &t_; }

private:
    TransformData* t_ = nullptr;
};

struct Point {
    double x, y;
};
Point forward(TransformData* t, Point p) {
    // The point starts at zero because a failed mapping leaves the outputs unwritten. EXPECT is
    // used since ASSERT needs a function that returns void.
    Point out{};
    EXPECT_EQ(MV_TransformPoint(t, p.x, p.y, &out.x, &out.y), MV_OK);
    return out;
}
Point inverse(TransformData* t, Point p) {
    Point out{};
    EXPECT_EQ(MV_InverseTransformPoint(t, p.x, p.y, &out.x, &out.y), MV_OK);
    return out;
}

TEST(TransformData, ConstructorsMapPointsAndBack) {
    struct Case {
        const char* what;
        // The constructors take different numbers of arguments. Wrapping each in a callable that
        // takes only the handle lets one table hold them all.
        std::function<int32_t(TransformData**)> build;
        Point from, to;
    };
    // The expected points follow from the coefficients. Shear uses sines: sin 30 = 0.5 and sin -90
    // = -1 turn (3, 2) into (3 + 0.5 * 2, 2 - 3) = (4, -1). Rescale divides: (3 / 2, 2 / -4) =
    // (1.5, -0.5). The six values a to f give x' = a*x + b*y + e and y' = c*x + d*y + f, so (1, 1)
    // becomes (1 + 2 + 5, 3 + 4 + 6) = (8, 13).
    const Case cases[] = {
        {"rotation by 90", [](TransformData** t) { return MV_CreateRotateTransform(t, 90); }, {1, 0}, {0, -1}},
        {"rotation by -30", [](TransformData** t) { return MV_CreateRotateTransform(t, -30); }, {2, 0},
         {2 * std::cos(M_PI / 6), 1}},
        {"shear", [](TransformData** t) { return MV_CreateShearTransform(t, 30, -90); }, {3, 2}, {4, -1}},
        {"rescale", [](TransformData** t) { return MV_CreateRescaleTransform(t, 2, -4); }, {3, 2}, {1.5, -0.5}},
        {"translation", [](TransformData** t) { return MV_CreateTranslateTransform(t, 3, -4); }, {1, 1}, {4, -3}},
        {"six values", [](TransformData** t) { return MV_SetTransformData(t, 1, 2, 3, 4, 5, 6); }, {1, 1}, {8, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform t;
        ASSERT_EQ(c.build(t.out()), MV_OK);
        ASSERT_NE(t.get(), nullptr);
        const Point to = forward(t.get(), c.from);
        // Sines and cosines are not exact in binary, so the points are compared with a small
        // tolerance.
        EXPECT_NEAR(to.x, c.to.x, 1e-12);
        EXPECT_NEAR(to.y, c.to.y, 1e-12);
        // The way back starts from the computed point, not the expected one, so the forward error
        // is not counted twice.
        const Point back = inverse(t.get(), to);
        EXPECT_NEAR(back.x, c.from.x, 1e-12);
        EXPECT_NEAR(back.y, c.from.y, 1e-12);
        // A constructor on a filled handle reuses the record.
        TransformData* record = t.get();
        ASSERT_EQ(MV_CreateTranslateTransform(t.out(), 1, 1), MV_OK);
        EXPECT_EQ(t.get(), record);
        const Point moved = forward(t.get(), {0, 0});
        // Adding 1 to 0 is exact, so the comparison can be too. A coefficient left over from the
        // earlier transform would show here.
        EXPECT_EQ(moved.x, 1);
        EXPECT_EQ(moved.y, 1);
    }
}

TEST(TransformData, MergeAppliesTheFirstThenTheSecond) {
    Transform shift, scale, merged;
    ASSERT_EQ(MV_CreateTranslateTransform(shift.out(), 5, 0), MV_OK);
    ASSERT_EQ(MV_CreateRescaleTransform(scale.out(), 2, 2), MV_OK);
    // The origin is shifted to (5, 0) and then divided by 2, giving 2.5. In the opposite order
    // below it is divided first and shifted afterwards, giving 5.
    ASSERT_EQ(MV_TransformMerge(shift.get(), scale.get(), merged.out()), MV_OK);
    Point p = forward(merged.get(), {0, 0});
    EXPECT_EQ(p.x, 2.5);
    EXPECT_EQ(p.y, 0);
    ASSERT_EQ(MV_TransformMerge(scale.get(), shift.get(), merged.out()), MV_OK);
    p = forward(merged.get(), {0, 0});
    EXPECT_EQ(p.x, 5);
    // Composing general records equals mapping through both in turn, also
    // when the result is one of the inputs.
    Transform first, second;
    ASSERT_EQ(MV_SetTransformData(first.out(), 1.5, -0.25, 0.5, 2, 3, -7), MV_OK);
    ASSERT_EQ(MV_SetTransformData(second.out(), 0.75, 1, -2, 0.5, -1, 4), MV_OK);
    // Taken before the merge, because the merge overwrites the first record. (2, -3) goes to
    // (6.75, -12) and from there to (-7.9375, -15.5).
    const Point through = forward(second.get(), forward(first.get(), {2, -3}));
    // The output is also the first input, so the products must be finished before any coefficient
    // is stored. Otherwise later ones would be computed from values already replaced.
    ASSERT_EQ(MV_TransformMerge(first.get(), second.get(), first.out()), MV_OK);
    p = forward(first.get(), {2, -3});
    EXPECT_DOUBLE_EQ(p.x, through.x);
    EXPECT_DOUBLE_EQ(p.y, through.y);
}

TEST(TransformData, ResultCodes) {
    Transform t, other;
    ASSERT_EQ(MV_CreateRotateTransform(t.out(), 10), MV_OK);
    // The 7s are markers: the checks after the failed inverse map below expect to find them
    // untouched.
    double x = 7, y = 7;
    // A null handle address.
    EXPECT_EQ(MV_SetTransformData(nullptr, 1, 0, 0, 1, 0, 0), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CreateShearTransform(nullptr, 1, 1), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CreateRotateTransform(nullptr, 1), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CreateRescaleTransform(nullptr, 1, 1), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CreateTranslateTransform(nullptr, 1, 1), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_DeleteTransformData(nullptr), MV_ERR_INTERNAL);
    // Composition.
    EXPECT_EQ(MV_TransformMerge(nullptr, t.get(), other.out()), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_TransformMerge(t.get(), nullptr, other.out()), MV_ERR_PARAMETERS);
    // A missing input is a parameter error, a missing place for the result an internal one. The
    // null result handle is tested with two valid inputs so that nothing else can cause the code.
    EXPECT_EQ(MV_TransformMerge(t.get(), t.get(), nullptr), MV_ERR_INTERNAL);
    // The two refused merges into this handle did not create a record.
    EXPECT_EQ(other.get(), nullptr);
    // Point mapping: the forward map fails only through the call frame.
    EXPECT_EQ(MV_TransformPoint(nullptr, 1, 1, &x, &y), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_TransformPoint(t.get(), 1, 1, nullptr, &y), MV_ERR_INTERNAL);
    // The inverse map tests for a null record itself and so answers with the parameter error,
    // where the forward map gives the internal one.
    EXPECT_EQ(MV_InverseTransformPoint(nullptr, 1, 1, &x, &y), MV_ERR_PARAMETERS);
    Transform flat;
    // The determinant a*d - b*c is 0*1 - 0*1 = 0: all points fall on one line x' = 0 and no
    // inverse exists. The record itself may still be created.
    ASSERT_EQ(MV_SetTransformData(flat.out(), 0, 0, 1, 1, 0, 0), MV_OK);
    EXPECT_EQ(MV_InverseTransformPoint(flat.get(), 1, 1, &x, &y), MV_ERR_PARAMETERS);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
    // A zero scale is refused after the record was made; an existing record keeps its values.
    Transform scaled;
    EXPECT_EQ(MV_CreateRescaleTransform(scaled.out(), 0, 1), MV_ERR_PARAMETERS);
    // The record exists in spite of the error, so the caller has to delete it; the holder does so
    // here.
    EXPECT_NE(scaled.get(), nullptr);
    Transform kept;
    ASSERT_EQ(MV_CreateTranslateTransform(kept.out(), 5, 6), MV_OK);
    EXPECT_EQ(MV_CreateRescaleTransform(kept.out(), 2, 0), MV_ERR_PARAMETERS);
    // The refused rescale must not have stored its valid factor 2 either, so the translation still
    // maps the origin to (5, 6).
    const Point p = forward(kept.get(), {0, 0});
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    // Deletion empties the handle; an empty handle is refused.
    TransformData* gone = nullptr;
    ASSERT_EQ(MV_CreateRotateTransform(&gone, 5), MV_OK);
    // Deletion clears just the variable it is given. This second one keeps the old address and
    // stands for a stale handle in the calls below.
    TransformData* copy = gone;
    EXPECT_EQ(MV_DeleteTransformData(&gone), MV_OK);
    EXPECT_EQ(gone, nullptr);
    // The address of a handle that holds null gives the parameter error, while a null address,
    // tested above, gives the internal error.
    EXPECT_EQ(MV_DeleteTransformData(&gone), MV_ERR_PARAMETERS);
    // A record already freed (or never made) is refused, never used.
    EXPECT_EQ(MV_SetTransformData(&copy, 1, 0, 0, 1, 0, 0), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_TransformPoint(copy, 1, 1, &x, &y), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_InverseTransformPoint(copy, 1, 1, &x, &y), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_TransformMerge(copy, t.get(), other.out()), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_DeleteTransformData(&copy), MV_ERR_INTERNAL);
    // The stale handle is cleared even though its deletion was refused.
    EXPECT_EQ(copy, nullptr);
}

// ---- The warp ----

struct Values {
    // In the argument order of MV_SetTransformData: a and b act on x and y for the new x, c and d
    // for the new y, and e and f are the shifts.
    double a, b, c, d, e, f;
};

// X = 4096*cx + U*(j - cx) + V*(i - cy) + E, Y = 4096*cy + A*(j - cx) + B*(i - cy) + F,
// with U = trunc(4096*a) and so on; nearest pixel, 0 outside.
std::vector<uint8_t> warpRef(const MVImage* src, int32_t n, int32_t h, const Values& v, int32_t cx, int32_t cy) {
    // Truncation goes toward zero: -0.999 * 4096 = -4091.904 becomes -4091, where rounding down
    // would give -4092. The table has negative fractions to tell the two apart.
    const auto fix = [](double value) { return static_cast<int64_t>(std::trunc(4096 * value)); };
    const int64_t u = fix(v.a), vv = fix(v.b), a = fix(v.c), b = fix(v.d), e = fix(v.e), f = fix(v.f);
    return planesOf(n, h, src->planes, [&](int32_t j, int32_t i, int32_t p) {
        // The difference is taken in 64 bits because 0 - INT32_MIN does not fit 32, and the
        // products are formed in the wider type.
        const Wide X = Wide{4096} * cx + Wide{u} * (int64_t{j} - cx) + Wide{vv} * (int64_t{i} - cy) + e;
        const Wide Y = Wide{4096} * cy + Wide{a} * (int64_t{j} - cx) + Wide{b} * (int64_t{i} - cy) + f;
        // The shift rounds down, so X = -1 gives column -1 and stays outside. A division by 4096
        // would give 0 and pull positions just left of the image into column 0.
        const Wide x = X >> 12, y = Y >> 12;
        return X >= 0 && x < src->width && Y >= 0 && y < src->height
                   ? pixelOf(src, static_cast<int64_t>(x), static_cast<int64_t>(y), p)
                   : 0;
    });
}

TEST(AffineTransform, MatchesTheFixedPointMapping) {
    struct Case {
        const char* what;
        Values v;
        int32_t cx, cy;
    };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const Case cases[] = {
        {"rotation about the centre", {c30, s30, -s30, c30, 0, 0}, 30, 20},
        {"rescale and shift", {0.5, 0, 0, 1.0 / 3, 2.25, -3.5}, 0, 0},
        {"shear about a far centre", {1, 0.3, -0.2, 1, 0, 0}, -100, 250},
        {"mirror", {-1, 0, 0, 1, 0, 0}, 30, 0},
        {"collapsed to a line", {0, 0, 0.7, 0.1, 5, 5}, 10, 10},
        {"negative fractions", {-0.999, 0.001, -0.37, -1.2, -0.5, -0.25}, 17, 3},
    };
    // Increased for each image, so no two combinations run on the same seed.
    uint32_t seed = 500;
    for (const Case& c : cases)
        for (int32_t planes : {1, 3})
            for (Layout layout : {Layout::Library, Layout::SubImage, Layout::Gapped, Layout::Planar}) {
                SCOPED_TRACE(std::string(c.what) + ", " + layoutName(layout) + ", planes " + std::to_string(planes));
                Transform t;
                ASSERT_EQ(MV_SetTransformData(t.out(), c.v.a, c.v.b, c.v.c, c.v.d, c.v.e, c.v.f), MV_OK);
                LayoutImage src = layoutImage(layout, 61, 41, planes, seed++);
                Image dst;
                ASSERT_EQ(MV_AffineTransform(src.get(), dst.out(), t.get(), c.cx, c.cy), MV_OK);
                // With an empty handle the destination takes the size of the source.
                ASSERT_EQ(dst->width, 61);
                ASSERT_EQ(dst->height, 41);
                EXPECT_EQ(allPlanes(dst.get()), warpRef(src.get(), 61, 41, c.v, c.cx, c.cy));
                // An existing destination of another size in another layout.
                LayoutImage other = layoutImage(Layout::Gapped, 37, 70, planes, seed++);
                // The call gets a plain handle to the existing image, which keeps its own 37 x 70
                // size. The mapping does not depend on the destination's size; that just sets the
                // range of j and i.
                MVImage* handle = other.get();
                ASSERT_EQ(MV_AffineTransform(src.get(), &handle, t.get(), c.cx, c.cy), MV_OK);
                EXPECT_EQ(allPlanes(handle), warpRef(src.get(), 37, 70, c.v, c.cx, c.cy));
                // The image lies in wrapped memory with gaps, so a write past the end of a line
                // would damage the guards.
                EXPECT_TRUE(guardsIntact(other.wrapped));
            }
}

TEST(AffineTransform, IdentityReproducesTheSourceWhateverTheCentre) {
    Image src = randomImage(45, 33, 3, 30);
    Transform t;
    ASSERT_EQ(MV_SetTransformData(t.out(), 1, 0, 0, 1, 0, 0), MV_OK);
    for (int32_t centre : {0, 17, -1000, 600000, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(centre);
        Image dst;
        // With unit coefficients X = 4096*cx + 4096*(j - cx) = 4096*j, so the centre cancels, even
        // at the ends of the integer range. Halving it for the second coordinate keeps the two
        // centres different.
        ASSERT_EQ(MV_AffineTransform(src.get(), dst.out(), t.get(), centre, centre / 2), MV_OK);
        EXPECT_EQ(allPlanes(dst.get()), allPlanes(src.get()));
    }
}

TEST(AffineTransform, RescaleByTwoAboutTheOriginDoublesTheImage) {
    Image src = randomImage(40, 30, 1, 31);
    Transform t;
    // Rescale stores the factor's inverse, 1/2, which is 2048 in fixed point. Destination column
    // 11 gives 11 * 2048 = 22528, and 22528 >> 12 = 5, the same as 11 / 2.
    ASSERT_EQ(MV_CreateRescaleTransform(t.out(), 2, 2), MV_OK);
    Image dst;
    ASSERT_EQ(MV_AffineTransform(src.get(), dst.out(), t.get(), 0, 0), MV_OK);
    EXPECT_EQ(pixelOf(dst.get(), 10, 10, 0), pixelOf(src.get(), 5, 5, 0));
    EXPECT_EQ(allPlanes(dst.get()), planesOf(40, 30, 1, [&](int32_t j, int32_t i, int32_t) {
                  return pixelOf(src.get(), j / 2, i / 2, 0);
              }));
}

TEST(AffineTransform, LargeCentresAndCoefficientsDoNotOverflow) {
    Image src = randomImage(30, 20, 1, 32);
    struct Case {
        Values v;
        int32_t cx, cy;
    };
    // 4096 * 500000 still fits the 32-bit fixed point; the terms U*(j - cx) do not fit 64 bits.
    const Case cases[] = {{{500000, -500000, 499999.9, 0.5, 1e5, -1e5}, INT32_MAX, INT32_MIN},
                          {{-500000, 0, 0, -500000, 0, 0}, INT32_MIN, INT32_MAX},
                          {{0.8, 0.6, -0.6, 0.8, 0, 0}, INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        Transform t;
        ASSERT_EQ(MV_SetTransformData(t.out(), c.v.a, c.v.b, c.v.c, c.v.d, c.v.e, c.v.f), MV_OK);
        Image dst;
        ASSERT_EQ(MV_AffineTransform(src.get(), dst.out(), t.get(), c.cx, c.cy), MV_OK);
        EXPECT_EQ(allPlanes(dst.get()), warpRef(src.get(), 30, 20, c.v, c.cx, c.cy));
    }
}

TEST(AffineTransform, ResultCodes) {
    Image src = randomImage(20, 10, 3, 33);
    Transform t;
    ASSERT_EQ(MV_CreateRotateTransform(t.out(), 30), MV_OK);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    // A record on the stack that the library never created. It must be refused as unknown, not
    // treated as an empty image.
    MVImage stranger{};
    {
        Image dst;
        EXPECT_EQ(MV_AffineTransform(nullptr, dst.out(), t.get(), 0, 0), MV_ERR_PARAMETERS);
        EXPECT_EQ(MV_AffineTransform(&stranger, dst.out(), t.get(), 0, 0), MV_ERR_INTERNAL);
        EXPECT_EQ(MV_AffineTransform(empty.get(), dst.out(), t.get(), 0, 0), MV_ERR_PARAMETERS);
        EXPECT_EQ(MV_AffineTransform(src.get(), dst.out(), nullptr, 0, 0), MV_ERR_PARAMETERS);
        TransformData* freed = nullptr;
        MV_CreateRotateTransform(&freed, 1);
        // Keeps the address after the deletion below clears the other variable, so that the warp
        // is handed a transform that has been freed.
        TransformData* copy = freed;
        MV_DeleteTransformData(&freed);
        EXPECT_EQ(MV_AffineTransform(src.get(), dst.out(), copy, 0, 0), MV_ERR_INTERNAL);
    }
    // Values that leave the 32-bit fixed point, or are not numbers.
    for (double bad : {524288.0, -1e9, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        Transform wild;
        // The record accepts any value; the warp is what refuses it. 524288 * 4096 = 2147483648 is
        // the first shift past INT32_MAX.
        ASSERT_EQ(MV_SetTransformData(wild.out(), 1, 0, 0, 1, bad, 0), MV_OK);
        Image dst;
        EXPECT_EQ(MV_AffineTransform(src.get(), dst.out(), wild.get(), 0, 0), MV_ERR_PARAMETERS);
    }
    // A destination of other planes is refused and left as it was.
    Image mono = randomImage(20, 10, 1, 34);
    // Taken before the call, because a refusal that came after writing had begun would still
    // return the right code.
    const auto before = allPlanes(mono.get());
    EXPECT_EQ(MV_AffineTransform(src.get(), mono.out(), t.get(), 0, 0), MV_ERR_DIMENSIONS);
    EXPECT_EQ(allPlanes(mono.get()), before);
}

}  // namespace
