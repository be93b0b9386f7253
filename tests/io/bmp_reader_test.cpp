// bmp_reader_test.cpp: loading BMP variants composed byte by byte, and
// malformed BMP files refused without touching the caller's variable.
#include "io/encoders.h"
#include "io/picture_decoder.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using mvtest::BmpSpec;
using mvtest::Image;

// A 3 x 2 colour test picture; red, green and blue differ in every pixel.
uint32_t red(int32_t x, int32_t y) { return 20 + 50 * x + y; }
uint32_t green(int32_t x, int32_t y) { return 100 + 30 * y + x; }
uint32_t blue(int32_t x, int32_t y) { return 240 - 40 * x - 3 * y; }
// Packs one pixel as 0xRRGGBB. The fields cannot run into each other, because over the 3 x 2
// picture red stays within 20 to 121, green within 100 to 132 and blue within 157 to 240. Pixel
// (2, 1) has 121, 132 and 157 and gives 0x79849D.
uint32_t rgb(int32_t x, int32_t y) { return red(x, y) << 16 | green(x, y) << 8 | blue(x, y); }
// Numbers the pixels 1 to 6 in reading order, so a flipped line or a swapped column changes the
// result. Adding pixels or lines raises the highest index, which the palette sizes chosen below
// rely on.
uint8_t index8(int32_t x, int32_t y) { return static_cast<uint8_t>(1 + x + 3 * y); }

// Collects fn(x, y) line by line from the top, whatever line order the file under test uses. A fn
// that returns a byte, such as index8, is widened to 32 bits, so indices and colours share one
// list type.
template <class Fn>
std::vector<uint32_t> expectPixels(int32_t width, int32_t height, Fn fn) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) out.push_back(fn(x, y));
    return out;
}

// A palette whose colours are not grey, so that indices and colours differ.
std::vector<uint32_t> colourPalette(int count) {
    std::vector<uint32_t> p;
    // Entry 1 is 0xFE0107, for example. The count must not exceed 256, or 255 - i would turn
    // negative and spill into the other fields.
    for (int i = 0; i < count; ++i) p.push_back(static_cast<uint32_t>((255 - i) << 16 | i << 8 | 7));
    return p;
}

// Changing paletteCount does not set coloursUsed. A caller that wants the header to state a count
// sets that field itself, which lets a test make the two disagree.
BmpSpec eightBit(bool topDown, int paletteCount = 256, uint32_t headerSize = 40) {
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = 3;
    // A negative height in a BMP header means that the top line is stored first. The same flag
    // goes to bmpRows below, since header and row order must agree for the picture to come out
    // upright.
    s.height = topDown ? -2 : 2;
    s.bits = 8;
    s.palette = colourPalette(paletteCount);
    s.pixels = mvtest::bmpRows(3, 2, 1, topDown, [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{index8(x, y)};
    });
    return s;
}

BmpSpec twentyFourBit(bool topDown, uint32_t headerSize = 40) {
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = 3;
    s.height = topDown ? -2 : 2;
    s.bits = 24;
    // BMP stores a 24-bit pixel as blue, green, red, the reverse of the order in rgb().
    s.pixels = mvtest::bmpRows(3, 2, 3, topDown, [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{uint8_t(blue(x, y)), uint8_t(green(x, y)), uint8_t(red(x, y))};
    });
    return s;
}

// 5-bit red and blue, 6-bit green fields of the 16-bit test picture.
uint32_t red5(int32_t x, int32_t y) { return 3 + 8 * x + y; }
// Runs from 5 to 52 and so fits six bits. Pixel (0, 0) has the odd value 5, whose lowest bit is
// the one the 5-6-5 case expects to lose.
uint32_t green6(int32_t x, int32_t y) { return 5 + 20 * x + 7 * y; }
uint32_t blue5(int32_t x, int32_t y) { return 31 - 9 * x - y; }

