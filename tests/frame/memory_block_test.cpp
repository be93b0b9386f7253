// Memory blocks: writing an image as header + pixels and reading it back, and
// refusing blocks whose header lies about what they hold.
#include "support/images.h"

#include <gtest/gtest.h>

#include <cstring>

using mvtest::Image;

namespace {

// An address outside the registry, passed on as a value and not read by the tests.
MVImage* const kForeign = reinterpret_cast<MVImage*>(static_cast<uintptr_t>(0x4000));

// Asks for the size first, then lets the library fill a buffer of exactly that size. The 0xEE
// filling makes any byte the writer skips non-zero, which the tests that expect zeros between
// pixels depend on. EXPECT is used because ASSERT cannot return from a function with a result.
std::vector<uint8_t> blockOf(MVImage* image) {
    int32_t size = 0;
    EXPECT_EQ(MV_ImageSizeInMemory(image, &size), MV_OK);
    std::vector<uint8_t> block(static_cast<size_t>(size), 0xEE);
    EXPECT_EQ(MV_ImageToMemory(image, block.data()), MV_OK);
    return block;
}

// Reads the header as 32-bit integers in the machine's byte order, with slot 0 at byte 0; the
// 40-byte header has slots 0 to 9. Copying with memcpy avoids reading an int through a byte
// pointer.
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
    // Five pixels of 3 bytes are padded to a 16-byte line, and three lines make 48 bytes after the
    // header.
    ASSERT_EQ(block.size(), 40u + 48u);
    // Slots 1 to 8 in order: width, height, planes, pixel step, line step, plane step, buffer
    // size, flags.
    const int32_t expected[] = {5, 3, 3, 3, 16, -1, 48, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(block, i + 1), expected[i]) << "slot " << i + 1;
    // With a plane step of -1 the data pointer is 2 bytes into the buffer, so the comparison steps
    // back to the buffer's first byte.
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
        // The wrapped image points into the block itself, so the block must outlive it. Here block
        // is declared first and therefore destroyed last.
        EXPECT_GE(wrapped->data, block.data() + 40);
        EXPECT_LT(wrapped->data, block.data() + block.size());
        EXPECT_EQ(mvtest::allPlanes(wrapped.get()), pixels);

        Image copy;
        ASSERT_EQ(MV_CopyImageFromMemory(copy.out(), block.data()), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(copy.get()), pixels);
        // Into an existing destination of the wrong size: 1.
        Image small;
        MV_CreateImage(small.out(), 2, 2, planes);
        // A null variable gets a new image, as above, but an existing 2x2 one is not resized to
        // take 7x4 pixels.
        EXPECT_EQ(MV_CopyImageFromMemory(small.out(), block.data()), MV_ERR_DIMENSIONS);
        EXPECT_EQ(mvtest::allPlanes(src.get()), pixels) << "the source is unchanged";
    }
}

