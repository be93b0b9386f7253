// Single pixels, rectangles, sizes, sub-images and the plane-order flip.
#include "support/images.h"

#include <gtest/gtest.h>

using mvtest::Image;

namespace {

// No create call returned this address, and the tests pass it on without reading through it. The
// calls under test are expected to tell it from null: null gives the parameter error, this gives
// the internal error (99, or -99 from the functions that return a value).
MVImage* const kForeign = reinterpret_cast<MVImage*>(static_cast<uintptr_t>(0x3000));

TEST(ImagePixel, PackingsOfReadAndWrite) {
    Image colour;
    MV_CreateImage(colour.out(), 4, 4, 3);
    // Plane 0 takes the top byte, so 10, 20, 30 is written as 660510. Reading packs the other way
    // round, 30 * 65536 + 20 * 256 + 10 = 1971210, so a value that is written and read back comes
    // out with its outer bytes exchanged.
    ASSERT_EQ(MV_SetImagePixel(colour.get(), 1, 2, 10 * 65536 + 20 * 256 + 30), MV_OK);
    // data points at plane 0 of the first pixel. Column 1 is 3 bytes further on, and planes 1 and
    // 2 lie one and two bytes below plane 0, hence the 3 - 2 for blue.
    EXPECT_EQ(colour->data[2 * colour->yInc + 3], 10) << "plane 0 (red) is the highest byte written";
    EXPECT_EQ(colour->data[2 * colour->yInc + 3 - 2], 30) << "blue is stored first in memory";
    EXPECT_EQ(MV_GetImagePixel(colour.get(), 1, 2), 1971210) << "read packing puts plane 0 lowest";

    Image mono;
    MV_CreateImage(mono.out(), 2, 2, 1);
    MV_SetImagePixel(mono.get(), 0, 0, 0x1234);
    // A one-plane pixel keeps the low byte, so 0x1234 is stored as 0x34.
    EXPECT_EQ(MV_GetImagePixel(mono.get(), 0, 0), 0x34);
    // A negative value shifts arithmetically: every plane of a colour pixel gets 255.
    MV_SetImagePixel(colour.get(), 0, 0, -1);
    EXPECT_EQ(MV_GetImagePixel(colour.get(), 0, 0), 0xFFFFFF);
}

TEST(ImagePixel, Codes) {
    Image image, empty;
    MV_CreateImage(image.out(), 3, 2, 1);
    MV_CreateEmptyImage(empty.out());
    // The getter returns its codes negated because pixel values start at 0, so a caller can tell
    // an error by its sign. The setter has no value to return and gives the positive code.
    struct Case {
        const char* what;
        MVImage* image;
        int32_t x, y;
        int32_t get, set;
    } cases[] = {
        {"none", nullptr, 0, 0, -2, 2},
        {"unregistered", kForeign, 0, 0, -99, 99},
        {"no pixels", empty.get(), 0, 0, -2, 2},
        {"x = width", image.get(), 3, 0, -2, 2},
        {"y = height", image.get(), 0, 2, -2, 2},
        {"negative x", image.get(), -1, 0, -2, 2},
        {"negative y", image.get(), 0, -1, -2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MV_GetImagePixel(c.image, c.x, c.y), c.get) << c.what;
        EXPECT_EQ(MV_SetImagePixel(c.image, c.x, c.y, 1), c.set) << c.what;
    }
    EXPECT_EQ(MV_ImageWidth(image.get()), 3);
    EXPECT_EQ(MV_ImageHeight(image.get()), 2);
    EXPECT_EQ(MV_ImageDepth(image.get()), 1);
    // The three size queries share one signature, so one loop covers them. They follow the
    // negative-code convention of MV_GetImagePixel.
    for (auto query : {MV_ImageWidth, MV_ImageHeight, MV_ImageDepth}) {
        EXPECT_EQ(query(nullptr), -2);
        EXPECT_EQ(query(kForeign), -99);
    }
}

TEST(SetImageArea, FillsRectangleByPlanePacking) {
    Image colour;
    MV_CreateImage(colour.out(), 5, 4, 3);
    // Four zero coordinates mean the whole image, not the single pixel (0, 0). This clears the
    // image so that the check below can expect 0 outside the rectangle.
    MV_SetImageArea(colour.get(), 0, 0, 0, 0, 0);
    ASSERT_EQ(MV_SetImageArea(colour.get(), 1, 1, 3, 2, 10 * 65536 + 20 * 256 + 30), MV_OK);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(MV_GetImagePixel(colour.get(), x, y), inside ? 1971210 : 0) << x << "," << y;
        }
    Image mono;
    MV_CreateImage(mono.out(), 3, 3, 1);
    EXPECT_EQ(MV_SetImageArea(mono.get(), 0, 0, 0, 0, 300), MV_OK);
    // The all-zero rectangle filled all nine pixels. 300 does not fit a byte, and 300 - 256 = 44
    // remains.
    EXPECT_EQ(mvtest::plane(mono.get(), 0), std::vector<uint8_t>(9, 44)) << "the low byte";
    // The last column of a 3-pixel line is 2, so a right edge of 3 is refused although the bottom
    // edge 2 is valid.
    EXPECT_EQ(MV_SetImageArea(mono.get(), 0, 0, 3, 2, 1), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_SetImageArea(nullptr, 0, 0, 0, 0, 1), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_SetImageArea(kForeign, 0, 0, 0, 0, 1), MV_ERR_INTERNAL);
}