BmpSpec sixteenBit(bool fiveSixFive) {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bits = 16;
    // Compression 3 means that the masks say where the colour fields lie. Without it the word is
    // read in the 5-5-5 layout, so masks and compression have to be set together.
    if (fiveSixFive) {
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
    }
    s.pixels = mvtest::bmpRows(3, 2, 2, false, [=](int32_t x, int32_t y) {
        // Pixel (0, 0) has the fields 3, 5 and 31. As 5-6-5 they give 0x18BF; as 5-5-5 green is
        // first halved to 2 and the word is 0x8C5F. Setting the unused top bit shows whether a
        // reader lets it leak into red.
        const uint32_t word = fiveSixFive ? red5(x, y) << 11 | green6(x, y) << 5 | blue5(x, y)
                                          // bit 15 is unused in 5-5-5 words
                                          : 0x8000 | red5(x, y) << 10 | (green6(x, y) >> 1) << 5 | blue5(x, y);
        // The low byte comes first, as BMP words are little-endian.
        return std::vector<uint8_t>{uint8_t(word), uint8_t(word >> 8)};
    });
    return s;
}

// Wraps hand-written run-length codes in a header. The codes are taken as they are, with no check
// against width and height, so the same helper builds both good and broken streams.
BmpSpec runLength(int32_t width, int32_t height, uint16_t bits, std::vector<uint8_t> codes) {
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.compression = bits == 8 ? 1 : 2;
    // With 16 colours the highest valid index is 15. The case with an index beyond the palette
    // relies on this by using 16.
    s.coloursUsed = 16;
    s.palette = colourPalette(16);
    s.pixels = std::move(codes);
    return s;
}

struct Variant {
    const char* what;
    std::vector<uint8_t> file;
    int32_t width, height, planes;
    std::vector<uint32_t> pixels;  // top down, 0xRRGGBB or grey
};

// Files that store the same picture in different ways share one expected list. The loader
// therefore has to undo line order, byte order and header kind by itself for all of them to pass.
std::vector<Variant> variants() {
    const auto indices = expectPixels(3, 2, index8);
    const auto colours = expectPixels(3, 2, rgb);
    std::vector<Variant> v;
    v.push_back({"8-bit bottom-up gives the palette indices", composeBmp(eightBit(false)), 3, 2, 1, indices});
    v.push_back({"8-bit top-down", composeBmp(eightBit(true)), 3, 2, 1, indices});
    v.push_back({"8-bit with 16 palette entries and no colour count",
                 composeBmp(eightBit(false, 16)), 3, 2, 1, indices});
    v.push_back({"8-bit with the oldest 12-byte header", composeBmp(eightBit(false, 256, 12)), 3, 2, 1,
                 indices});
    v.push_back({"24-bit bottom-up", composeBmp(twentyFourBit(false)), 3, 2, 3, colours});
    v.push_back({"24-bit top-down", composeBmp(twentyFourBit(true)), 3, 2, 3, colours});
    v.push_back({"24-bit with a 124-byte header", composeBmp(twentyFourBit(false, 124)), 3, 2, 3, colours});

    // Starts from the 24-bit recipe and replaces the depth and the rows. The filler byte 0xEE is
    // not zero, so it would show if it reached a colour.
    BmpSpec bgrx = twentyFourBit(false);
    bgrx.bits = 32;
    bgrx.pixels = mvtest::bmpRows(3, 2, 4, false, [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{uint8_t(blue(x, y)), uint8_t(green(x, y)), uint8_t(red(x, y)), 0xEE};
    });
    v.push_back({"32-bit: the fourth byte is unused", composeBmp(bgrx), 3, 2, 3, colours});

    // The low mask 0x0000FF belongs to red, so in little-endian storage red is the first byte of
    // each pixel. A loader that ignored the masks would swap red and blue.
    BmpSpec rgbx = bgrx;
    rgbx.compression = 3;
    rgbx.masks = {0x0000FF, 0x00FF00, 0xFF0000};
    rgbx.pixels = mvtest::bmpRows(3, 2, 4, false, [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{uint8_t(red(x, y)), uint8_t(green(x, y)), uint8_t(blue(x, y)), 0x55};
    });
    v.push_back({"32-bit bit fields with red in the low byte", composeBmp(rgbx), 3, 2, 3, colours});

    // The freed low three bits are expected to be zero, not filled with copies of the high bits.
    // Pixel (0, 0) with red 3, halved green 2 and blue 31 becomes 0x1810F8.
    v.push_back({"16-bit 5-5-5: fields shifted left by 3", composeBmp(sixteenBit(false)), 3, 2, 3,
                 expectPixels(3, 2, [](int32_t x, int32_t y) {
                     return red5(x, y) << 3 << 16 | (green6(x, y) >> 1) << 3 << 8 | blue5(x, y) << 3;
                 })});
    // Expects the same colours as the 5-5-5 case: a green field of 5 is cut to 2 and then shifted
    // to 16, as a field of 4 would be.
    v.push_back({"16-bit 5-6-5 bit fields: green loses its lowest bit", composeBmp(sixteenBit(true)), 3, 2, 3,
                 expectPixels(3, 2, [](int32_t x, int32_t y) {
                     return red5(x, y) << 3 << 16 | (green6(x, y) >> 1) << 3 << 8 | blue5(x, y) << 3;
                 })});

    // Bottom line: run of 3 sevens, move right by 1, one 9. Middle line:
    // absolute run 1 2 3 (padded), run of 2 fours. Top line: move right by 2,
    // one 5, end of bitmap. Pixels no code reaches are 0.
    v.push_back({"RLE8 runs, absolute runs, moves and early end",
                 composeBmp(runLength(5, 3, 8, {3, 7, 0, 2, 1, 0, 1, 9, 0, 0,
                                                0, 3, 1, 2, 3, 0, 2, 4, 0, 0,
                                                0, 2, 2, 0, 1, 5, 0, 1})),
                 5, 3, 1, {0, 0, 5, 0, 0, 1, 2, 3, 4, 4, 7, 7, 7, 0, 9}});
    // The single line is complete after its run of two threes and its end-of-line code, so the
    // missing 0, 1 pair does no harm. Data that stops before the last line is done is refused in
    // the malformed cases below.
    v.push_back({"RLE8 data may end after the last line without an end mark",
                 composeBmp(runLength(2, 1, 8, {2, 3, 0, 0})), 2, 1, 1, {3, 3}});
    return v;
}

