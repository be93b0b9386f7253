// picture_fuzz.cpp: the picture loader over arbitrary bytes: format detection,
// the BMP, JPEG and PNG decoders and the conversion into a library image.
#include "io/image_files.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A lower limit than the library's keeps every input's memory and time small.
    mv::PictureLimits limits;
    limits.maxBytes = int64_t{32} << 20;
    MVImage* image = reinterpret_cast<MVImage*>(uintptr_t{1});
    const int32_t rc = mv::loadPicture(data, size, &image, limits);
    if (rc == MV_ERR_OTHER) {
        if (image != reinterpret_cast<MVImage*>(uintptr_t{1})) std::abort();
        return 0;
    }
    if (rc == MV_ERR_DIMENSIONS) {
        if (image != nullptr) std::abort();
        return 0;
    }
    if (rc != MV_OK || !MV_IsMVImage(image) || image->width <= 0 || image->height <= 0 ||
        (image->planes != 1 && image->planes != 3))
        std::abort();
    // Read every pixel so that a buffer shorter than its description shows.
    uint32_t sum = 0;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x)
            sum += static_cast<uint32_t>(MV_GetImagePixel(image, x, y));
    volatile uint32_t sink = sum;
    (void)sink;
    MV_DeleteImage(&image);
    return 0;
}
