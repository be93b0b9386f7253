// picture_decoder.h: the picture loader: turns the bytes of a BMP, JPEG or PNG
// file into one decoded bitmap in the form the image loader reads.
#pragma once

#include "frame/byte_reader.h"
#include "morvane.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mv {

// A decoded bitmap: `height` rows of `bytesPerRow` bytes, the bottom line of
// the picture first. Pixels by bits per pixel: 8 single values, 16 a 5-5-5
// word (blue bits 0-4, green 5-9, red 10-14), 24 blue, green, red, 32 blue,
// green, red and an unused byte; 1 and 4 packed palette indices, high bits
// first.
struct DecodedBitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    int32_t bitsPerPixel = 0;
    // An empty image record given before decoding: an 8- or 24-bit bitmap is
    // then decoded straight into it, allocated in the library's layout, whose
    // lines hold the same bytes as the bitmap's rows taken top line first
    // (blue, green, red is the library's memory order of a colour pixel).
    // `inTarget` tells that this happened; other bitmaps get rows of their own.
    MVImage* target = nullptr;
    bool inTarget = false;
    struct Release {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Release> pixels;
    // The bottom row and the step from one row to the one above it.
    uint8_t* bottom = nullptr;
    ptrdiff_t rowStep = 0;

    uint8_t* row(int32_t fromBottom) const { return bottom + static_cast<ptrdiff_t>(fromBottom) * rowStep; }
};

// The largest bitmap a decoder may allocate. The default keeps both the
// bitmap and the colour image made from it inside the 32-bit buffer size;
// callers may set a smaller limit (the fuzz targets do).
struct PictureLimits {
    int64_t maxBytes = INT32_MAX;
};

// Padded row length of a bitmap (a multiple of 4 bytes), or -1 when the
// bitmap or the three-plane image made from it would exceed the limit.
int32_t bitmapRowBytes(int64_t width, int64_t height, int32_t bitsPerPixel,
                       const PictureLimits& limits);
// Allocates the bitmap's rows (content not cleared), in the target image when
// it has one and the depth allows; false over the limit.
bool allocateBitmap(DecodedBitmap& bitmap, int64_t width, int64_t height, int32_t bitsPerPixel,
                    const PictureLimits& limits);

// Each decoder returns false for bytes it cannot decode (malformed, truncated,
// unsupported or over the limit) and leaves `out` meaningless then.
bool decodeBmp(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits);
bool decodeJpeg(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits);
bool decodePng(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits);

// Tells the format by the leading bytes and decodes with its decoder.
bool decodePicture(const ByteReader& bytes, DecodedBitmap& out,
                   const PictureLimits& limits = PictureLimits{});

}  // namespace mv
