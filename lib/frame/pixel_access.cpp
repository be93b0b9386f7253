// pixel_access.cpp: single pixels, filled rectangles, image sizes, sub-images
// and the plane-order flip.
#include "frame.h"
#include "rows.h"

#include <cstring>

namespace mv {
namespace {

// Value-returning exports: -2 for none, -99 for an unregistered handle.
int32_t checkQuery(const MVImage* image) {
    if (image == nullptr) return -MV_ERR_PARAMETERS;
    // The registry compares addresses only, so a stale handle is refused here before any of its
    // fields are read.
    if (!IsRegisteredImage(image)) return -MV_ERR_INTERNAL;
    return MV_OK;
}

bool inside(const MVImage* image, int32_t x, int32_t y) {
    // The data test comes first because a record can carry a width and height without pixels.
    // Limits are half-open: width 4 accepts x from 0 to 3.
    return image->data != nullptr && x >= 0 && x < image->width && y >= 0 && y < image->height;
}

int32_t getPixel(const MVImage* image, int32_t x, int32_t y) {
    if (int32_t rc = checkQuery(image)) return rc;
    if (!inside(image, x, y)) return -MV_ERR_PARAMETERS;
    uint32_t value = 0;
    // Unsigned arithmetic lets the value wrap without undefined behaviour, so with more than four
    // planes only planes 0 to 3 remain in the result.
    for (int32_t p = image->planes - 1; p >= 0; --p) value = value * 256u + *pixelAt(image, x, y, p);
    return static_cast<int32_t>(value);
}

int32_t setPixel(MVImage* image, int32_t x, int32_t y, int32_t value) {
    if (image == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    if (!inside(image, x, y)) return MV_ERR_PARAMETERS;
    for (int32_t p = image->planes - 1; p >= 0; --p) {
        *pixelAt(image, x, y, p) = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;  // arithmetic shift: a negative value fills the leading planes with 255
    }
    return MV_OK;
}

int32_t setArea(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t value) {
    if (image == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = CheckImage(image)) return rc;
    if (NormaliseRoi(image, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    // Both corners belong to the area, hence the +1: left 2 and right 5 give four columns, and the
    // row loop below likewise includes bottom.
    const int32_t w = right - left + 1;
    // The low byte goes to the last plane: 0x010203 on three planes puts 3 in plane 2, 2 in plane
    // 1 and 1 in plane 0.
    for (int32_t p = image->planes - 1; p >= 0; --p) {
        const auto byte = static_cast<uint8_t>(value & 0xFF);
        const PlaneView v = planeView(image, p);
        for (int32_t y = top; y <= bottom; ++y) {
            uint8_t* d = v.at(left, y);
            // memset fits only when neighbouring columns are one byte apart; with interleaved
            // planes it would overwrite the other planes, so those are stepped through by xStep.
            if (v.xStep == 1) {
                std::memset(d, byte, static_cast<size_t>(w));
            } else {
                for (int32_t x = 0; x < w; ++x) d[static_cast<ptrdiff_t>(x) * v.xStep] = byte;
            }
        }
        value >>= 8;
    }
    return MV_OK;
}

int32_t createMapImage(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) {
    if (src == nullptr || dest == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    // A source without pixels has nothing to show, whatever its width says.
    if (src->data == nullptr || NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    // Emptying a destination that the source looks into (the source itself or
    // one of its parents) would free the buffer the new sub-image shows.
    if (*dest != nullptr && looksInto(src, *dest)) return MV_ERR_PARAMETERS;
    // This runs after the checks above, so a bad area leaves an existing destination untouched. A
    // null variable gets a new registered image, while an existing one is emptied along with its
    // own sub-images.
    if (int32_t rc = emptyOrCreate(dest)) return rc;
    // The record is filled with flags 0, so it never counts as owner and releasing it does not
    // free the source's buffer. It keeps the source's increments, since its rows still lie in the
    // source's layout.
    MVImage* sub = *dest;
    *sub = MVImage{pixelAt(src, left, top, 0), right - left + 1, bottom - top + 1, src->planes,
                   src->xInc, src->yInc, src->planeInc, 0, 0u, src};
    checkedMul(src->yInc, src->height, sub->bufferSize);
    // The link lets deallocateImage on src empty this sub-image too, before the shared buffer
    // goes. It is acted on only while sub->parent is src, which the record above has set.
    linkSubImage(src, sub);
    return MV_OK;
}

int32_t getPlaneImage(MVImage* src, MVImage** dest, int32_t plane) {
    if (src == nullptr || dest == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    if (*dest != nullptr && looksInto(src, *dest)) return MV_ERR_PARAMETERS;
    if (int32_t rc = emptyOrCreate(dest)) return rc;
    if (plane < 0 || plane >= src->planes) return MV_ERR_PARAMETERS;
    // A single-plane view keeps the source's xInc, so its pixels stay as far apart as in the
    // source and nothing is copied. A source without pixels gives a view without pixels.
    MVImage* sub = *dest;
    *sub = MVImage{src->data ? src->data + static_cast<ptrdiff_t>(plane) * src->planeInc : nullptr,
                   src->width,
                   src->height,
                   1,
                   src->xInc,
                   src->yInc,
                   src->planeInc,
                   src->bufferSize,
                   0u,
                   src};
    linkSubImage(src, sub);
    return MV_OK;
}

}  // namespace

// Reverses the plane order without moving a pixel: data moves to the last plane and planeInc
// changes sign, so plane p becomes the old plane planes - 1 - p.
int32_t flipBGR(MVImage* image) {
    if (image->planes <= 1) return MV_OK;
    if (image->planeInc == INT32_MIN) return MV_ERR_PARAMETERS;  // its sign cannot change
    // This must use the old planeInc, so it precedes the negation. With three planes and planeInc
    // -1, data moves back 2 bytes and planeInc becomes 1.
    image->data += static_cast<ptrdiff_t>(image->planes - 1) * image->planeInc;
    image->planeInc = -image->planeInc;
    // bufferStart relies on this flag to find the address to free, so it has to change together
    // with data and planeInc.
    image->flags ^= MV_FLAG_PLANES_REVERSED;
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_ImageWidth(MVImage* image) {
    return guarded([&] { return checkQuery(image) ? checkQuery(image) : image->width; }, -MV_ERR_INTERNAL);
}

MV_API int32_t MV_ImageHeight(MVImage* image) {
    return guarded([&] { return checkQuery(image) ? checkQuery(image) : image->height; }, -MV_ERR_INTERNAL);
}

MV_API int32_t MV_ImageDepth(MVImage* image) {
    // Depth is the number of one-byte planes, not bits: 3 for a three-plane image.
    return guarded([&] { return checkQuery(image) ? checkQuery(image) : image->planes; }, -MV_ERR_INTERNAL);
}

MV_API int32_t MV_GetImagePixel(MVImage* image, int32_t x, int32_t y) {
    return guarded([&] { return getPixel(image, x, y); }, -MV_ERR_INTERNAL);
}

MV_API int32_t MV_SetImagePixel(MVImage* image, int32_t x, int32_t y, int32_t value) {
    return guarded([&] { return setPixel(image, x, y, value); }, -MV_ERR_INTERNAL);
}

MV_API int32_t MV_SetImageArea(MVImage* image, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t value) {
    return guarded([&] { return setArea(image, left, top, right, bottom, value); }, -MV_ERR_INTERNAL);
}

MV_API int32_t MV_CreateMapImage(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom) {
    return guarded([&] { return createMapImage(src, dest, left, top, right, bottom); });
}

MV_API int32_t MV_GetPlaneImage(MVImage* src, MVImage** dest, int32_t plane) {
    return guarded([&] { return getPlaneImage(src, dest, plane); });
}

MV_API int32_t MV_FlipBGR(MVImage* image) {
    return guarded([&] {
        // flipBGR reads the record at once without checking it, so both handle checks belong here.
        if (image == nullptr) return MV_ERR_PARAMETERS;
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        // Only this record changes; sub-images made earlier hold their own data and planeInc and
        // keep their plane order.
        return flipBGR(image);
    });
}

}  // extern "C"
