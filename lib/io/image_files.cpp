// image_files.cpp: loading picture files into new images and saving images as
// BMP files.
#include "io/image_files.h"

#include "frame/rows.h"
#include "pixel/conversions.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace mv {
namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool readWholeFile(const char* name, std::vector<uint8_t>& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name, "rb"));
    if (!file) return false;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return false;
    bytes.resize(static_cast<size_t>(info.st_size));
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

namespace {

// 16-bit pixels: each 5-bit field shifted left by 3 and stored through the
// write packing of a pixel value (blue*8 << 16 | green*8 << 8 | red*8), so that
// plane 0 holds blue, as in the bitmaps described in place.
void expandFiveFiveFive(const DecodedBitmap& bitmap, MVImage* dst) {
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* s = bitmap.row(bitmap.height - 1 - y);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t px = static_cast<uint32_t>(s[2 * x] | s[2 * x + 1] << 8);
            *pixelAt(dst, x, y, 0) = static_cast<uint8_t>((px & 0x1F) << 3);
            *pixelAt(dst, x, y, 1) = static_cast<uint8_t>(((px >> 5) & 0x1F) << 3);
            *pixelAt(dst, x, y, 2) = static_cast<uint8_t>(((px >> 10) & 0x1F) << 3);
        }
    }
}

// Step 3 of the loader: the bitmap as an intermediate image whose line 0 is
// the top of the picture and whose plane 0 is the blue byte; in place for 8,
// 24 and 32 bits, converted for 16 bits.
int32_t describeBitmap(const DecodedBitmap& bitmap, WorkingImage& intermediate) {
    if (bitmap.bitsPerPixel == 16) {
        if (int32_t rc = intermediate.allocate(bitmap.width, bitmap.height, 3)) return rc;
        expandFiveFiveFive(bitmap, intermediate.get());
        return MV_OK;
    }
    const int32_t planes = bitmap.bitsPerPixel == 32 ? 3 : bitmap.bitsPerPixel / 8;
    const int32_t xInc = bitmap.bitsPerPixel == 32 ? 4 : planes;
    const int32_t yInc = -bitmap.bytesPerRow;
    // The tests of a wrap: fewer than 8 bits per pixel give no planes and no
    // pixel step.
    if (bitmap.width < 0 || bitmap.height < 0 || planes <= 0 || xInc == 0 || yInc == 0)
        return MV_ERR_DIMENSIONS;
    int32_t bufferSize = 0;
    if (!checkedMul(bitmap.bytesPerRow, bitmap.height, bufferSize)) return MV_ERR_DIMENSIONS;
    *intermediate.get() = MVImage{bitmap.row(bitmap.height - 1), bitmap.width, bitmap.height,
                                  planes, xInc, yInc, 1, bufferSize, 0, nullptr};
    return MV_OK;
}

// A new image record that is freed unless it is handed over, registered.
class PendingImage {
public:
    PendingImage() : record_(new MVImage{}) {}
    PendingImage(const PendingImage&) = delete;
    PendingImage& operator=(const PendingImage&) = delete;
    ~PendingImage() {
        if (record_) deallocateImage(record_.get());
    }
    MVImage* get() { return record_.get(); }
    MVImage* release() {
        registerImage(record_.get());
        return record_.release();
    }

private:
    std::unique_ptr<MVImage> record_;
};

int32_t loadImage(const char* name, MVImage** variable) {
    std::vector<uint8_t> bytes;
    if (name == nullptr || !readWholeFile(name, bytes)) return MV_ERR_OTHER;
    return loadPicture(bytes.data(), bytes.size(), variable);
}

int32_t saveImage(MVImage* image, const char* name) {
    if (image == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    // A pixel of more than 8191 bytes has no bit count that the file's 16-bit
    // field can hold.
    if (image->width <= 0 || image->height <= 0 || image->data == nullptr || image->planes <= 0 ||
        image->planes > 8191)
        return MV_ERR_PARAMETERS;
    WorkingImage copy;
    if (int32_t rc = copyColourImage(image, copy.get(), false, true, false)) return rc;
    flipBGR(copy.get());
    // The row padding is written as zeros rather than whatever the new buffer held.
    const size_t used = static_cast<size_t>(copy->width) * static_cast<size_t>(copy->planes);
    for (int32_t y = 0; y < copy->height; ++y)
        std::memset(copy->data + static_cast<ptrdiff_t>(y) * copy->yInc + used, 0,
                    static_cast<size_t>(copy->yInc) - used);
    if (name == nullptr) return MV_ERR_OTHER;
    return writeBitmapFile(copy.get(), name);
}

}  // namespace

int32_t loadPicture(const uint8_t* bytes, size_t size, MVImage** variable,
                    const PictureLimits& limits) {
    // 8- and 24-bit pictures are decoded straight into the new image: the
    // wrap, the plane swap and the plain copy of the other depths would give
    // exactly those bytes (only the row padding, which has no set value, may
    // differ), and neither the wrap nor the copy can fail for them.
    PendingImage image;
    DecodedBitmap bitmap;
    bitmap.target = image.get();
    if (!decodePicture(ByteReader(bytes, size), bitmap, limits)) return MV_ERR_OTHER;
    if (bitmap.inTarget) {
        *variable = image.release();
        return MV_OK;
    }
    WorkingImage intermediate;
    int32_t rc = describeBitmap(bitmap, intermediate);
    MVImage* result = nullptr;
    if (rc == MV_OK) {
        flipBGR(intermediate.get());
        rc = copyColourImage(intermediate.get(), image.get(), false, false, false);
        if (rc == MV_OK) result = image.release();
    }
    *variable = result;
    return rc;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_LoadImage(const char* fileName, MVImage** image) {
    return guarded([&] {
        if (image == nullptr) return MV_ERR_PARAMETERS;
        return loadImage(fileName, image);
    });
}

MV_API int32_t MV_SaveImage(MVImage* image, const char* fileName) {
    return guarded([&] { return saveImage(image, fileName); });
}

}  // extern "C"
