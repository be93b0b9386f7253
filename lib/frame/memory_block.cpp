// memory_block.cpp: an image as one flat block (40-byte header of 32-bit
// little-endian slots, then the pixel buffer) and back.
#include "byte_reader.h"
#include "frame.h"
#include "pixel/conversions.h"
#include "rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mv {
namespace {

constexpr size_t kHeaderSize = 40;

struct BlockHeader {
    int32_t width, height, planes, xInc, yInc, planeInc, bufferSize;
    uint32_t flags;
};

BlockHeader readHeader(const void* block) {
    const ByteReader in(static_cast<const uint8_t*>(block), kHeaderSize);
    BlockHeader h{};
    in.i32le(4, h.width);
    in.i32le(8, h.height);
    in.i32le(12, h.planes);
    in.i32le(16, h.xInc);
    in.i32le(20, h.yInc);
    in.i32le(24, h.planeInc);
    in.i32le(28, h.bufferSize);
    in.u32le(32, h.flags);
    return h;
}

// Offset of plane 0 of pixel (0, 0) from the start of the block's pixel bytes.
int64_t dataOffset(const BlockHeader& h) {
    return (h.flags & MV_FLAG_PLANES_REVERSED) ? int64_t{h.planes - 1} * -int64_t{h.planeInc} : 0;
}

// A header from outside is trusted only as far as every byte it addresses lies
// within its own N pixel bytes, with steps that give each pixel byte a place
// of its own: zero steps are refused as a wrap refuses them, and a header that
// names more pixel bytes than N (lines folded onto each other) would only make
// work out of nothing.
bool headerFits(const BlockHeader& h) {
    if (h.bufferSize < 0 || h.width < 0 || h.height < 0) return false;
    if (h.width == 0 || h.height == 0) return true;
    if (h.xInc == 0 || h.yInc == 0) return false;
    const int64_t pixels = int64_t{h.width} * h.height;  // below 2^62: no overflow
    if (pixels > h.bufferSize || pixels * h.planes > h.bufferSize) return false;
    const ByteReach reach = layoutReach(h.width, h.height, h.planes, h.xInc, h.yInc, h.planeInc);
    return dataOffset(h) + reach.low >= 0 && dataOffset(h) + reach.high < h.bufferSize;
}

// Steps 1 to 3 shared by the from-memory exports: the variable ends up holding
// an empty registered image, or none with MV_ERR_PARAMETERS for a bad header.
int32_t takeHeader(MVImage** variable, const void* block, BlockHeader& h) {
    if (int32_t rc = emptyOrCreate(variable)) return rc;
    h = readHeader(block);
    if (h.planes <= 0 || h.planes > 4 || !headerFits(h)) {
        unregisterImage(*variable);
        delete *variable;
        *variable = nullptr;
        return MV_ERR_PARAMETERS;
    }
    return MV_OK;
}

MVImage recordFor(const BlockHeader& h, uint8_t* pixels, uint32_t ownership) {
    return MVImage{pixels + dataOffset(h), h.width,    h.height,
                   h.planes,               h.xInc,     h.yInc,
                   h.planeInc,             h.bufferSize, (h.flags & MV_FLAG_PLANES_REVERSED) | ownership,
                   nullptr};
}

// A sub-image's record says its data is its buffer start (flags 0) even when
// its planes lie below data (a negative plane step); its block is laid out
// from the lowest byte of pixel (0, 0) instead, with the header's bit 1
// telling a reader so, as for the library's own images.
uint32_t blockFlags(const MVImage* image) {
    if (image->parent == nullptr) return image->flags;
    const uint32_t reversed = image->planes > 1 && image->planeInc < 0 ? MV_FLAG_PLANES_REVERSED : 0u;
    return (image->flags & ~MV_FLAG_PLANES_REVERSED) | reversed;
}

int32_t imageToMemory(const MVImage* image, void* block) {
    auto* out = static_cast<uint8_t*>(block);
    const auto address = [](const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); };
    const uint32_t flags = blockFlags(image);
    const uint32_t slots[10] = {address(image->data),
                                static_cast<uint32_t>(image->width),
                                static_cast<uint32_t>(image->height),
                                static_cast<uint32_t>(image->planes),
                                static_cast<uint32_t>(image->xInc),
                                static_cast<uint32_t>(image->yInc),
                                static_cast<uint32_t>(image->planeInc),
                                static_cast<uint32_t>(image->bufferSize),
                                flags,
                                address(image->parent)};
    for (int i = 0; i < 10; ++i) putU32le(out + 4 * i, slots[i]);
    if (image->data == nullptr || image->bufferSize <= 0) return MV_OK;
    uint8_t* pixels = out + kHeaderSize;
    if (image->parent == nullptr) {
        std::memcpy(pixels, bufferStart(image), static_cast<size_t>(image->bufferSize));
        return MV_OK;
    }
    // A sub-image's bufferSize counts its parent's buffer while its pixels lie
    // inside it: write only the bytes its pixels occupy, at their offsets from
    // the start a reader will take, and zeros elsewhere.
    const uint8_t* start = (flags & MV_FLAG_PLANES_REVERSED)
                               ? image->data + static_cast<ptrdiff_t>(image->planes - 1) * image->planeInc
                               : image->data;
    std::memset(pixels, 0, static_cast<size_t>(image->bufferSize));
    if (image->width <= 0 || image->height <= 0) return MV_OK;  // no pixel, however many lines
    for (int32_t p = 0; p < image->planes; ++p) {
        const PlaneView v = planeView(image, p);
        for (int32_t y = 0; y < v.height; ++y)
            for (int32_t x = 0; x < v.width; ++x) {
                const ptrdiff_t offset = v.at(x, y) - start;
                if (offset >= 0 && offset < image->bufferSize) pixels[offset] = *v.at(x, y);
            }
    }
    return MV_OK;
}