TEST(SetImageArea, StridedWrappedMemoryStaysInside) {
    // Planes stored apart (planar layout) with gaps between lines.
    auto wrapped = mvtest::wrapLayout(4, 3, 3, 1, 7, 30, 0xA5);
    ASSERT_EQ(MV_SetImageArea(wrapped.image.get(), 0, 0, 0, 0, 0x010203), MV_OK);
    size_t written = 0;
    // The fill writes the bytes 1, 2 and 3, none of which equals the background 0xA5, so a changed
    // byte is a written byte. The expected count is 4 * 3 * 3 = 36; a larger one would mean that
    // the gaps were touched.
    for (uint8_t byte : wrapped.memory) written += byte != 0xA5;
    EXPECT_EQ(written, 36u) << "exactly the pixel bytes";
    EXPECT_EQ(mvtest::plane(wrapped.image.get(), 0), std::vector<uint8_t>(12, 1));
    EXPECT_EQ(mvtest::plane(wrapped.image.get(), 2), std::vector<uint8_t>(12, 3));
}

TEST(CreateMapImage, LooksIntoTheSource) {
    Image src = mvtest::randomImage(640, 480, 3, 1);
    // Declared after the source, so it is destroyed first and the view never outlives the buffer
    // it looks into.
    Image sub;
    ASSERT_EQ(MV_CreateMapImage(src.get(), sub.out(), 10, 20, 19, 29), MV_OK);
    EXPECT_EQ(sub->width, 10);
    EXPECT_EQ(sub->height, 10);
    // The sub-image reports the size of the buffer it shares, 640 * 480 * 3 = 921600, not the 300
    // bytes it shows.
    EXPECT_EQ(sub->bufferSize, 921600);
    EXPECT_EQ(sub->flags, 0u);
    EXPECT_EQ(sub->parent, src.get());
    EXPECT_EQ(MV_GetImagePixel(sub.get(), 0, 0), MV_GetImagePixel(src.get(), 10, 20));
    // Pixel (9, 9) of the view is (10 + 9, 20 + 9) = (19, 29) of the source. The read returns the
    // bytes in reverse order because of the two packings.
    MV_SetImagePixel(sub.get(), 9, 9, 0x0A0B0C);
    EXPECT_EQ(MV_GetImagePixel(src.get(), 19, 29), 0x0C0B0A) << "writing the sub-image writes the source";
}

