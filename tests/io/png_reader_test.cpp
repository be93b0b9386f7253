// png_reader_test.cpp: PNG files of every colour type and depth made by the
// reference encoder load exactly; broken PNG files are refused.
#include "io/encoders.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using mvtest::Image;
using mvtest::PngSpec;

// Encodes small pictures whose samples follow simple formulas, loads them back and compares the
// pixels with values worked out from the same formulas; then damages a good file in several ways
// and expects a refusal. Rows of bytes go into a spec, the encoder turns the spec into a file in
// memory, and the loader reads that file. The row builders, the spec and the expected pixels share
// this size, so they must change together, and larger values can push the sample formula past 8
// bits.
constexpr int32_t kW = 5, kH = 3;

// Rows of kW x kH samples from fn(x, y, c), each `bytes` wide big-endian.
template <class Fn>
std::vector<std::vector<uint8_t>> rowsOf(int components, int bytes, Fn fn) {
    // One vector per row, with the components of a pixel next to each other, as PNG stores them.
    std::vector<std::vector<uint8_t>> rows(kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            for (int c = 0; c < components; ++c) {
                const uint32_t v = fn(x, y, c);
                // PNG stores 16-bit samples high byte first; with one byte per sample only the low
                // 8 bits of the value are kept.
                if (bytes == 2) rows[y].push_back(static_cast<uint8_t>(v >> 8));
                rows[y].push_back(static_cast<uint8_t>(v));
            }
    return rows;
}

// Rows of kW samples of `bits` bits each, packed high bits first.
template <class Fn>
std::vector<std::vector<uint8_t>> packedRows(int bits, Fn fn) {
    // Rounds up to whole bytes: five 2-bit samples take 10 bits, so 2 bytes. The zero fill matters
    // because samples are ORed in below.
    std::vector<std::vector<uint8_t>> rows(kH, std::vector<uint8_t>((kW * bits + 7) / 8, 0));
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const int bit = x * bits;
            // With 2 bits, x = 3 starts at bit 6 and is shifted by 0, while x = 4 starts byte 1
            // and is shifted by 6. This holds for widths of 1, 2 and 4 bits, where no sample
            // straddles two bytes, and fn must return a value that fits the width.
            rows[y][bit / 8] = static_cast<uint8_t>(rows[y][bit / 8] | fn(x, y) << (8 - bits - bit % 8));
        }
    return rows;
}

// Components 0 to 2 reach at most 30 * 4 + 7 * 2 + 50 * 2 + 1 = 235 and so fit a byte. Component
// 3, used as alpha, can reach 285 and is cut to its low byte, which does no harm as alpha is not
// compared.
uint32_t sample(int32_t x, int32_t y, int c) { return static_cast<uint32_t>(30 * x + 7 * y + 50 * c + 1); }

// Row by row from the top, left to right: the order in which the loaded pixels are compared.
template <class Fn>
std::vector<uint32_t> expectPixels(Fn fn) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) out.push_back(fn(x, y));
    return out;
}

// Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7. The fields cannot overlap because these
// three samples stay below 256; pixel (0, 0) gives 1, 51, 101, or 0x013365.
uint32_t rgbOf(int32_t x, int32_t y) { return sample(x, y, 0) << 16 | sample(x, y, 1) << 8 | sample(x, y, 2); }

// Palette, transparency and interlacing keep the defaults of PngSpec; callers set them afterwards
// where a case needs them.
PngSpec recipe(int colourType, int bitDepth, std::vector<std::vector<uint8_t>> rows) {
    PngSpec s;
    s.width = kW;
    s.height = kH;
    s.colourType = colourType;
    s.bitDepth = bitDepth;
    s.rows = std::move(rows);
    return s;
}