TEST(BmpReader, LoadsEveryVariantInTheLibraryLayout) {
    for (const Variant& c : variants()) {
        SCOPED_TRACE(c.what);
        Image image;
        // These two checks must end the test on failure, since the lines after them read through
        // the image.
        ASSERT_EQ(mvtest::loadBytes(c.file, image.out()), MV_OK);
        ASSERT_TRUE(MV_IsMVImage(image.get()));
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->planes, c.planes);
        EXPECT_EQ(image->xInc, c.planes);
        // Lines are padded to a multiple of four bytes: 3 pixels of 3 planes take 9 bytes and give
        // 12, 3 pixels of one plane give 4, and 5 pixels of one plane give 8.
        EXPECT_EQ(image->yInc, (c.width * c.planes + 3) / 4 * 4);
        // Plane 0 has the highest address of a pixel, so the bytes in memory run blue, green, red.
        // One-plane images carry the same value.
        EXPECT_EQ(image->planeInc, -1);
        EXPECT_EQ(mvtest::pixelValues(image.get()), c.pixels);
    }
}

// RLE4 decodes to 4-bit rows, which the loader refuses (below), so its
// decoding is checked on the bitmap itself.
TEST(BmpReader, Rle4DecodesToPackedIndicesBottomLineFirst) {
    // Bottom line: run of 5 alternating 1 and 2. Top line: absolute run 3 4 5,
    // run of 2 sixes, end of bitmap.
    const auto file = composeBmp(runLength(5, 2, 4, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1}));
    mv::DecodedBitmap bitmap;
    ASSERT_TRUE(mv::decodePicture(mv::ByteReader(file.data(), file.size()), bitmap));
    EXPECT_EQ(bitmap.width, 5);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.bitsPerPixel, 4);
    // Five 4-bit pixels fill 20 bits, which round up to 4 bytes. The comparisons below read 4
    // bytes from each row, so a shorter row has to stop the test here.
    ASSERT_EQ(bitmap.bytesPerRow, 4);
    // The run repeats its two nibbles in turn, 1 2 1 2 1, and leaves the low half of the third
    // byte zero.
    EXPECT_EQ(std::vector<uint8_t>(bitmap.row(0), bitmap.row(0) + 4), (std::vector<uint8_t>{0x12, 0x12, 0x10, 0}));
    // The absolute run ends in the middle of the second byte, so the following run has to begin in
    // that byte's low nibble: 0x34, then 0x56, then 0x60.
    EXPECT_EQ(std::vector<uint8_t>(bitmap.row(1), bitmap.row(1) + 4), (std::vector<uint8_t>{0x34, 0x56, 0x60, 0}));
}

