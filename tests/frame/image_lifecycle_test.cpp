// Creating, allocating, wrapping, copying, describing and deleting images,
// and the safety of sub-images whose parent buffer goes away.
#include "support/images.h"

#include <gtest/gtest.h>

using mvtest::Image;

namespace {

// Stands for a handle the library does not know. The address is not dereferenced by the tests, so
// nothing has to be mapped there.
MVImage* const kForeign = reinterpret_cast<MVImage*>(static_cast<uintptr_t>(0x2000));

// Record fields that follow from the size alone, held together so a table row can state them. In
// the flags expected below, 1 goes with a buffer the library allocated and 2 with several planes
// stored in reverse order.
struct Layout {
    int32_t xInc, yInc, planeInc, bufferSize;
    uint32_t flags;
};

Layout layoutOf(const MVImage* image) {
    return {image->xInc, image->yInc, image->planeInc, image->bufferSize, image->flags};
}

TEST(CreateImage, LibraryLayout) {
    struct Case {
        const char* what;
        int32_t w, h, p;
        Layout expected;
        // Distance from the start of the buffer to the data pointer. With a plane step of -1,
        // plane 0 is the last byte of its pixel, so data points planes - 1 bytes in: 2 for three
        // planes, 3 for four.
        ptrdiff_t dataOffset;
    } cases[] = {
        {"colour 640x480", 640, 480, 3, {3, 1920, -1, 921600, 3}, 2},
        {"mono with padded lines", 641, 480, 1, {1, 644, -1, 309120, 1}, 0},
        {"tiny colour", 2, 2, 3, {3, 8, -1, 16, 3}, 2},
        {"empty size counts as allocated", 0, 0, 1, {1, 0, -1, 0, 1}, 0},
        {"four planes", 3, 1, 4, {4, 12, -1, 12, 3}, 3},
    };
    // Lines are padded to a multiple of 4 bytes and the buffer is line step times height. For
    // 641x480 mono, 641 becomes 644 and 644 x 480 is 309120; for 2x2 colour, 6 becomes 8 and the
    // buffer is 16.
    for (const Case& c : cases) {
        Image image;
        ASSERT_EQ(MV_CreateImage(image.out(), c.w, c.h, c.p), MV_OK) << c.what;
        const Layout l = layoutOf(image.get());
        EXPECT_EQ(l.xInc, c.expected.xInc) << c.what;
        EXPECT_EQ(l.yInc, c.expected.yInc) << c.what;
        EXPECT_EQ(l.planeInc, c.expected.planeInc) << c.what;
        EXPECT_EQ(l.bufferSize, c.expected.bufferSize) << c.what;
        EXPECT_EQ(l.flags, c.expected.flags) << c.what;
        EXPECT_EQ(image->parent, nullptr);
        // -1 is the answer for pixels the library allocated, and the 0x0 image gives it as well,
        // although its buffer size is 0.
        EXPECT_EQ(MV_IsAllocated(image.get()), -1) << c.what;
        // The last byte of the buffer is writable: a quick check that the buffer is as large as said.
        if (c.expected.bufferSize > 0) (image->data - c.dataOffset)[c.expected.bufferSize - 1] = 7;
    }
}

TEST(CreateImage, NegativeSizeLeavesVariable) {
    // The variable starts with a non-null value, so a refusal that cleared it would show. Each row
    // makes just one of the three sizes negative, so every size has to be tested by itself.
    MVImage* keep = kForeign;
    for (auto [w, h, p] : {std::tuple{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}) {
        EXPECT_EQ(MV_CreateImage(&keep, w, h, p), MV_ERR_DIMENSIONS);
        EXPECT_EQ(keep, kForeign);
    }
}

TEST(AllocateImage, CodesAndEmptying) {
    Image image;
    MV_CreateImage(image.out(), 8, 8, 3);
    EXPECT_EQ(MV_AllocateImage(nullptr, 1, 1, 1), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_AllocateImage(kForeign, 1, 1, 1), MV_ERR_INTERNAL);
    // The image holds 8x8 colour pixels at this point. The old buffer is given up even though the
    // new size is refused, so a caller cannot count on keeping the old pixels after an error.
    EXPECT_EQ(MV_AllocateImage(image.get(), -1, 4, 1), MV_ERR_DIMENSIONS);
    EXPECT_EQ(image->data, nullptr) << "a refused size leaves the record empty";
    EXPECT_EQ(MV_IsMVImage(image.get()), 1);
    EXPECT_EQ(MV_AllocateImage(image.get(), 100000, 100000, 1), MV_ERR_DIMENSIONS) << "beyond 32 bits";
    EXPECT_EQ(image->data, nullptr);
    // A record emptied by two refusals can still be allocated. Its 5-byte line is padded to 8, and
    // one plane leaves only the ownership flag.
    EXPECT_EQ(MV_AllocateImage(image.get(), 5, 3, 1), MV_OK);
    EXPECT_EQ(image->yInc, 8);
    EXPECT_EQ(image->flags, 1u);
}

TEST(DeAllocateImage, EmptiesButKeepsHandle) {
    Image image;
    MV_CreateImage(image.out(), 8, 8, 3);
    EXPECT_EQ(MV_DeAllocateImage(image.get()), MV_OK);
    // The outputs start as non-zero values, so the zeros below must have been written by the call.
    // Address 1 is only a marker and is not read through.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    int32_t v[7] = {1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(MV_GetImageProperties(image.get(), &data, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), MV_OK);
    EXPECT_EQ(data, nullptr);
    for (int32_t value : v) EXPECT_EQ(value, 0);
    EXPECT_EQ(image->flags, 0u);
    EXPECT_EQ(MV_IsMVImage(image.get()), 1);
    EXPECT_EQ(MV_DeAllocateImage(nullptr), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_DeAllocateImage(kForeign), MV_ERR_INTERNAL);
}

TEST(DeleteImage, Codes) {
    MVImage* none = nullptr;
    // A variable that holds no image counts as already deleted.
    EXPECT_EQ(MV_DeleteImage(&none), MV_OK);
    MVImage* foreign = kForeign;
    // The unregistered handle is reported and the variable is cleared all the same, so the error
    // cannot be provoked again from it.
    EXPECT_EQ(MV_DeleteImage(&foreign), MV_ERR_INTERNAL);
    EXPECT_EQ(foreign, nullptr);
    MVImage* image = nullptr;
    MV_CreateImage(&image, 3, 3, 1);
    // Deletion clears the variable it is given, so a second copy of the handle is kept. It may
    // only go to calls that look it up in the registry, since the record behind it is gone.
    MVImage* copy = image;
    EXPECT_EQ(MV_DeleteImage(&image), MV_OK);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(MV_IsMVImage(copy), 0) << "a deleted handle is no longer valid";
    EXPECT_EQ(MV_IsAllocated(copy), 0);
}

TEST(CreateEmptyImage, OverwritesVariableWithoutFreeing) {
    Image first;
    MV_CreateImage(first.out(), 2, 2, 1);
    // A plain copy of the handle goes to the call, while first keeps its own. Creation overwrites
    // the variable without looking at the old value, so a caller with no other copy would lose the
    // image.
    MVImage* variable = first.get();
    ASSERT_EQ(MV_CreateEmptyImage(&variable), MV_OK);
    Image second(variable);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(MV_IsAllocated(first.get()), -1) << "the old image stays registered";
    EXPECT_EQ(MV_IsAllocated(second.get()), 0);
}

TEST(WrapImage, DescribesCallerMemory) {
    std::vector<uint8_t> memory(64, 9);
    Image image;
    ASSERT_EQ(MV_WrapImage(image.out(), memory.data(), 64, 4, 4, 1, 1, 16, 0), MV_OK);
    EXPECT_EQ(image->planeInc, 1) << "a zero plane step becomes 1";
    EXPECT_EQ(image->flags, 0u);
    EXPECT_EQ(image->data, memory.data());
    // Data starts 2 bytes in because the plane step is -1: plane 2 of the first pixel is then byte
    // 0. Plane 0 of the last pixel is at 2 + 3 x 16 + 3 x 3 = 59, inside the 64 bytes. The handle
    // from the first wrap is used again.
    EXPECT_EQ(MV_WrapImage(image.out(), memory.data() + 2, 64, 4, 4, 3, 3, 16, -1), MV_OK);
    EXPECT_EQ(image->flags, 2u);
    struct Case {
        const char* what;
        int32_t w, h, p, xInc, yInc;
    } bad[] = {{"negative width", -1, 4, 1, 1, 4}, {"negative height", 4, -1, 1, 1, 4},
               {"negative planes", 4, 4, -1, 1, 4}, {"zero pixel step", 4, 4, 1, 0, 4},
               {"zero line step", 4, 4, 1, 1, 0}};
    // Each row breaks one argument. Unlike MV_CreateImage, which leaves the variable as it was, a
    // refused wrap empties the existing record and keeps its handle registered.
    for (const Case& c : bad) {
        EXPECT_EQ(MV_WrapImage(image.out(), memory.data(), 64, c.w, c.h, c.p, c.xInc, c.yInc, 1),
                  MV_ERR_DIMENSIONS)
            << c.what;
        EXPECT_EQ(MV_IsMVImage(image.get()), 1) << c.what;
        EXPECT_EQ(image->data, nullptr) << c.what << ": the image stays registered and empty";
    }
    MVImage* foreign = kForeign;
    EXPECT_EQ(MV_WrapImage(&foreign, memory.data(), 64, 4, 4, 1, 1, 4, 1), MV_ERR_INTERNAL);
    // The loop left the record empty, so it is wrapped again; otherwise the deletion would have no
    // caller memory to leave alone.
    MV_WrapImage(image.out(), memory.data(), 64, 4, 4, 1, 1, 16, 1);
    MV_DeleteImage(image.out());
    EXPECT_EQ(memory, std::vector<uint8_t>(64, 9)) << "deleting a wrapped image leaves the memory alone";
}

TEST(CreateCopyImage, CopiesAnyLayoutIntoLibraryLayout) {
    // Wrapped source with a negative line step, gaps and a positive plane step.
    auto wrapped = mvtest::wrapLayout(5, 3, 3, 4, -23, 1);
    // Every pixel gets its own value and the planes differ, so swapped planes, mirrored lines or
    // exchanged axes would show. Pixel (4, 2), for example, is 40, 20 and 6.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            MV_SetImagePixel(wrapped.image.get(), x, y, (x * 10) << 16 | (y * 10) << 8 | (x + y));
    Image copy;
    ASSERT_EQ(MV_CreateCopyImage(wrapped.image.get(), copy.out()), MV_OK);
    EXPECT_EQ(copy->xInc, 3);
    // Five pixels of 3 bytes make 15, padded to 16. The source's own steps of 4 and -23 do not
    // carry over to the copy.
    EXPECT_EQ(copy->yInc, 16);
    EXPECT_EQ(copy->planeInc, -1);
    EXPECT_EQ(mvtest::allPlanes(copy.get()), mvtest::allPlanes(wrapped.image.get()));
}

TEST(CreateCopyImage, Codes) {
    Image src, empty;
    MV_CreateImage(src.out(), 2, 2, 1);
    MV_CreateEmptyImage(empty.out());
    MVImage* dest = nullptr;
    EXPECT_EQ(MV_CreateCopyImage(nullptr, &dest), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CreateCopyImage(kForeign, &dest), MV_ERR_INTERNAL);
    // The source is fine here, so the code comes from the destination variable, which is cleared
    // although nothing was deleted.
    MVImage* foreign = kForeign;
    EXPECT_EQ(MV_CreateCopyImage(src.get(), &foreign), MV_ERR_INTERNAL);
    EXPECT_EQ(foreign, nullptr);
    // The old destination is deleted; a source without pixels then leaves none.
    MVImage* old = nullptr;
    MV_CreateImage(&old, 3, 3, 1);
    MVImage* oldHandle = old;
    EXPECT_EQ(MV_CreateCopyImage(empty.get(), &old), MV_ERR_PARAMETERS);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(MV_IsMVImage(oldHandle), 0);
}

// The old destination is deleted before the copy is made, so a destination
// variable that holds the source, or an image the source looks into, would
// leave nothing to copy from: such a call is refused and changes nothing.
TEST(CreateCopyImage, DestinationHoldingTheSourceIsRefused) {
    struct Case {
        const char* what;
        bool fromSubImage;
    } cases[] = {{"the source itself", false}, {"the parent of a sub-image source", true}};
    for (const Case& c : cases) {
        Image parent = mvtest::randomImage(6, 5, 3, 12), sub;
        ASSERT_EQ(MV_CreateMapImage(parent.get(), sub.out(), 1, 1, 4, 3), MV_OK);
        // The destination variable holds the parent in both rows; only the source changes. The
        // sub-image row needs more than a comparison of handles, since its source is a different
        // record that looks into the same buffer.
        MVImage* src = c.fromSubImage ? sub.get() : parent.get();
        const auto before = mvtest::allPlanes(src);
        // The call gets a copy of the handle, so a wrong deletion would show in the checks below
        // while parent still holds its own.
        MVImage* variable = parent.get();
        EXPECT_EQ(MV_CreateCopyImage(src, &variable), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(variable, parent.get()) << c.what;
        EXPECT_EQ(MV_IsAllocated(parent.get()), -1) << c.what;
        EXPECT_EQ(mvtest::allPlanes(src), before) << c.what;
    }
}

TEST(ImageProperties, SetOverwritesWithoutTests) {
    Image image;
    MV_CreateEmptyImage(image.out());
    uint8_t byte = 0;
    EXPECT_EQ(MV_SetImageProperties(image.get(), &byte, 1, 1, 1, 1, 1, 1, 1, 0), MV_OK);
    uint8_t* data = nullptr;
    int32_t size, w, h, p, xi, yi, pi;
    ASSERT_EQ(MV_GetImageProperties(image.get(), &data, &size, &w, &h, &p, &xi, &yi, &pi), MV_OK);
    EXPECT_EQ(data, &byte);
    EXPECT_EQ(size, 1);
    // For null, the property calls give the parameter code, whereas MV_AllocateImage and
    // MV_DeAllocateImage give the internal one. Callers can rely on the difference.
    EXPECT_EQ(MV_GetImageProperties(nullptr, &data, &size, &w, &h, &p, &xi, &yi, &pi), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_GetImageProperties(kForeign, &data, &size, &w, &h, &p, &xi, &yi, &pi), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_SetImageProperties(nullptr, &byte, 1, 1, 1, 1, 1, 1, 1, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_SetImageProperties(kForeign, &byte, 1, 1, 1, 1, 1, 1, 1, 0), MV_ERR_INTERNAL);
    // image is declared before byte and so outlives it. Clearing the record removes the pointer to
    // byte before that variable ends.
    MV_SetImageProperties(image.get(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(QueryExports, UnregisteredAndNone) {
    // These calls answer a question, so null and unknown handles give a plain 0 and not an error
    // code.
    EXPECT_EQ(MV_IsMVImage(nullptr), 0);
    EXPECT_EQ(MV_IsMVImage(kForeign), 0);
    EXPECT_EQ(MV_IsAllocated(kForeign), 0);
}

// Releasing a parent's buffer empties its sub-images (and theirs), so that
// none of them can reach the freed memory, yet they stay deletable.
TEST(SubImageLifetime, ReleasingParentEmptiesSubImages) {
    struct Case {
        const char* what;
        // Takes the wrapper and not the raw handle, because rewrapping, deletion and copying need
        // the address of the parent's variable.
        void (*release)(Image& parent);
    } cases[] = {
        {"deallocation", [](Image& p) { MV_DeAllocateImage(p.get()); }},
        {"reallocation", [](Image& p) { MV_AllocateImage(p.get(), 2, 2, 1); }},
        {"rewrapping", [](Image& p) {
             // Static because the parent goes on pointing at this memory after the lambda returns.
             static uint8_t other[16];
             MV_WrapImage(p.out(), other, 16, 4, 4, 1, 1, 4, 1);
         }},
        {"deletion", [](Image& p) { MV_DeleteImage(p.out()); }},
        {"copy over the parent", [](Image& p) {
             Image fresh;
             MV_CreateImage(fresh.out(), 3, 3, 1);
             MV_CreateCopyImage(fresh.get(), p.out());
         }},
    };
    for (const Case& c : cases) {
        Image parent, rect, plane, nested;
        MV_CreateImage(parent.out(), 16, 16, 3);
        ASSERT_EQ(MV_CreateMapImage(parent.get(), rect.out(), 2, 2, 9, 9), MV_OK);
        ASSERT_EQ(MV_GetPlaneImage(parent.get(), plane.out(), 1), MV_OK);
        // Cut from rect and not from parent, so it shows that a release reaches the second level.
        // Coordinates count from rect's corner: 1 to 3 here is 3 to 5 in the parent.
        ASSERT_EQ(MV_CreateMapImage(rect.get(), nested.out(), 1, 1, 3, 3), MV_OK);
        c.release(parent);
        for (MVImage* sub : {rect.get(), plane.get(), nested.get()}) {
            EXPECT_EQ(MV_IsMVImage(sub), 1) << c.what;
            EXPECT_EQ(MV_IsAllocated(sub), 0) << c.what;
            // The return value also carries the pixel, so this call reports its error as a negated
            // code; MV_SetImageArea returns the code as it is.
            EXPECT_EQ(MV_GetImagePixel(sub, 0, 0), -MV_ERR_PARAMETERS) << c.what;
            EXPECT_EQ(MV_SetImageArea(sub, 0, 0, 0, 0, 1), MV_ERR_PARAMETERS) << c.what;
        }
    }
}

TEST(SubImageLifetime, SubImageDeletedFirstLeavesParentIntact) {
    Image parent = mvtest::randomImage(12, 9, 3, 5);
    const auto before = mvtest::allPlanes(parent.get());
    {
        // The inner block ends sub while parent is still alive, the reverse of the order in the
        // test above.
        Image sub;
        MV_CreateMapImage(parent.get(), sub.out(), 1, 1, 5, 5);
    }
    EXPECT_EQ(mvtest::allPlanes(parent.get()), before);
    EXPECT_EQ(MV_IsAllocated(parent.get()), -1);
}

TEST(SubImageLifetime, AllocatedSubImageBecomesIndependent) {
    Image parent, sub;
    MV_CreateImage(parent.out(), 8, 8, 1);
    MV_CreateMapImage(parent.get(), sub.out(), 0, 0, 3, 3);
    // Allocation gives the sub-image a buffer of its own and cuts the link to the parent. The
    // parent has to be released after this step: with the link still in place, that release would
    // empty sub.
    ASSERT_EQ(MV_AllocateImage(sub.get(), 4, 4, 1), MV_OK);
    EXPECT_EQ(sub->parent, nullptr);
    MV_DeAllocateImage(parent.get());
    EXPECT_EQ(MV_IsAllocated(sub.get()), -1) << "no longer tied to the parent";
    EXPECT_EQ(MV_SetImageArea(sub.get(), 0, 0, 0, 0, 3), MV_OK);
}

}  // namespace
