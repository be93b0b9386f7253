// image_files_test.cpp: the BMP files that MV_SaveImage writes, checked byte by
// byte; save and load round trips; the real sample pictures; file errors.
#include "io/encoders.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

using mvtest::get16;
using mvtest::get32;
using mvtest::Image;

// True for whatever stat can reach, so a folder or a device such as /dev/full counts as well as a
// regular file.
bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The process id keeps tests running in parallel processes off each other's files. Within one
// process the names must differ or be used in turn.
std::string scratch(const std::string& name) {
    return mvtest::outputPath(std::to_string(getpid()) + "_" + name);
}

// Pixel (x, y) of plane p read through the addressing rule.
uint8_t pixel(const MVImage* image, int32_t x, int32_t y, int32_t p) {
    // Each product is formed in ptrdiff_t, so negative steps move backwards from data and large
    // offsets do not overflow 32 bits.
    return image->data[ptrdiff_t{y} * image->yInc + ptrdiff_t{x} * image->xInc + ptrdiff_t{p} * image->planeInc];
}

// Checks a saved file against the layout of the format as the library writes
// it: headers, grey-ramp colour table, rows bottom line first with the bytes of
// a pixel from the last plane to the first.
void expectSavedFile(const std::vector<uint8_t>& file, const MVImage* image) {
    const int32_t w = image->width, h = image->height, p = image->planes;
    // Lines are padded to a multiple of 4 bytes: 641 mono pixels take 644 bytes, 2 colour pixels
    // take 8. The padding counts towards the size, but its content is not compared.
    const uint32_t row = static_cast<uint32_t>((w * p + 3) / 4 * 4);
    const uint32_t size = row * static_cast<uint32_t>(h);
    // 1078 is 14 bytes of file header, 40 of information header and 256 table entries of 4 bytes.
    // This check must be fatal, because the unchecked indexing below relies on the length. It
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(file.size(), size + 1078u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(get32(file, 2), size + 1078);
    EXPECT_EQ(get16(file, 6), 0u);
    EXPECT_EQ(get16(file, 8), 0u);
    EXPECT_EQ(get32(file, 10), 1078u);
    EXPECT_EQ(get32(file, 14), 40u);
    EXPECT_EQ(get32(file, 18), static_cast<uint32_t>(w));
    EXPECT_EQ(get32(file, 22), static_cast<uint32_t>(h));
    EXPECT_EQ(get16(file, 26), 1u);
    EXPECT_EQ(get16(file, 28), static_cast<uint32_t>(8 * p));
    EXPECT_EQ(get32(file, 30), 0u);
    EXPECT_EQ(get32(file, 34), size);
    EXPECT_EQ(get32(file, 38), 4375u);
    EXPECT_EQ(get32(file, 42), 4375u);
    EXPECT_EQ(get32(file, 46), p == 1 ? 256u : 0u);
    EXPECT_EQ(get32(file, 50), 0u);
    // The table is expected for colour files too, although their colour count is 0, which is why
    // pixels start at 1078 for any number of planes. The fourth byte of an entry also holds the
    // index, not 0.
    for (uint32_t i = 0; i < 256; ++i)
        for (uint32_t b = 0; b < 4; ++b) ASSERT_EQ(file[54 + 4 * i + b], i) << "colour table entry " << i;
    for (int32_t line = 0; line < h; ++line)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t k = 0; k < p; ++k)
                ASSERT_EQ(file[1078 + line * row + static_cast<uint32_t>(x * p + k)],
                          pixel(image, x, h - 1 - line, p - 1 - k))
                    << "file line " << line << " x " << x << " byte " << k;
}