// These files are well formed but of a depth the loader does not turn into an image. That outcome
// differs from a malformed file: the code is MV_ERR_DIMENSIONS and the variable is set to null
// instead of being left alone.
TEST(BmpReader, PicturesBelowEightBitsAreRefusedWithNoImage) {
    BmpSpec oneBit;
    oneBit.width = 9;
    oneBit.height = 2;
    oneBit.bits = 1;
    oneBit.palette = {0x000000, 0xFFFFFF};
    // Each line of 9 one-bit pixels needs 2 bytes and is padded to 4.
    oneBit.pixels = {0xA5, 0x80, 0, 0, 0x5A, 0x00, 0, 0};
    BmpSpec fourBit;
    fourBit.width = 3;
    fourBit.height = 2;
    fourBit.bits = 4;
    fourBit.palette = colourPalette(16);
    fourBit.pixels = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
    const BmpSpec rle4 = runLength(2, 1, 4, {2, 0x12, 0, 1});
    for (const BmpSpec& recipe : {oneBit, fourBit, rle4}) {
        SCOPED_TRACE(recipe.bits);
        Image held;
        MV_CreateImage(held.out(), 2, 2, 1);
        // A second pointer to the image, so that held still refers to it after the loader has
        // overwritten this one.
        MVImage* variable = held.get();
        EXPECT_EQ(mvtest::loadBytes(composeBmp(recipe), &variable), MV_ERR_DIMENSIONS);
        EXPECT_EQ(variable, nullptr);
        EXPECT_TRUE(MV_IsMVImage(held.get()));  // overwritten, not deleted
    }
}

struct Hostile {
    const char* what;
    std::vector<uint8_t> file;
};

// Takes the file by value, so one base file can serve many cases. The offsets used below are BMP
// header fields: 10 data offset, 14 header size, 18 width, 22 height, 26 plane count, 28 bits per
// pixel, 30 compression.
std::vector<uint8_t> patched(std::vector<uint8_t> file, size_t offset, uint32_t value) {
    mvtest::put32(file, offset, value);
    return file;
}
// Plane count and depth are 16-bit neighbours; a 32-bit write to one would also change the other.
std::vector<uint8_t> patched16(std::vector<uint8_t> file, size_t offset, uint32_t value) {
    mvtest::put16(file, offset, value);
    return file;
}
std::vector<uint8_t> cut(std::vector<uint8_t> file, size_t size) {
    file.resize(size);
    return file;
}

