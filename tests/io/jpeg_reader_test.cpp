// jpeg_reader_test.cpp: JPEG files made by the reference encoder load as the
// reference decoder sees them; broken JPEG files are refused.
#include "io/encoders.h"
#include "io/image_files.h"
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

// A progressive file keeps every coefficient of the picture until its last
// scan (here 8192 + 2 x 2048 bytes, more than the 7600-byte bitmap): the
// decoder's own memory stays within the same limit as the bitmap, so a few
// hostile bytes cannot claim several times the limit.
TEST(JpegReader, DecoderMemoryStaysWithinTheLimit) {
    const int32_t width = 50, height = 50;
    const auto source = smoothPicture(width, height, 3);
    const int64_t bitmapBytes = int64_t{(width * 3 + 3) / 4 * 4} * height;
    struct Case {
        const char* what;
        bool progressive;
        int64_t limit;
        int32_t expected;
    } cases[] = {
        {"baseline within a limit of just the bitmap", false, bitmapBytes, MV_OK},
        {"progressive with room for its coefficients", true, 4 * bitmapBytes, MV_OK},
        {"progressive whose coefficients exceed the limit", true, bitmapBytes, MV_ERR_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = mvtest::encodeJpeg(width, height, 3, source, 90, c.progressive);
        ASSERT_FALSE(file.empty());
        mv::PictureLimits limits;
        limits.maxBytes = c.limit;
        MVImage* variable = reinterpret_cast<MVImage*>(uintptr_t{0x4242});
        EXPECT_EQ(mv::loadPicture(file.data(), file.size(), &variable, limits), c.expected);
        if (c.expected == MV_OK) {
            EXPECT_EQ(variable->width, width);
            MV_DeleteImage(&variable);
        } else {
            EXPECT_EQ(variable, reinterpret_cast<MVImage*>(uintptr_t{0x4242}));
        }
    }
}

// A progressive script that sends every coefficient band of every component
// on its own and refines each once: 2 + 126 scans per component.
std::vector<jpeg_scan_info> bandByBandScans(int components) {
    std::vector<jpeg_scan_info> scans;
    const auto scan = [&](int count, int first, int ss, int se, int ah, int al) {
        jpeg_scan_info info{};
        info.comps_in_scan = count;
        for (int c = 0; c < count; ++c) info.component_index[c] = first + c;
        info.Ss = ss;
        info.Se = se;
        info.Ah = ah;
        info.Al = al;
        scans.push_back(info);
    };
    scan(components, 0, 0, 0, 0, 1);
    scan(components, 0, 0, 0, 1, 0);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < 64; ++k) {
            scan(1, c, k, k, 0, 1);
            scan(1, c, k, k, 1, 0);
        }
    return scans;
}

// Every scan of a progressive file is a pass over the whole picture, so a
// small file of many scans would cost far more time than its size suggests.
TEST(JpegReader, FilesOfVeryManyScansAreRefused) {
    struct Case {
        const char* what;
        int32_t components;
        int32_t rc;
    } cases[] = {
        {"grey in 128 scans loads", 1, MV_OK},
        {"colour in 380 scans is refused", 3, MV_ERR_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto scans = bandByBandScans(c.components);
        const auto file = mvtest::encodeJpeg(24, 16, c.components, smoothPicture(24, 16, c.components), 90,
                                             false, &scans);
        ASSERT_FALSE(file.empty());
        MVImage* keep = reinterpret_cast<MVImage*>(static_cast<uintptr_t>(0x10));
        MVImage* image = c.rc == MV_OK ? nullptr : keep;
        EXPECT_EQ(mvtest::loadBytes(file, &image), c.rc);
        if (c.rc == MV_OK) {
            Image loaded(image);
            EXPECT_EQ(loaded->width, 24);
        } else {
            EXPECT_EQ(image, keep) << "the variable is unchanged";
        }
    }
}

}  // namespace
