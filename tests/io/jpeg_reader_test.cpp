// jpeg_reader_test.cpp: JPEG files made by the reference encoder load as the
// reference decoder sees them; broken JPEG files are refused.
#include "io/encoders.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using mvtest::Image;

// A smooth test picture (so that a high-quality JPEG stays close to it):
// samples top down, red-green-blue or grey.
std::vector<uint8_t> smoothPicture(int32_t width, int32_t height, int32_t components) {
    std::vector<uint8_t> s;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < components; ++c)
                s.push_back(static_cast<uint8_t>(c == 0 ? 4 * x + y : c == 1 ? 200 - 3 * y : 60 + x + 2 * y));
    return s;
}

TEST(JpegReader, LoadsWhatTheReferenceDecoderReads) {
    struct Case {
        const char* what;
        int32_t width, height, components;
        bool progressive;
    } cases[] = {
        {"colour", 40, 24, 3, false},
        {"colour of odd size", 37, 23, 3, false},
        {"progressive colour", 33, 18, 3, true},
        {"grey", 41, 19, 1, false},
        {"one pixel", 1, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = smoothPicture(c.width, c.height, c.components);
        const auto file = mvtest::encodeJpeg(c.width, c.height, c.components, source, 100, c.progressive);
        ASSERT_FALSE(file.empty());
        int32_t w = 0, h = 0, components = 0;
        const auto reference = mvtest::decodeJpegReference(file, w, h, components);
        ASSERT_EQ(reference.size(), source.size());

        Image image;
        ASSERT_EQ(mvtest::loadBytes(file, image.out()), MV_OK);
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        ASSERT_EQ(image->planes, c.components);
        EXPECT_EQ(image->yInc, (c.width * c.components + 3) / 4 * 4);
        // Plane p of the image is sample p of the reference (plane 0 red).
        std::vector<uint8_t> planes;
        for (int32_t p = 0; p < c.components; ++p)
            for (int32_t i = 0; i < c.width * c.height; ++i) planes.push_back(reference[i * c.components + p]);
        EXPECT_EQ(mvtest::allPlanes(image.get()), planes);
        // And the picture is the one encoded, the right way up.
        int worst = 0;
        for (size_t i = 0; i < source.size(); ++i)
            worst = std::max(worst, std::abs(int{source[i]} - int{reference[i]}));
        EXPECT_LE(worst, 8);
    }
}

TEST(JpegReader, BrokenFilesGiveOtherErrorAndLeaveTheVariable) {
    const auto good = mvtest::encodeJpeg(32, 16, 3, smoothPicture(32, 16, 3), 90);
    // The frame header (SOF0) holds the height at +5 and the width at +7, big-endian.
    size_t frame = 2;
    while (frame + 1 < good.size() && !(good[frame] == 0xFF && good[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 9, good.size());
    auto withSize = [&](uint32_t width, uint32_t height) {
        auto f = good;
        f[frame + 5] = static_cast<uint8_t>(height >> 8);
        f[frame + 6] = static_cast<uint8_t>(height);
        f[frame + 7] = static_cast<uint8_t>(width >> 8);
        f[frame + 8] = static_cast<uint8_t>(width);
        return f;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(size)); };
    auto scrambled = good;
    for (size_t i = good.size() / 2; i < good.size() - 2; ++i) scrambled[i] = static_cast<uint8_t>(i * 97);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"only the start marker", {0xFF, 0xD8, 0xFF}},
        {"cut after the headers", cut(frame + 40)},
        {"cut in the middle of the scan", cut(good.size() / 2)},
        {"without the end marker", cut(good.size() - 2)},
        {"scrambled scan data", scrambled},
        {"height zero", withSize(32, 0)},
        {"a size whose colour buffer does not fit 32 bits", withSize(65000, 65000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MVImage* variable = reinterpret_cast<MVImage*>(uintptr_t{0x4242});
        EXPECT_EQ(mvtest::loadBytes(c.file, &variable), MV_ERR_OTHER);
        EXPECT_EQ(variable, reinterpret_cast<MVImage*>(uintptr_t{0x4242}));
    }
}

}  // namespace
