// Validators, the rectangle rule and the stopwatch.
#include "frame/frame.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using mvtest::Image;

namespace {

// An address the library never handed out. The tests here only pass it on as a value, and expect
// the image registry to refuse it before anything is read through it.
MVImage* const kForeign = reinterpret_cast<MVImage*>(static_cast<uintptr_t>(0x1000));

TEST(CheckImageAndDest, OrderOfChecks) {
    Image src, empty, dest;
    MV_CreateImage(src.out(), 4, 4, 1);
    MV_CreateEmptyImage(empty.out());
    MVImage* none = nullptr;
    // The source is judged first: null gives the parameter code, an unregistered address the
    // internal one. Both calls return before the destination is touched, so none is still null
    // after each.
    EXPECT_EQ(mv::CheckImageAndDest(nullptr, &none), MV_ERR_PARAMETERS);
    EXPECT_EQ(none, nullptr) << "nothing is created before the source passes";
    EXPECT_EQ(mv::CheckImageAndDest(kForeign, &none), MV_ERR_INTERNAL);
    EXPECT_EQ(none, nullptr);

    // kForeign is a const pointer, and the call takes the address of a variable it may write to,
    // hence the copy.
    MVImage* foreignDest = kForeign;
    EXPECT_EQ(mv::CheckImageAndDest(src.get(), &foreignDest), MV_ERR_INTERNAL);

    // A source without pixels fails after the destination was made.
    EXPECT_EQ(mv::CheckImageAndDest(empty.get(), dest.out()), MV_ERR_PARAMETERS);
    ASSERT_NE(dest.get(), nullptr);
    EXPECT_EQ(MV_IsMVImage(dest.get()), 1);
    EXPECT_EQ(MV_IsAllocated(dest.get()), 0);
}

TEST(CheckTwoImagesAndDest, OrderOfChecks) {
    Image a, b, empty;
    MV_CreateImage(a.out(), 2, 2, 1);
    MV_CreateImage(b.out(), 2, 2, 1);
    MV_CreateEmptyImage(empty.out());
    MVImage* dest = nullptr;
    EXPECT_EQ(mv::CheckTwoImagesAndDest(a.get(), nullptr, &dest), MV_ERR_PARAMETERS);
    // Both arguments are bad here, and the null second one wins over the unregistered first one.
    // Testing each image completely in turn would give MV_ERR_INTERNAL instead.
    EXPECT_EQ(mv::CheckTwoImagesAndDest(kForeign, nullptr, &dest), MV_ERR_PARAMETERS) << "none before registry";
    EXPECT_EQ(mv::CheckTwoImagesAndDest(a.get(), kForeign, &dest), MV_ERR_INTERNAL);
    EXPECT_EQ(dest, nullptr);
    // The pixel test comes last, so this failing call has already created the destination. The
    // caller must take it over even though the result is an error, which the next line does.
    EXPECT_EQ(mv::CheckTwoImagesAndDest(a.get(), empty.get(), &dest), MV_ERR_PARAMETERS);
    Image made(dest);
    EXPECT_EQ(MV_IsMVImage(made.get()), 1);
    EXPECT_EQ(mv::CheckTwoImagesAndDest(a.get(), b.get(), made.out()), MV_OK);
    EXPECT_EQ(mv::CheckImage(nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(mv::CheckImage(kForeign), MV_ERR_INTERNAL);
    EXPECT_EQ(mv::CheckImage(empty.get()), MV_ERR_PARAMETERS);
    EXPECT_EQ(mv::CheckImage(a.get()), MV_OK);
}

TEST(NormaliseRoi, Rules) {
    Image image;
    MV_CreateImage(image.out(), 640, 480, 1);
    // Refused rows leave out el to eb. Aggregate initialisation zeroes them, and the loop reads
    // them for MV_OK rows only. On this 640x480 image the last valid column is 639 and the last
    // valid row 479; since four zeros select everything, they cannot name the single pixel at the
    // origin.
    struct Case {
        const char* what;
        int32_t l, t, r, b;
        int32_t rc;
        int32_t el, et, er, eb;
    } cases[] = {
        {"zeros mean the whole image", 0, 0, 0, 0, MV_OK, 0, 0, 639, 479},
        {"explicit whole image", 0, 0, 639, 479, MV_OK, 0, 0, 639, 479},
        {"bounds are inclusive", 0, 0, 640, 479, MV_ERR_PARAMETERS},
        {"one pixel passes", 5, 7, 5, 7, MV_OK, 5, 7, 5, 7},
        {"negative top with left 0", 0, -1, 10, 10, MV_ERR_PARAMETERS},
        {"negative left", -1, 0, 10, 10, MV_ERR_PARAMETERS},
        {"right before left", 10, 0, 9, 10, MV_ERR_PARAMETERS},
        {"bottom before top", 0, 10, 10, 9, MV_ERR_PARAMETERS},
        {"left outside", 640, 0, 640, 0, MV_ERR_PARAMETERS},
        {"bottom outside", 0, 0, 10, 480, MV_ERR_PARAMETERS},
        {"top outside", 0, 480, 10, 480, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        // NormaliseRoi writes the resulting rectangle back into its arguments, so the const row is
        // copied first.
        int32_t l = c.l, t = c.t, r = c.r, b = c.b;
        EXPECT_EQ(mv::NormaliseRoi(image.get(), l, t, r, b), c.rc) << c.what;
        if (c.rc == MV_OK) {
            EXPECT_EQ(l, c.el) << c.what;
            EXPECT_EQ(t, c.et) << c.what;
            EXPECT_EQ(r, c.er) << c.what;
            EXPECT_EQ(b, c.eb) << c.what;
        }
    }
}

TEST(NormaliseRoi, RecordWithNegativeSizesRefusesTheWholeImage) {
    // Sizes set through the property export are not tested; the whole-image
    // rectangle of such a record is refused, not computed with overflow.
    Image image;
    MV_CreateEmptyImage(image.out());
    for (int32_t size : {INT32_MIN, -1, 0}) {
        MV_SetImageProperties(image.get(), nullptr, 0, size, size, 1, 1, 1, 1, 0);
        // Four zeros are needed to reach the whole-image rule, and are renewed for each size. Its
        // last column is size - 1: INT32_MIN - 1 does not fit in 32 bits, and 0 would give -1.
        int32_t l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(mv::NormaliseRoi(image.get(), l, t, r, b), MV_ERR_PARAMETERS) << size;
    }
}

TEST(Stopwatch, MeasuresSecondsSinceReset) {
    // The stopwatch is process-wide; the first test to read it here sees no reset
    // only when run alone, so this checks the reset behaviour.
    EXPECT_EQ(MV_ResetTimeMicroSeconds(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double elapsed = MV_GetTimeMicroSeconds();
    // The lower bound leaves 1 ms of slack below the 50 ms sleep. A result in microseconds would
    // be about 50000 and break the upper bound.
    EXPECT_GE(elapsed, 0.049);
    EXPECT_LT(elapsed, 2.0) << "seconds, not microseconds";
    MV_ResetTimeMicroSeconds();
    EXPECT_LT(MV_GetTimeMicroSeconds(), elapsed);
}

TEST(BoundaryGuard, ExceptionBecomesInternalError) {
    // The lambda needs its written return type, as a body that only throws would be deduced as
    // void. With no second argument, the guard turns the exception into MV_ERR_INTERNAL.
    EXPECT_EQ(mv::guarded([]() -> int32_t { throw std::bad_alloc(); }), MV_ERR_INTERNAL);
    // Throwing an int shows that types outside std::exception are caught too. The second argument
    // replaces the value returned on an exception.
    EXPECT_EQ(mv::guarded([]() -> int32_t { throw 1; }, -MV_ERR_INTERNAL), -MV_ERR_INTERNAL);
    EXPECT_EQ(mv::guarded([] { return MV_OK; }), MV_OK);
}

TEST(BoundaryGuard, HugeAllocationIsRefusedNotCrashed) {
    Image image;
    // 46341 x 46341 is 2147488281, just above INT32_MAX (2147483647), even before the lines are
    // padded.
    EXPECT_EQ(MV_CreateImage(image.out(), 46341, 46341, 1), MV_ERR_DIMENSIONS) << "buffer beyond 32 bits";
    EXPECT_EQ(image.get(), nullptr);
    EXPECT_EQ(MV_CreateImage(image.out(), INT32_MAX, 1, 3), MV_ERR_DIMENSIONS) << "line beyond 32 bits";
    // One plane of 2147483645 bytes still fits, but padding the line to a multiple of 4 gives
    // 2147483648, one more than INT32_MAX.
    EXPECT_EQ(MV_CreateImage(image.out(), INT32_MAX - 2, 1, 1), MV_ERR_DIMENSIONS) << "rounding up overflows";
}

}  // namespace
