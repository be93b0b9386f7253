// visionsub.cpp: the stand-in SDK's images, checked against the set of live
// images so that an unknown or released handle never reaches freed memory.
#include "visionsub.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <vector>

// Serves image handles whose validity is decided by a process-wide set of live records. Creation
// and description both build their record through newImage, which registers it, and the queries
// look a handle up there before reading its fields. Each plane is a base address with two byte
// steps, so interleaved pixels and layouts described by a caller go through the same access call.
// The set and the one-shot creation failure are plain shared state without a lock, so calls from
// several threads must be serialised by the caller.
struct VSImage {
    int32_t planes = 0, width = 0, height = 0;
    uint8_t* owned = nullptr;  // the pixels, when the image allocated them
    std::vector<uint8_t*> bases;
    std::vector<intptr_t> xSteps, ySteps;
    std::vector<bool> failing;
};

namespace {

std::unordered_set<const VSImage*>& liveImages() {
    static std::unordered_set<const VSImage*> images;
    return images;
}

bool failNextCreate = false;

const VSImage* live(const VSImage* image) {
    // Only the pointer value is compared, so an unknown handle is rejected without being
    // dereferenced.
    return image != nullptr && liveImages().count(image) != 0 ? image : nullptr;
}

bool sizesValid(int32_t planes, int32_t width, int32_t height) {
    return planes >= 1 && planes <= 255 && width >= 1 && height >= 1;
}

VSImage* newImage(int32_t planes, int32_t width, int32_t height) {
    auto* image = new (std::nothrow) VSImage;
    if (image == nullptr) return nullptr;
    // The vectors and the set can throw when memory runs out. Registration comes last, so a record
    // deleted in the handler was never entered in the set.
    try {
        image->planes = planes;
        image->width = width;
        image->height = height;
        image->bases.assign(static_cast<size_t>(planes), nullptr);
        image->xSteps.assign(static_cast<size_t>(planes), 0);
        image->ySteps.assign(static_cast<size_t>(planes), 0);
        image->failing.assign(static_cast<size_t>(planes), false);
        liveImages().insert(image);
    } catch (...) {
        delete image;
        return nullptr;
    }
    return image;
}

}  // namespace

extern "C" {

VS_API int32_t VS_CreateImage(int32_t planes, int32_t width, int32_t height, int32_t reserved,
                              VSImage** image) {
    if (image == nullptr || reserved != 0 || !sizesValid(planes, width, height)) return 0;
    // The request is used up only by a call whose arguments passed the check above; a rejected
    // call leaves it pending.
    if (failNextCreate) {
        failNextCreate = false;
        return 0;
    }
    const uint64_t line = uint64_t(width) * uint64_t(planes);
    const uint64_t bytes = line * uint64_t(height);
    if (bytes > uint64_t(INTPTR_MAX) / 2) return 0;
    // Exactly the pixels' bytes, so that any read past them shows under a sanitizer.
    auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (pixels == nullptr) return 0;
    VSImage* made = newImage(planes, width, height);
    if (made == nullptr) {
        // The record that would own the pixels does not exist yet, so they must be freed here.
        std::free(pixels);
        return 0;
    }
    made->owned = pixels;
    for (int32_t p = 0; p < planes; ++p) {
        // With 3 planes and 640 pixels a line, line is 1920, so pixel (2, 1) of plane 1 lies at 1
        // + 2 * 3 + 1920 = 1927 bytes from pixels.
        made->bases[p] = pixels + p;
        made->xSteps[p] = planes;
        made->ySteps[p] = static_cast<intptr_t>(line);
    }
    *image = made;
    return 1;
}

VS_API int32_t VS_ImageHeight(VSImage* image) { return live(image) ? image->height : 0; }
VS_API int32_t VS_ImageWidth(VSImage* image) { return live(image) ? image->width : 0; }
VS_API int32_t VS_ImagePlanes(VSImage* image) { return live(image) ? image->planes : 0; }

VS_API int32_t VS_PlaneAccess(VSImage* image, int32_t plane, uint8_t** base, intptr_t* xStep,
                              intptr_t* yStep) {
    // The order matters: the handle must be known before its plane count is read, and the plane in
    // range before it indexes failing.
    if (!live(image) || plane < 0 || plane >= image->planes || image->failing[plane]) return 0;
    if (base == nullptr || xStep == nullptr || yStep == nullptr) return 0;
    *base = image->bases[plane];
    *xStep = image->xSteps[plane];
    *yStep = image->ySteps[plane];
    return 1;
}

VS_API void VS_ReleaseImage(VSImage** image) {
    if (image == nullptr) return;
    VSImage* held = *image;
    *image = nullptr;
    if (!live(held)) return;
    liveImages().erase(held);
    // For described memory owned is null and free does nothing, so the caller's pixels stay
    // untouched.
    std::free(held->owned);
    delete held;
}

VS_API int32_t VS_DescribeImage(int32_t planes, int32_t width, int32_t height,
                                uint8_t* const bases[], const intptr_t xSteps[],
                                const intptr_t ySteps[], VSImage** image) {
    if (image == nullptr || bases == nullptr || xSteps == nullptr || ySteps == nullptr ||
        !sizesValid(planes, width, height))
        return 0;
    VSImage* made = newImage(planes, width, height);
    if (made == nullptr) return 0;
    for (int32_t p = 0; p < planes; ++p) {
        // The addresses and steps are stored as given, without a check, so negative steps for
        // bottom-up lines are possible.
        made->bases[p] = bases[p];
        made->xSteps[p] = xSteps[p];
        made->ySteps[p] = ySteps[p];
    }
    *image = made;
    return 1;
}

VS_API void VS_FailAccess(VSImage* image, int32_t plane) {
    if (live(image) && plane >= 0 && plane < image->planes) image->failing[plane] = true;
}

VS_API void VS_FailNextCreate(void) { failNextCreate = true; }

VS_API int32_t VS_LiveImages(void) { return static_cast<int32_t>(liveImages().size()); }

}  // extern "C"