TEST(PngReader, LoadsEveryColourTypeAndDepth) {
    // Four entries of three bytes. Entry 2 is grey (7, 7, 7), yet the picture must still load with
    // three planes because other entries are coloured.
    const std::vector<uint8_t> colours = {10, 20, 30, 200, 100, 0, 7, 7, 7, 255, 254, 253};
    const std::vector<uint8_t> greys = {0, 0, 0, 90, 90, 90, 180, 180, 180, 255, 255, 255};
    // Stays in 0 to 3, which matches the four palette entries and fits the 2-bit case.
    auto index = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 4); };
    auto paletteColour = [&](int32_t x, int32_t y) {
        const uint32_t i = index(x, y) * 3;
        return uint32_t{colours[i]} << 16 | uint32_t{colours[i + 1]} << 8 | colours[i + 2];
    };

    PngSpec paletteColourSpec = recipe(PNG_COLOR_TYPE_PALETTE, 8, rowsOf(1, 1, [&](int32_t x, int32_t y, int) { return index(x, y); }));
    paletteColourSpec.palette = colours;
    // Copied after the palette is set, so the copy carries both rows and palette.
    PngSpec paletteWithAlpha = paletteColourSpec;
    // Alpha for entries 0 and 1 only; PNG treats later entries as opaque. The expected colours are
    // those of the plain palette.
    paletteWithAlpha.transparency = {0, 128};
    PngSpec paletteGreySpec = paletteColourSpec;
    paletteGreySpec.palette = greys;
    PngSpec palette2Bit = recipe(PNG_COLOR_TYPE_PALETTE, 2, packedRows(2, index));
    palette2Bit.palette = colours;
    PngSpec interlaced = recipe(PNG_COLOR_TYPE_RGB, 8, rowsOf(3, 1, sample));
    interlaced.interlaced = true;
    PngSpec colourKey = recipe(PNG_COLOR_TYPE_RGB, 8, rowsOf(3, 1, sample));
    // The colour of pixel (0, 0), so the key really matches a pixel, which must still load with
    // its own colour.
    colourKey.transparency = {1, 51, 101};
    PngSpec greyKey = recipe(PNG_COLOR_TYPE_GRAY, 8, rowsOf(1, 1, sample));
    greyKey.transparency = {1};

    struct Case {
        const char* what;
        PngSpec png;
        int32_t planes;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"grey 8 bits", recipe(PNG_COLOR_TYPE_GRAY, 8, rowsOf(1, 1, sample)), 1,
         expectPixels([](int32_t x, int32_t y) { return sample(x, y, 0); })},
        {"grey 16 bits reduced to 8", recipe(PNG_COLOR_TYPE_GRAY, 16, rowsOf(1, 2, [](int32_t x, int32_t y, int c) {
             // Multiplying by 257 repeats the byte: 31 becomes 0x1F1F. Dropping the low byte or
             // scaling by 255 / 65535 then both give 31.
             return sample(x, y, c) * 257;
         })), 1, expectPixels([](int32_t x, int32_t y) { return sample(x, y, 0); })},
        {"grey 1 bit scaled to 0 and 255", recipe(PNG_COLOR_TYPE_GRAY, 1, packedRows(1, [](int32_t x, int32_t y) {
             return static_cast<uint32_t>((x + y) % 2);
         })), 1, expectPixels([](int32_t x, int32_t y) { return (x + y) % 2 ? 255u : 0u; })},
        {"grey 4 bits scaled by 17", recipe(PNG_COLOR_TYPE_GRAY, 4, packedRows(4, [](int32_t x, int32_t y) {
             // At most 4 + 5 * 2 = 14, within 4 bits; scaled by 17 it becomes 238, and 15 would
             // become 255.
             return static_cast<uint32_t>(x + 5 * y);
         })), 1, expectPixels([](int32_t x, int32_t y) { return static_cast<uint32_t>(17 * (x + 5 * y)); })},
        {"grey with alpha: the alpha is dropped", recipe(PNG_COLOR_TYPE_GRAY_ALPHA, 8, rowsOf(2, 1, sample)), 1,
         expectPixels([](int32_t x, int32_t y) { return sample(x, y, 0); })},
        {"grey with a transparent value stays grey", greyKey, 1,
         expectPixels([](int32_t x, int32_t y) { return sample(x, y, 0); })},
        {"colour 8 bits", recipe(PNG_COLOR_TYPE_RGB, 8, rowsOf(3, 1, sample)), 3, expectPixels(rgbOf)},
        {"colour 16 bits", recipe(PNG_COLOR_TYPE_RGB, 16, rowsOf(3, 2, [](int32_t x, int32_t y, int c) {
             return sample(x, y, c) * 257;
         })), 3, expectPixels(rgbOf)},
        {"colour with alpha: alpha ignored", recipe(PNG_COLOR_TYPE_RGB_ALPHA, 8, rowsOf(4, 1, sample)), 3,
         expectPixels(rgbOf)},
        {"colour with a transparent colour", colourKey, 3, expectPixels(rgbOf)},
        {"interlaced colour read whole", interlaced, 3, expectPixels(rgbOf)},
        {"colour palette expanded", paletteColourSpec, 3, expectPixels(paletteColour)},
        {"colour palette with transparency", paletteWithAlpha, 3, expectPixels(paletteColour)},
        {"2-bit colour palette", palette2Bit, 3, expectPixels(paletteColour)},
        {"grey palette gives grey values", paletteGreySpec, 1,
         expectPixels([&](int32_t x, int32_t y) { return uint32_t{greys[index(x, y) * 3]}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = mvtest::encodePng(c.png);
        ASSERT_FALSE(file.empty());
        Image image;
        ASSERT_EQ(mvtest::loadBytes(file, image.out()), MV_OK);
        EXPECT_EQ(image->width, kW);
        EXPECT_EQ(image->height, kH);
        // Stops here on a wrong plane count, since the expected values are grey levels for one
        // plane and packed colours for three.
        ASSERT_EQ(image->planes, c.planes);
        EXPECT_EQ(mvtest::pixelValues(image.get()), c.pixels);
    }
}

// Rewrites a chunk's CRC after its content was changed.
void fixCrc(std::vector<uint8_t>& file, size_t chunkStart) {
    const uint32_t length = static_cast<uint32_t>(file[chunkStart] << 24 | file[chunkStart + 1] << 16 |
                                                  file[chunkStart + 2] << 8 | file[chunkStart + 3]);
    // The PNG checksum covers the four type bytes and the content but not the length field, hence
    // the start at +4 and the extra 4 bytes.
    const uLong crc = crc32(0, file.data() + chunkStart + 4, length + 4);
    for (int i = 0; i < 4; ++i) file[chunkStart + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

void putBig32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

TEST(PngReader, BrokenFilesGiveOtherErrorAndLeaveTheVariable) {
    const auto good = mvtest::encodePng(recipe(PNG_COLOR_TYPE_RGB, 8, rowsOf(3, 1, sample)));
    ASSERT_FALSE(good.empty());
    // IHDR is the first chunk, at byte 8: width at 16, height at 20.
    auto withSize = [&](uint32_t width, uint32_t height) {
        auto f = good;
        putBig32(f, 16, width);
        putBig32(f, 20, height);
        // Without a matching checksum the file could be refused for the checksum, and the size
        // would go untested.
        fixCrc(f, 8);
        return f;
    };
    auto badCrc = good;
    // The header chunk starts at 8 and has 8 bytes of length and type and 13 of content, so its
    // checksum starts at 29.
    badCrc[29] ^= 0xFF;
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(size)); };
    PngSpec shortPalette = recipe(PNG_COLOR_TYPE_PALETTE, 8, rowsOf(1, 1, [](int32_t x, int32_t, int) {
        return static_cast<uint32_t>(x);  // indices up to 4
    }));
    // Two entries only, so indices 2, 3 and 4 point past the end.
    shortPalette.palette = {1, 2, 3, 4, 5, 6};

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"only the signature", cut(8)},
        {"cut inside the header chunk", cut(20)},
        {"cut inside the image data", cut(good.size() / 2 + 10)},
        {"without the end chunk", cut(good.size() - 12)},
        {"a damaged header checksum", badCrc},
        {"width zero", withSize(0, kH)},
        {"a size whose colour buffer does not fit 32 bits", withSize(60000, 60000)},
        {"more lines than the image data holds", withSize(kW, 400)},
        {"palette indices beyond the palette", mvtest::encodePng(shortPalette)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An encoder failure would otherwise pass as a refused file.
        ASSERT_FALSE(c.file.empty());
        // A marker address that is only compared, never followed; it shows whether a failed load
        // wrote to the variable.
        MVImage* variable = reinterpret_cast<MVImage*>(uintptr_t{0x4343});
        EXPECT_EQ(mvtest::loadBytes(c.file, &variable), MV_ERR_OTHER);
        EXPECT_EQ(variable, reinterpret_cast<MVImage*>(uintptr_t{0x4343}));
    }
}

}  // namespace