TEST(CreateMapImage, Codes) {
    Image src, empty, dest;
    MV_CreateImage(src.out(), 8, 8, 1);
    MV_CreateEmptyImage(empty.out());
    EXPECT_EQ(MV_CreateMapImage(nullptr, dest.out(), 0, 0, 0, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CreateMapImage(kForeign, dest.out(), 0, 0, 0, 0), MV_ERR_INTERNAL);
    // Column 8 is one past the end of an 8-pixel line. The bottom edge 7 is valid, so the refusal
    // comes from the column alone.
    EXPECT_EQ(MV_CreateMapImage(src.get(), dest.out(), 0, 0, 8, 7), MV_ERR_PARAMETERS);
    EXPECT_EQ(dest.get(), nullptr) << "the rectangle is tested before the destination is made";
    EXPECT_EQ(MV_CreateMapImage(empty.get(), dest.out(), 0, 0, 0, 0), MV_ERR_PARAMETERS);
    // The destination is passed by address, so the constant needs a variable of its own to hold
    // the bad pointer.
    MVImage* foreign = kForeign;
    EXPECT_EQ(MV_CreateMapImage(src.get(), &foreign, 0, 0, 0, 0), MV_ERR_INTERNAL);
    // An image cannot become a sub-image of itself: that would free the buffer it looks into.
    MVImage* self = src.get();
    EXPECT_EQ(MV_CreateMapImage(src.get(), &self, 0, 0, 3, 3), MV_ERR_PARAMETERS);
    // MV_IsAllocated answers -1 for an image with pixels and 0 for one without. Here it shows that
    // the refused call did not release the source's buffer.
    EXPECT_EQ(MV_IsAllocated(src.get()), -1);
    EXPECT_EQ(MV_GetPlaneImage(src.get(), &self, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_IsAllocated(src.get()), -1);
}

TEST(SubImageExports, SourceWithASizeButNoPixels) {
    // A record given a size but no buffer (through the property export) has
    // nothing for a sub-image to show.
    Image src;
    MV_CreateEmptyImage(src.out());
    ASSERT_EQ(MV_SetImageProperties(src.get(), nullptr, 0, 4, 4, 3, 3, 12, -1, 0), MV_OK);
    Image rect, plane;
    EXPECT_EQ(MV_CreateMapImage(src.get(), rect.out(), 1, 1, 2, 2), MV_ERR_PARAMETERS);
    EXPECT_EQ(rect.get(), nullptr);
    // Unlike the rectangle call, the plane call succeeds here. Its data must stay null: adding two
    // plane steps to a null pointer would give an address that looks usable but is not.
    ASSERT_EQ(MV_GetPlaneImage(src.get(), plane.out(), 2), MV_OK);
    EXPECT_EQ(plane->data, nullptr);
    EXPECT_EQ(MV_GetImagePixel(plane.get(), 0, 0), -MV_ERR_PARAMETERS);
}

// Making a sub-image first empties the destination; when that destination is
// an image whose buffer the source looks into (its parent or grandparent),
// emptying it would take the source's pixels away, so the call is refused.
TEST(SubImageExports, DestinationHoldingAParentOfTheSourceIsRefused) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. It lets
        // one loop drive both exports.
        int32_t (*make)(MVImage* src, MVImage** dest);
        bool grandparent;
    } cases[] = {
        {"map image into the parent", [](MVImage* s, MVImage** d) { return MV_CreateMapImage(s, d, 0, 0, 1, 1); }, false},
        {"map image into the grandparent", [](MVImage* s, MVImage** d) { return MV_CreateMapImage(s, d, 0, 0, 1, 1); }, true},
        {"plane image into the parent", [](MVImage* s, MVImage** d) { return MV_GetPlaneImage(s, d, 0); }, false},
        {"plane image into the grandparent", [](MVImage* s, MVImage** d) { return MV_GetPlaneImage(s, d, 0); }, true},
    };
    for (const Case& c : cases) {
        Image parent = mvtest::randomImage(8, 8, 3, 6), child, grandchild;
        ASSERT_EQ(MV_CreateMapImage(parent.get(), child.out(), 2, 2, 6, 6), MV_OK);
        ASSERT_EQ(MV_CreateMapImage(child.get(), grandchild.out(), 1, 1, 3, 3), MV_OK);
        MVImage* src = c.grandparent ? grandchild.get() : child.get();
        // The record is copied by value before the call, so that a change to its data or parent
        // pointer shows afterwards.
        const MVImage srcBefore = *src;
        const auto pixels = mvtest::allPlanes(parent.get());
        // A separate variable receives any change to the handle, while the Image object goes on
        // owning the parent.
        MVImage* variable = parent.get();
        EXPECT_EQ(c.make(src, &variable), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(variable, parent.get()) << c.what;
        EXPECT_EQ(MV_IsAllocated(parent.get()), -1) << c.what << ": the parent keeps its pixels";
        EXPECT_EQ(mvtest::allPlanes(parent.get()), pixels) << c.what;
        EXPECT_EQ(src->data, srcBefore.data) << c.what << ": the source still looks into it";
        EXPECT_EQ(src->parent, srcBefore.parent) << c.what;
    }
}

TEST(GetPlaneImage, OnePlaneAsMono) {
    Image src = mvtest::randomImage(7, 5, 3, 2);
    for (int32_t p = 0; p < 3; ++p) {
        Image plane;
        ASSERT_EQ(MV_GetPlaneImage(src.get(), plane.out(), p), MV_OK);
        EXPECT_EQ(plane->planes, 1);
        // As with a rectangle, the view reports the size of the whole shared buffer although it
        // shows one plane.
        EXPECT_EQ(plane->bufferSize, src->bufferSize);
        EXPECT_EQ(mvtest::plane(plane.get(), 0), mvtest::plane(src.get(), p)) << "plane " << p;
    }
    Image bad;
    EXPECT_EQ(MV_GetPlaneImage(src.get(), bad.out(), 3), MV_ERR_PARAMETERS);
    // This order differs from MV_CreateMapImage, which leaves the destination null on a bad
    // rectangle. Here the caller ends up with an empty record that still has to be deleted.
    ASSERT_NE(bad.get(), nullptr) << "the destination is made before the index is tested";
    EXPECT_EQ(MV_IsAllocated(bad.get()), 0);
    EXPECT_EQ(MV_GetPlaneImage(src.get(), bad.out(), -1), MV_ERR_PARAMETERS);
}

TEST(FlipBGR, ExchangesRedAndBlueRoles) {
    Image colour;
    MV_CreateImage(colour.out(), 3, 2, 3);
    MV_SetImagePixel(colour.get(), 2, 1, 10 * 65536 + 20 * 256 + 30);
    const uint32_t flags = colour->flags;
    ASSERT_EQ(MV_FlipBGR(colour.get()), MV_OK);
    // After the flip plane 0 is the old blue, so the read gives 660510, the number that was
    // written, instead of 1971210.
    EXPECT_EQ(MV_GetImagePixel(colour.get(), 2, 1), 10 * 65536 + 20 * 256 + 30);
    // The plane step changes from -1 to 1, and the bit of value 2 in flags changes with it.
    // Flipping twice therefore restores both.
    EXPECT_EQ(colour->planeInc, 1);
    EXPECT_EQ(colour->flags, flags ^ 2u);
    MV_FlipBGR(colour.get());
    EXPECT_EQ(MV_GetImagePixel(colour.get(), 2, 1), 30 * 65536 + 20 * 256 + 10);
    EXPECT_EQ(colour->flags, flags);

    Image mono = mvtest::randomImage(3, 3, 1, 3);
    const MVImage before = *mono.get();
    // With a single plane there is nothing to exchange, so the call succeeds and leaves the data
    // pointer and the plane step alone.
    EXPECT_EQ(MV_FlipBGR(mono.get()), MV_OK);
    EXPECT_EQ(mono->data, before.data);
    EXPECT_EQ(mono->planeInc, before.planeInc);
    EXPECT_EQ(MV_FlipBGR(nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_FlipBGR(kForeign), MV_ERR_INTERNAL);
}

TEST(FlipBGR, PlaneStepWithoutANegativeIsRefused) {
    // The sign of the most negative plane step cannot change in 32 bits.
    uint8_t memory[4] = {};
    Image wrapped;
    ASSERT_EQ(MV_WrapImage(wrapped.out(), memory, 4, 1, 1, 2, 2, 4, INT32_MIN), MV_OK);
    const MVImage before = *wrapped.get();
    // Negating INT32_MIN needs 2147483648, one more than INT32_MAX. The refusal has to come before
    // any field is changed, which the next three checks confirm.
    EXPECT_EQ(MV_FlipBGR(wrapped.get()), MV_ERR_PARAMETERS);
    EXPECT_EQ(wrapped->data, before.data);
    EXPECT_EQ(wrapped->planeInc, INT32_MIN);
    EXPECT_EQ(wrapped->flags, before.flags);
}

TEST(FlipBGR, FlippedImageStillFreesItsBuffer) {
    // Under the leak checker: the buffer start is found again after a flip.
    MVImage* image = nullptr;
    // A raw pointer is used instead of Image so that the result of the deletion can be checked.
    // The flip moves data off plane 0, so the buffer start must be worked out from the record, not
    // taken from data as it stands.
    MV_CreateImage(&image, 9, 9, 3);
    MV_FlipBGR(image);
    EXPECT_EQ(MV_DeleteImage(&image), MV_OK);
}

}  // namespace