int32_t duplicateFromMemory(MVImage** variable, const void* block) {
    BlockHeader h{};
    if (int32_t rc = takeHeader(variable, block, h)) return rc;
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(h.bufferSize) + 1));
    if (buffer == nullptr) throw std::bad_alloc();
    std::memcpy(buffer, static_cast<const uint8_t*>(block) + kHeaderSize, static_cast<size_t>(h.bufferSize));
    **variable = recordFor(h, buffer, MV_FLAG_OWNED);
    return MV_OK;
}

int32_t wrapFromMemory(MVImage** variable, void* block) {
    BlockHeader h{};
    if (int32_t rc = takeHeader(variable, block, h)) return rc;
    **variable = recordFor(h, static_cast<uint8_t*>(block) + kHeaderSize, 0);
    return MV_OK;
}

int32_t copyFromMemory(MVImage** dest, const void* block) {
    const BlockHeader h = readHeader(block);
    if (h.planes <= 0 || h.planes > 4 || !headerFits(h)) return MV_ERR_PARAMETERS;
    if (*dest == nullptr) *dest = createEmptyImage();
    if (!IsRegisteredImage(*dest)) return MV_ERR_INTERNAL;
    // The block is only read: the wrapped record is a working image that never
    // reaches the caller.
    MVImage wrapped = recordFor(h, const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) + kHeaderSize, 0);
    return copyColourImage(&wrapped, *dest, false, false, false);
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_ImageSizeInMemory(MVImage* image, int32_t* size) {
    return guarded([&] {
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        if (size == nullptr) return MV_ERR_PARAMETERS;
        if (image->bufferSize > INT32_MAX - static_cast<int32_t>(kHeaderSize)) return MV_ERR_DIMENSIONS;
        // A negative buffer size (a sub-image of a bottom-up image) gives a
        // block of the header alone, which the size must still hold.
        *size = std::max(image->bufferSize, 0) + static_cast<int32_t>(kHeaderSize);
        return MV_OK;
    });
}

MV_API int32_t MV_ImageToMemory(MVImage* image, void* block) {
    return guarded([&] {
        if (image == nullptr) return MV_OK;
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        if (block == nullptr) return MV_OK;
        return imageToMemory(image, block);
    });
}

MV_API int32_t MV_DuplicateImageFromMemory(MVImage** image, const void* block) {
    return guarded([&] {
        if (image == nullptr || block == nullptr) return MV_ERR_PARAMETERS;
        return duplicateFromMemory(image, block);
    });
}

MV_API int32_t MV_WrapImageFromMemory(MVImage** image, void* block) {
    return guarded([&] {
        if (image == nullptr || block == nullptr) return MV_ERR_PARAMETERS;
        return wrapFromMemory(image, block);
    });
}

MV_API int32_t MV_CopyImageFromMemory(MVImage** dest, const void* block) {
    return guarded([&] {
        if (dest == nullptr || block == nullptr) return MV_ERR_PARAMETERS;
        return copyFromMemory(dest, block);
    });
}

}  // extern "C"