// The base files come from the same recipes as the loadable variants. Each case then breaks one
// thing, so the refusal can be traced to that change.
std::vector<Hostile> hostileFiles() {
    const auto rgb24 = composeBmp(twentyFourBit(false));
    const auto grey8 = composeBmp(eightBit(false));
    BmpSpec masked = sixteenBit(true);
    BmpSpec fewColours = eightBit(false, 4);
    fewColours.coloursUsed = 4;  // the pixels use indices up to 6
    // Writes 16 palette entries while the header claims 200.
    BmpSpec lyingCount = eightBit(false, 16);
    lyingCount.coloursUsed = 200;
    // Red mask 0xF801 has bit 0 set apart from bits 11 to 15. Blue gives up bit 0 in turn, so the
    // masks do not overlap and the gap in red is the fault being tested.
    BmpSpec zeroMask = masked, splitMask = masked;
    zeroMask.masks = {0xF800, 0, 0x1F};
    splitMask.masks = {0xF801, 0x07E0, 0x1E};
    // Pictures here are 4 pixels wide and 2 lines high unless told otherwise, so a run of 5
    // already passes the end of a row.
    const auto rle = [](std::vector<uint8_t> codes, int32_t height = 2) {
        return composeBmp(runLength(4, height, 8, std::move(codes)));
    };
    // 50000 x 50000 bytes are 2,500,000,000, more than the signed 32-bit maximum of 2,147,483,647.
    // The codes take just two bytes, so the length of the file gives no hint of the size.
    const auto hugeRle = composeBmp(runLength(50000, 50000, 8, {0, 1}));
    return {
        {"an empty file", {}},
        {"bytes of no picture format", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"only the signature", {'B', 'M'}},
        {"the information header cut short", cut(rgb24, 30)},
        {"the pixel rows cut short", cut(rgb24, rgb24.size() - 1)},
        {"width zero", patched(rgb24, 18, 0)},
        {"negative width", patched(rgb24, 18, static_cast<uint32_t>(-3))},
        {"the most negative height", patched(rgb24, 22, 0x80000000u)},
        {"a size whose buffer does not fit 32 bits", patched(patched(rgb24, 18, 70000), 22, 70000)},
        {"compressed rows of a size whose buffer does not fit 32 bits", hugeRle},
        {"a header size beyond the file", patched(rgb24, 14, 0xFFFFFFF0u)},
        {"a header size of no known kind", patched(rgb24, 14, 41)},
        {"a data offset beyond the file", patched(rgb24, 10, static_cast<uint32_t>(rgb24.size()) + 10)},
        {"a data offset inside the headers", patched(rgb24, 10, 20)},
        {"a plane count other than 1", patched16(rgb24, 26, 2)},
        {"7 bits per pixel", patched16(rgb24, 28, 7)},
        {"an embedded JPEG", patched(rgb24, 30, 4)},
        {"bit fields on 24 bits", patched(rgb24, 30, 3)},
        {"a bit-field mask of zero", composeBmp(zeroMask)},
        {"a bit-field mask in two pieces", composeBmp(splitMask)},
        {"palette indices beyond the palette", composeBmp(fewColours)},
        {"a colour count larger than the palette before the pixels", composeBmp(lyingCount)},
        {"8 bits per pixel with RLE4", patched(grey8, 30, 2)},
        {"an RLE run past the end of the row", rle({5, 1, 0, 1})},
        {"an RLE absolute run past the end of the row", rle({2, 1, 0, 3, 1, 2, 3, 0, 0, 1})},
        {"an RLE move past the top of the image", rle({0, 2, 0, 2, 0, 1})},
        {"an RLE move past the end of the row", rle({0, 2, 5, 0, 0, 1})},
        {"an RLE run after the last line", rle({0, 0, 0, 0, 1, 1, 0, 1})},
        {"RLE data that ends inside the image", rle({4, 1, 0, 0, 2, 1})},
        {"an RLE absolute run cut short", rle({0, 4, 1, 2})},
        {"an RLE index beyond the palette", rle({4, 16, 0, 1})},
        {"RLE rows stored top-down", patched(rle({0, 1}), 22, static_cast<uint32_t>(-2))},
        {"an RLE4 run past the end of the row",
         composeBmp(runLength(3, 1, 4, {4, 0x11, 0, 1}))},
    };
}

TEST(BmpReader, MalformedFilesGiveOtherErrorAndLeaveTheVariable) {
    for (const Hostile& c : hostileFiles()) {
        SCOPED_TRACE(c.what);
        // A made-up address, neither null nor an image. Storing null on failure would break the
        // comparison below, and so would storing a partly built image.
        MVImage* variable = reinterpret_cast<MVImage*>(uintptr_t{0x5A5A5A});
        EXPECT_EQ(mvtest::loadBytes(c.file, &variable), MV_ERR_OTHER);
        EXPECT_EQ(variable, reinterpret_cast<MVImage*>(uintptr_t{0x5A5A5A}));
    }
}

}  // namespace