TEST(SaveImage, FilesFollowTheLayoutForEveryKindOfInput) {
    Image mono = mvtest::randomImage(641, 480, 1, 1);
    Image colour = mvtest::randomImage(2, 2, 3, 2);
    Image odd = mvtest::randomImage(37, 11, 3, 3);
    Image sub;
    ASSERT_EQ(MV_CreateMapImage(odd.get(), sub.out(), 3, 2, 9, 8), MV_OK);
    mvtest::Wrapped wrapped = mvtest::wrapLayout(5, 4, 3, 7, 40, -2);
    // 13 is odd, so the values modulo 256 repeat only after 256 bytes. Neighbouring bytes
    // therefore differ, and a wrong step or plane order shows up as a mismatch.
    for (size_t i = 0; i < wrapped.memory.size(); ++i) wrapped.memory[i] = static_cast<uint8_t>(i * 13);
    mvtest::Wrapped wrappedMono = mvtest::wrapLayout(6, 3, 1, -1, -9, 1);
    for (size_t i = 0; i < wrappedMono.memory.size(); ++i) wrappedMono.memory[i] = static_cast<uint8_t>(i * 7 + 1);
    Image planeOfColour;
    ASSERT_EQ(MV_GetPlaneImage(odd.get(), planeOfColour.out(), 2), MV_OK);
    Image fourPlanes = mvtest::randomImage(3, 2, 4, 4);

    // The table keeps only raw pointers, so the objects above have to outlive the loop.
    struct Case {
        const char* what;
        const MVImage* image;
    } cases[] = {
        {"641 x 480 mono: padded rows", mono.get()},
        {"2 x 2 colour", colour.get()},
        {"odd-sized colour", odd.get()},
        {"a colour sub-image", sub.get()},
        {"wrapped colour memory with gaps and a negative plane step", wrapped.image.get()},
        {"wrapped mono memory with negative steps", wrappedMono.image.get()},
        {"one plane of a colour image", planeOfColour.get()},
        {"four planes", fourPlanes.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch("save.bmp");
        ASSERT_EQ(MV_SaveImage(const_cast<MVImage*>(c.image), path.c_str()), MV_OK);
        expectSavedFile(mvtest::readFile(path), c.image);
        std::remove(path.c_str());
    }
}

TEST(SaveImage, KnownSizesAndTheFirstPixelBytes) {
    const std::string path = scratch("sizes.bmp");
    Image mono = mvtest::randomImage(641, 480, 1, 5);
    ASSERT_EQ(MV_SaveImage(mono.get(), path.c_str()), MV_OK);
    // 644 bytes per padded line times 480 lines is 309120, plus 1078 before the pixels.
    EXPECT_EQ(mvtest::readFile(path).size(), 310198u);

    // Red 10, green 20, blue 30 at the bottom-left pixel.
    Image colour = mvtest::makeImage(2, 2, 3, [](int32_t x, int32_t y, int32_t p) {
        return x == 0 && y == 1 ? 10 * (p + 1) : 0;
    });
    // Saving over the much larger mono file also shows that old content is cut off: the size must
    // drop to 1078 + 2 lines of 8 bytes = 1094.
    ASSERT_EQ(MV_SaveImage(colour.get(), path.c_str()), MV_OK);
    const auto file = mvtest::readFile(path);
    EXPECT_EQ(file.size(), 1094u);
    EXPECT_EQ(get32(file, 34), 16u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1078, file.begin() + 1081), (std::vector<uint8_t>{30, 20, 10}));
    std::remove(path.c_str());
}

TEST(SaveImage, RefusedImagesAndUnwritableFiles) {
    const std::string path = scratch("refused.bmp");
    // A leftover from an earlier run would make the checks for an absent file fail wrongly.
    std::remove(path.c_str());
    Image empty;
    MV_CreateEmptyImage(empty.out());
    Image zeroWidth;
    MV_CreateImage(zeroWidth.out(), 0, 5, 1);
    Image zeroHeight;
    MV_CreateImage(zeroHeight.out(), 5, 0, 3);
    // An arbitrary non-null address that the test itself never dereferences. The expected code
    // differs from the one for a null image.
    MVImage* stranger = reinterpret_cast<MVImage*>(uintptr_t{0x1000});
    struct Case {
        const char* what;
        MVImage* image;
        int32_t code;
    } cases[] = {
        {"no image", nullptr, MV_ERR_PARAMETERS},
        {"an unregistered handle", stranger, MV_ERR_INTERNAL},
        {"an image without pixels", empty.get(), MV_ERR_PARAMETERS},
        {"width 0", zeroWidth.get(), MV_ERR_PARAMETERS},
        {"height 0", zeroHeight.get(), MV_ERR_PARAMETERS},
    };
    // A refusal has to come before the file is created, so both the code and the absence of the
    // file are checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MV_SaveImage(c.image, path.c_str()), c.code);
        EXPECT_FALSE(fileExists(path));
    }

    // The image is valid here, so the errors come from the path alone: a missing folder, a path
    // that is a folder, and a null path, which gives MV_ERR_OTHER and not MV_ERR_PARAMETERS.
    Image image = mvtest::randomImage(4, 4, 1, 6);
    EXPECT_EQ(MV_SaveImage(image.get(), mvtest::outputPath("no/such/folder/x.bmp").c_str()), MV_ERR_OTHER);
    EXPECT_EQ(MV_SaveImage(image.get(), MORVANE_TEST_OUTPUT_DIR), MV_ERR_OTHER);
    EXPECT_EQ(MV_SaveImage(image.get(), nullptr), MV_ERR_OTHER);
    // On Linux this device opens normally but fails writes as if the disk were full. The check
    // skips systems without it. The image has 3,000,000 pixel bytes, far beyond a usual stream
    // buffer.
    if (fileExists("/dev/full")) {
        Image large = mvtest::randomImage(1000, 1000, 3, 7);
        EXPECT_EQ(MV_SaveImage(large.get(), "/dev/full"), MV_ERR_OTHER) << "a failed write is not success";
    }
}

