// Memory blocks: writing an image as header + pixels and reading it back, and
// refusing blocks whose header lies about what they hold.
#include "support/images.h"

#include <gtest/gtest.h>

#include <cstring>

using mvtest::Image;

namespace {

MVImage* const kForeign = reinterpret_cast<MVImage*>(static_cast<uintptr_t>(0x4000));

std::vector<uint8_t> blockOf(MVImage* image) {
    int32_t size = 0;
    EXPECT_EQ(MV_ImageSizeInMemory(image, &size), MV_OK);
    std::vector<uint8_t> block(static_cast<size_t>(size), 0xEE);
    EXPECT_EQ(MV_ImageToMemory(image, block.data()), MV_OK);
    return block;
}

int32_t slot(const std::vector<uint8_t>& block, int index) {
    int32_t v;
    std::memcpy(&v, block.data() + 4 * index, 4);
    return v;
}

void setSlot(std::vector<uint8_t>& block, int index, int32_t value) {
    std::memcpy(block.data() + 4 * index, &value, 4);
}

TEST(MemoryBlock, HeaderAndPixels) {
    Image src = mvtest::randomImage(5, 3, 3, 11);
    auto block = blockOf(src.get());
    ASSERT_EQ(block.size(), 40u + 48u);
    const int32_t expected[] = {5, 3, 3, 3, 16, -1, 48, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(block, i + 1), expected[i]) << "slot " << i + 1;
    EXPECT_EQ(std::memcmp(block.data() + 40, src->data - 2, 48), 0) << "pixels from the buffer start";
}

TEST(MemoryBlock, RoundTripsEveryReader) {
    for (int32_t planes : {1, 3, 4}) {
        Image src = mvtest::randomImage(7, 4, planes, 20 + planes);
        auto block = blockOf(src.get());
        const auto pixels = mvtest::allPlanes(src.get());

        Image dup;
        ASSERT_EQ(MV_DuplicateImageFromMemory(dup.out(), block.data()), MV_OK);
        EXPECT_EQ(dup->flags & 1u, 1u) << "owns its copy";
        EXPECT_EQ(dup->yInc, src->yInc);
        EXPECT_EQ(dup->planeInc, src->planeInc);
        EXPECT_EQ(dup->parent, nullptr);
        EXPECT_EQ(mvtest::allPlanes(dup.get()), pixels);

        Image wrapped;
        ASSERT_EQ(MV_WrapImageFromMemory(wrapped.out(), block.data()), MV_OK);
        EXPECT_EQ(wrapped->flags & 1u, 0u);
        EXPECT_GE(wrapped->data, block.data() + 40);
        EXPECT_LT(wrapped->data, block.data() + block.size());
        EXPECT_EQ(mvtest::allPlanes(wrapped.get()), pixels);

        Image copy;
        ASSERT_EQ(MV_CopyImageFromMemory(copy.out(), block.data()), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(copy.get()), pixels);
        // Into an existing destination of the wrong size: 1.
        Image small;
        MV_CreateImage(small.out(), 2, 2, planes);
        EXPECT_EQ(MV_CopyImageFromMemory(small.out(), block.data()), MV_ERR_DIMENSIONS);
        EXPECT_EQ(mvtest::allPlanes(src.get()), pixels) << "the source is unchanged";
    }
}

TEST(MemoryBlock, FlippedImageRoundTrips) {
    Image src = mvtest::randomImage(4, 4, 3, 3);
    MV_FlipBGR(src.get());
    auto block = blockOf(src.get());
    Image dup;
    ASSERT_EQ(MV_DuplicateImageFromMemory(dup.out(), block.data()), MV_OK);
    EXPECT_EQ(mvtest::allPlanes(dup.get()), mvtest::allPlanes(src.get()));
}

TEST(MemoryBlock, SubImageWritesOnlyItsOwnBytes) {
    // A sub-image's buffer size counts its parent's buffer; the block must not
    // be filled by reading past the parent's end.
    Image parent = mvtest::randomImage(16, 16, 1, 4);
    Image sub;
    MV_CreateMapImage(parent.get(), sub.out(), 8, 8, 15, 15);
    auto block = blockOf(sub.get());
    ASSERT_EQ(block.size(), 40u + 256u);
    size_t nonZeroOutside = 0;
    for (int32_t offset = 0; offset < 256; ++offset) {
        const int32_t y = offset / 16, x = offset % 16;
        if (y < 8 && x < 8)
            EXPECT_EQ(block[40 + offset], parent->data[(y + 8) * 16 + x + 8]);
        else
            nonZeroOutside += block[40 + offset] != 0;
    }
    EXPECT_EQ(nonZeroOutside, 0u);
    Image back;
    ASSERT_EQ(MV_DuplicateImageFromMemory(back.out(), block.data()), MV_OK);
    EXPECT_EQ(mvtest::allPlanes(back.get()), mvtest::allPlanes(sub.get()));
}

TEST(MemoryBlock, HostileHeadersAreRefused) {
    Image src = mvtest::randomImage(6, 5, 3, 9);
    const auto good = blockOf(src.get());
    struct Case {
        const char* what;
        int slotIndex;
        int32_t value;
    } cases[] = {
        {"five planes", 3, 5},
        {"zero planes", 3, 0},
        {"negative buffer size", 7, -1},
        {"buffer smaller than the pixels", 7, 40},
        {"width beyond the buffer", 1, 7},
        {"height beyond the buffer", 2, 6},
        {"huge line step", 5, 0x7FFFFFF0},
        {"negative line step", 5, -24},
        {"pixel step beyond the line", 4, 5},
        {"negative width", 1, -3},
        {"positive plane step with reversed flag", 6, 1},
        {"plane step far away", 6, -1000},
        {"zero pixel step", 4, 0},
        {"zero line step", 5, 0},
    };
    for (const Case& c : cases) {
        auto block = good;
        setSlot(block, c.slotIndex, c.value);
        MVImage* keep = nullptr;
        EXPECT_EQ(MV_DuplicateImageFromMemory(&keep, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(keep, nullptr) << c.what;
        EXPECT_EQ(MV_WrapImageFromMemory(&keep, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(keep, nullptr) << c.what;
        EXPECT_EQ(MV_CopyImageFromMemory(&keep, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(keep, nullptr) << c.what;
        // An existing image in the variable is emptied, then deleted.
        MVImage* existing = nullptr;
        MV_CreateImage(&existing, 2, 2, 1);
        EXPECT_EQ(MV_DuplicateImageFromMemory(&existing, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(existing, nullptr) << c.what;
    }
}

TEST(MemoryBlock, FoldedLinesAreRefused) {
    // Lines one byte apart stay inside a small buffer while naming far more
    // pixels than it holds.
    std::vector<uint8_t> block(40 + 64, 1);
    const int32_t header[10] = {0, 60, 5, 1, 1, 1, -1, 64, 1, 0};
    std::memcpy(block.data(), header, sizeof header);
    MVImage* image = nullptr;
    EXPECT_EQ(MV_WrapImageFromMemory(&image, block.data()), MV_ERR_PARAMETERS);
    EXPECT_EQ(image, nullptr);
}

TEST(MemoryBlock, Codes) {
    Image src = mvtest::randomImage(2, 2, 1, 1);
    int32_t size = -5;
    EXPECT_EQ(MV_ImageSizeInMemory(nullptr, &size), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_ImageSizeInMemory(kForeign, &size), MV_ERR_INTERNAL);
    EXPECT_EQ(size, -5);
    uint8_t block[48] = {};
    EXPECT_EQ(MV_ImageToMemory(nullptr, block), MV_OK);
    EXPECT_EQ(MV_ImageToMemory(src.get(), nullptr), MV_OK);
    EXPECT_EQ(MV_ImageToMemory(kForeign, block), MV_ERR_INTERNAL);
    MVImage* foreign = kForeign;
    auto good = blockOf(src.get());
    EXPECT_EQ(MV_DuplicateImageFromMemory(&foreign, good.data()), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_WrapImageFromMemory(&foreign, good.data()), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CopyImageFromMemory(&foreign, good.data()), MV_ERR_INTERNAL);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    auto emptyBlock = blockOf(empty.get());
    EXPECT_EQ(emptyBlock.size(), 40u);
    EXPECT_EQ(MV_ImageToMemory(empty.get(), block), MV_OK);
}

}  // namespace
