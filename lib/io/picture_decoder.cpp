// picture_decoder.cpp: bitmap sizing under the decoding limit and the choice of
// decoder by the file's content.
#include "picture_decoder.h"

#include "frame/frame.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace mv {

int32_t bitmapRowBytes(int64_t width, int64_t height, int32_t bitsPerPixel,
                       const PictureLimits& limits) {
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32) return -1;
    // Both factors are below 2^32 here only when they passed this test, so no
    // product below can overflow 64 bits.
    if (width > INT32_MAX || height > INT32_MAX) return -1;
    const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const int64_t colourRow = (width * 3 + 3) / 4 * 4;
    if (rowBytes * height > limits.maxBytes || colourRow * height > limits.maxBytes) return -1;
    return static_cast<int32_t>(rowBytes);
}

bool allocateBitmap(DecodedBitmap& bitmap, int64_t width, int64_t height, int32_t bitsPerPixel,
                    const PictureLimits& limits) {
    const int32_t rowBytes = bitmapRowBytes(width, height, bitsPerPixel, limits);
    if (rowBytes < 0) return false;
    bitmap.width = static_cast<int32_t>(width);
    bitmap.height = static_cast<int32_t>(height);
    bitmap.bytesPerRow = rowBytes;
    bitmap.bitsPerPixel = bitsPerPixel;
    // 8 and 24 bits per pixel: the rows are the target's lines, the bottom
    // row its last line. Both layouts pad a row to a multiple of 4 bytes, so
    // the lengths agree.
    int32_t lineBytes = 0, bufferSize = 0;
    if (bitmap.target != nullptr && (bitsPerPixel == 8 || bitsPerPixel == 24) &&
        libraryLayout(bitmap.width, bitmap.height, bitsPerPixel / 8, lineBytes, bufferSize) &&
        lineBytes == rowBytes) {
        if (allocateImage(bitmap.target, bitmap.width, bitmap.height, bitsPerPixel / 8) == MV_OK) {
            bitmap.bottom = bufferStart(bitmap.target) + static_cast<ptrdiff_t>(bitmap.height - 1) * lineBytes;
            bitmap.rowStep = -static_cast<ptrdiff_t>(lineBytes);
            bitmap.inTarget = true;
            return true;
        }
    }
    // Not cleared: decoders write every byte of every row. A bitmap of 256 KiB
    // or more is placed on whole huge pages where the system offers them: it
    // is written once and freed soon, and the faults of small pages cost as
    // much as a good part of the decoding.
    const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    void* memory = nullptr;
#ifdef MADV_HUGEPAGE
    constexpr size_t kHugePage = size_t{2} << 20;
    if (bytes >= kHugePage / 8) {
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        memory = std::aligned_alloc(kHugePage, rounded);
        if (memory != nullptr) madvise(memory, rounded, MADV_HUGEPAGE);
    }
#endif
    if (memory == nullptr) memory = std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr) throw std::bad_alloc();
    bitmap.pixels.reset(static_cast<uint8_t*>(memory));
    bitmap.bottom = bitmap.pixels.get();
    bitmap.rowStep = rowBytes;
    return true;
}

void DecodedBitmap::Release::operator()(uint8_t* p) const { std::free(p); }

bool decodePicture(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits) {
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t jpegSignature[3] = {0xFF, 0xD8, 0xFF};
    if (const uint8_t* head = bytes.span(0, 2); head && head[0] == 'B' && head[1] == 'M')
        return decodeBmp(bytes, out, limits);
    if (const uint8_t* head = bytes.span(0, 3); head && std::memcmp(head, jpegSignature, 3) == 0)
        return decodeJpeg(bytes, out, limits);
    if (const uint8_t* head = bytes.span(0, 8); head && std::memcmp(head, pngSignature, 8) == 0)
        return decodePng(bytes, out, limits);
    return false;
}

}  // namespace mv