TEST(MemoryBlock, FlippedImageRoundTrips) {
    Image src = mvtest::randomImage(4, 4, 3, 3);
    // The flip has to come before the block is written: header and pixels are both taken from the
    // flipped record, and the copy is compared with it.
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
    // The sub-image starts at parent byte 8 x 16 + 8 = 136. Copying its full 256-byte size from
    // there would run to byte 392, although the parent ends at 256.
    MV_CreateMapImage(parent.get(), sub.out(), 8, 8, 15, 15);
    auto block = blockOf(sub.get());
    ASSERT_EQ(block.size(), 40u + 256u);
    size_t nonZeroOutside = 0;
    // Block lines keep the parent's 16-byte step, but only the first 8 bytes of the first 8 lines
    // belong to the sub-image. The other 192 must be zero, and because blockOf fills with 0xEE,
    // the writer has to clear them itself.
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
    // The valid block describes 6x5 colour pixels: 18 bytes padded to a 20-byte line, and a
    // 100-byte buffer. Against that, width 7 needs 21 bytes a line, height 6 needs 120 bytes in
    // all, and a pixel step of 5 puts the sixth pixel 25 bytes in.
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
        // Every case starts from a fresh valid block, so exactly one header field is wrong and the
        // refusal can only come from that one.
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
        // The readers above started with a null variable. With an image in it, a refused header
        // costs the caller that image, so the variable must end up null and not keep a dead
        // handle.
        MV_CreateImage(&existing, 2, 2, 1);
        EXPECT_EQ(MV_DuplicateImageFromMemory(&existing, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(existing, nullptr) << c.what;
    }
}

TEST(MemoryBlock, FoldedLinesAreRefused) {
    // Lines one byte apart stay inside a small buffer while naming far more
    // pixels than it holds.
    std::vector<uint8_t> block(40 + 64, 1);
    // A 60x5 mono image with a line step of 1. Its last pixel is at 59 + 4 = 63, inside the 64
    // bytes, so a test of the farthest address alone would accept it; but it names 300 pixels,
    // which the lines can only provide by overlapping.
    const int32_t header[10] = {0, 60, 5, 1, 1, 1, -1, 64, 1, 0};
    std::memcpy(block.data(), header, sizeof header);
    MVImage* image = nullptr;
    EXPECT_EQ(MV_WrapImageFromMemory(&image, block.data()), MV_ERR_PARAMETERS);
    EXPECT_EQ(image, nullptr);
}

TEST(MemoryBlock, HugeSizesAreRefusedWithoutOverflow) {
    // Width x height x planes of these headers leaves 64 bits.
    struct Case {
        const char* what;
        int32_t width, height, planes;
    } cases[] = {
        {"largest sizes, four planes", INT32_MAX, INT32_MAX, 4},
        {"largest sizes, three planes", INT32_MAX, INT32_MAX, 3},
        {"largest sizes, one plane", INT32_MAX, INT32_MAX, 1},
    };
    // INT32_MAX squared is about 4.6e18 and fits a signed 64-bit integer, whose limit is about
    // 9.2e18. Three planes make about 1.4e19 and do not fit, so a plain product could wrap round
    // and look small enough.
    for (const Case& c : cases) {
        std::vector<uint8_t> block(40 + 64, 1);
        const int32_t header[10] = {0, c.width, c.height, c.planes, c.planes, 1, 1, 64, 0, 0};
        std::memcpy(block.data(), header, sizeof header);
        MVImage* image = nullptr;
        EXPECT_EQ(MV_DuplicateImageFromMemory(&image, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(MV_WrapImageFromMemory(&image, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(MV_CopyImageFromMemory(&image, block.data()), MV_ERR_PARAMETERS) << c.what;
        EXPECT_EQ(image, nullptr) << c.what;
    }
}

// Blocks of sub-images of every kind are read back by the readers: the pixel
// bytes sit where the header says, and every other byte is zero.
TEST(MemoryBlock, SubImageBlocksRoundTrip) {
    struct Case {
        const char* what;
        int32_t planes;
        // Builds the sub-image and returns the library's code, so one loop can cover rectangles,
        // flipped rectangles and single planes.
        int32_t (*make)(MVImage* parent, MVImage** sub);
    } cases[] = {
        {"mono rectangle", 1, [](MVImage* p, MVImage** s) { return MV_CreateMapImage(p, s, 3, 2, 9, 7); }},
        {"colour rectangle", 3, [](MVImage* p, MVImage** s) { return MV_CreateMapImage(p, s, 3, 2, 9, 7); }},
        {"colour rectangle at the origin", 3, [](MVImage* p, MVImage** s) { return MV_CreateMapImage(p, s, 0, 0, 4, 4); }},
        {"colour rectangle at the far corner", 3,
         [](MVImage* p, MVImage** s) { return MV_CreateMapImage(p, s, 5, 5, 11, 9); }},
        {"four-plane rectangle", 4, [](MVImage* p, MVImage** s) { return MV_CreateMapImage(p, s, 1, 1, 6, 6); }},
        {"flipped colour rectangle", 3,
         [](MVImage* p, MVImage** s) {
             const int32_t rc = MV_CreateMapImage(p, s, 2, 3, 8, 8);
             // Flips only when the rectangle was made; otherwise *s may hold no image, and the
             // first error is the one to report.
             return rc ? rc : MV_FlipBGR(*s);
         }},
        {"plane 0 of colour", 3, [](MVImage* p, MVImage** s) { return MV_GetPlaneImage(p, s, 0); }},
        {"plane 2 of colour", 3, [](MVImage* p, MVImage** s) { return MV_GetPlaneImage(p, s, 2); }},
    };
    for (const Case& c : cases) {
        Image parent = mvtest::randomImage(12, 10, c.planes, 30 + c.planes), sub;
        ASSERT_EQ(c.make(parent.get(), sub.out()), MV_OK) << c.what;
        // Taken before the block is written, so all three readers are compared with the pixels the
        // sub-image had at the start.
        const auto pixels = mvtest::allPlanes(sub.get());
        auto block = blockOf(sub.get());

        Image dup, wrapped, copy;
        ASSERT_EQ(MV_DuplicateImageFromMemory(dup.out(), block.data()), MV_OK) << c.what;
        EXPECT_EQ(mvtest::allPlanes(dup.get()), pixels) << c.what;
        ASSERT_EQ(MV_CopyImageFromMemory(copy.out(), block.data()), MV_OK) << c.what;
        EXPECT_EQ(mvtest::allPlanes(copy.get()), pixels) << c.what;
        ASSERT_EQ(MV_WrapImageFromMemory(wrapped.out(), block.data()), MV_OK) << c.what;
        EXPECT_EQ(mvtest::allPlanes(wrapped.get()), pixels) << c.what;

        // Mark the bytes the block's own layout addresses; all others are zero.
        std::vector<bool> used(block.size(), false);
        // The wrapped image points into the block, so its record shows where the header places
        // each pixel. Subtracting block.data() from such an address gives the index in the block.
        const MVImage* w = wrapped.get();
        for (int32_t p = 0; p < w->planes; ++p)
            for (int32_t y = 0; y < w->height; ++y)
                for (int32_t x = 0; x < w->width; ++x)
                    used[static_cast<size_t>(w->data + y * w->yInc + x * w->xInc + p * w->planeInc - block.data())] = true;
        size_t strays = 0;
        // Starts after the 40 header bytes. A stray is a non-zero byte that no pixel uses: either
        // a neighbouring parent pixel that leaked into the block, or 0xEE filling the writer left
        // behind.
        for (size_t i = 40; i < block.size(); ++i) strays += !used[i] && block[i] != 0;
        EXPECT_EQ(strays, 0u) << c.what;
    }
}

TEST(MemoryBlock, NegativeBufferSizeStillCountsTheHeader) {
    // A sub-image of a bottom-up image has a negative buffer size (the line
    // step times the height); its block is the header alone, and the size
    // reported for it must hold that header.
    auto bottomUp = mvtest::wrapLayout(6, 4, 1, 1, -8, 1);
    Image sub;
    ASSERT_EQ(MV_CreateMapImage(bottomUp.image.get(), sub.out(), 1, 1, 3, 2), MV_OK);
    // Makes sure the case is the intended one: with a positive size the checks below would prove
    // nothing about this rule.
    ASSERT_LT(sub->bufferSize, 0);
    int32_t size = 0;
    ASSERT_EQ(MV_ImageSizeInMemory(sub.get(), &size), MV_OK);
    EXPECT_EQ(size, 40);
    // Exactly 40 bytes, with no room beyond the header. Adding the negative size to 40 would have
    // reported fewer bytes than the writer puts out.
    std::vector<uint8_t> block(static_cast<size_t>(size));
    EXPECT_EQ(MV_ImageToMemory(sub.get(), block.data()), MV_OK);
    EXPECT_EQ(slot(block, 7), sub->bufferSize) << "the header still carries the record";
}

TEST(MemoryBlock, Codes) {
    Image src = mvtest::randomImage(2, 2, 1, 1);
    // A marker value: after both refused calls it must still be -5, as the size is written on
    // success only.
    int32_t size = -5;
    EXPECT_EQ(MV_ImageSizeInMemory(nullptr, &size), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_ImageSizeInMemory(kForeign, &size), MV_ERR_INTERNAL);
    EXPECT_EQ(size, -5);
    // Large enough for src: 40 header bytes plus two lines of 2 pixels, each padded to 4 bytes.
    uint8_t block[48] = {};
    // A null image or a null buffer means there is nothing to write and counts as success, while
    // an unregistered image is an error.
    EXPECT_EQ(MV_ImageToMemory(nullptr, block), MV_OK);
    EXPECT_EQ(MV_ImageToMemory(src.get(), nullptr), MV_OK);
    EXPECT_EQ(MV_ImageToMemory(kForeign, block), MV_ERR_INTERNAL);
    // One variable serves all three readers without being set again. They must leave it as it is:
    // once cleared, it would let the next call succeed, because the block is valid.
    MVImage* foreign = kForeign;
    auto good = blockOf(src.get());
    EXPECT_EQ(MV_DuplicateImageFromMemory(&foreign, good.data()), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_WrapImageFromMemory(&foreign, good.data()), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CopyImageFromMemory(&foreign, good.data()), MV_ERR_INTERNAL);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    auto emptyBlock = blockOf(empty.get());
    // An image without pixels still has a header, so its block is never shorter than 40 bytes.
    EXPECT_EQ(emptyBlock.size(), 40u);
    EXPECT_EQ(MV_ImageToMemory(empty.get(), block), MV_OK);
}

}  // namespace