TEST(ImageFiles, SavedImagesLoadBackUnchanged) {
    const std::string path = scratch("round.bmp");
    for (int32_t planes : {1, 3}) {
        SCOPED_TRACE(planes);
        // Width 33 needs padding in both rounds: 33 bytes grow to 36 for one plane, 99 to 100 for
        // three. The loader must skip it to get equal pixels.
        Image original = mvtest::randomImage(33, 17, planes, 8);
        ASSERT_EQ(MV_SaveImage(original.get(), path.c_str()), MV_OK);
        Image loaded;
        ASSERT_EQ(MV_LoadImage(path.c_str(), loaded.out()), MV_OK);
        EXPECT_EQ(loaded->width, 33);
        EXPECT_EQ(loaded->height, 17);
        EXPECT_EQ(loaded->planes, planes);
        EXPECT_EQ(mvtest::allPlanes(loaded.get()), mvtest::allPlanes(original.get()));
    }
    std::remove(path.c_str());
}

// The sample pictures were written by another program: 8-bit grey with a grey
// palette or 24-bit colour, bottom-up. The expected pixels are read straight
// from the file's rows.
TEST(ImageFiles, LoadsTheSamplePictures) {
    struct Case {
        const char* name;
        int32_t width, height, planes;
    } cases[] = {
        {"camera.bmp", 512, 512, 1}, {"coins.bmp", 384, 303, 1}, {"text.bmp", 448, 172, 1},
        {"coffee.bmp", 600, 400, 3}, {"astronaut.bmp", 512, 512, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(MORVANE_DATA_DIR) + "/images/" + c.name;
        // An unreadable file gives an empty vector here; the fatal check on loading then ends the
        // test before the header is read.
        const auto file = mvtest::readFile(path);
        Image image;
        ASSERT_EQ(MV_LoadImage(path.c_str(), image.out()), MV_OK);
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        ASSERT_EQ(image->planes, c.planes);
        // The start is taken from the header instead of assuming 1078, since a 24-bit file need
        // not carry a colour table.
        const uint32_t start = get32(file, 10);
        const uint32_t row = static_cast<uint32_t>((c.width * c.planes + 3) / 4 * 4);
        // Guards the unchecked indexing below, and allows no bytes after the last line.
        ASSERT_EQ(file.size(), start + row * static_cast<uint32_t>(c.height));
        // One flag gives a single failure per picture instead of up to 786,432 for the largest,
        // and ends the loops at the first differing pixel.
        bool same = true;
        for (int32_t y = 0; y < c.height && same; ++y)
            for (int32_t x = 0; x < c.width && same; ++x)
                for (int32_t p = 0; p < c.planes; ++p)
                    same = same && pixel(image.get(), x, y, p) ==
                                       file[start + static_cast<uint32_t>(c.height - 1 - y) * row +
                                            static_cast<uint32_t>(x * c.planes + c.planes - 1 - p)];
        EXPECT_TRUE(same);
    }
}

TEST(LoadImage, FileErrorsLeaveTheVariableUnchanged) {
    const std::string missing = scratch("missing.bmp");
    std::remove(missing.c_str());
    // A non-null marker, so that a loader storing null on failure would be noticed as well. It is
    // only compared, never dereferenced.
    MVImage* const sentinel = reinterpret_cast<MVImage*>(uintptr_t{0x77});
    // /dev/null stands for a file that opens but holds no bytes. The null entry needs its cast,
    // because a bare nullptr has its own type and the list must have one element type.
    for (const char* name : {missing.c_str(), static_cast<const char*>(MORVANE_TEST_OUTPUT_DIR),
                             static_cast<const char*>(nullptr), "/dev/null"}) {
        SCOPED_TRACE(name ? name : "(none)");
        MVImage* variable = sentinel;
        EXPECT_EQ(MV_LoadImage(name, &variable), MV_ERR_OTHER);
        EXPECT_EQ(variable, sentinel);
    }
    // Both arguments are bad here, and the missing variable takes precedence over the missing
    // file.
    EXPECT_EQ(MV_LoadImage(missing.c_str(), nullptr), MV_ERR_PARAMETERS);
}

}  // namespace
