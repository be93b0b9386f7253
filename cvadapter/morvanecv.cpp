// morvanecv.cpp: wrapping SDK images as Morvane images, copying Morvane images
// into SDK images and vision image objects, and four operations on SDK images.
// Only the library's exports are used; every wrapping made for a call is
// deleted on every path, so the library's registry never grows.
#include "morvanecv.h"

#include "split_kernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

template <class Fn>
int32_t guarded(Fn&& fn) noexcept {
    try {
        return fn();
    } catch (...) {
        return MV_ERR_INTERNAL;
    }
}

// Deletes the wrapping records it holds when it goes.
template <int N>
struct Wrappings {
    MVImage* images[N] = {};
    Wrappings() = default;
    Wrappings(const Wrappings&) = delete;
    Wrappings& operator=(const Wrappings&) = delete;
    ~Wrappings() {
        for (MVImage*& image : images) MV_DeleteImage(&image);
    }
};

bool fitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

struct PlaneAccess {
    uint8_t* base = nullptr;
    intptr_t xStep = 0, yStep = 0;
};

// The access query for every plane; false (MVCV_ERR_ACCESS) at the first refusal.
bool accessPlanes(VSImage* cv, int32_t planes, std::vector<PlaneAccess>& out) {
    out.assign(static_cast<size_t>(planes), PlaneAccess{});
    for (int32_t p = 0; p < planes; ++p) {
        PlaneAccess& a = out[static_cast<size_t>(p)];
        if (VS_PlaneAccess(cv, p, &a.base, &a.xStep, &a.yStep) == 0) return false;
    }
    return true;
}

// Bytes from the lowest address a record with these steps starts its buffer
// at (plane 0, or the last plane when planes run backwards) to its highest byte.
int64_t exactSpan(int64_t width, int64_t height, int64_t planes, int64_t xInc, int64_t yInc,
                  int64_t planeInc) {
    if (width < 1 || height < 1 || planes < 1) return 0;
    int64_t high = 0, low = 0;
    for (int64_t reach : {(width - 1) * xInc, (height - 1) * yInc, (planes - 1) * planeInc}) {
        (reach < 0 ? low : high) += reach;
    }
    // The record's buffer starts at pixel (0, 0) of its lowest plane; bytes of
    // lines or columns before it (negative steps) are not part of the span.
    const int64_t start = planeInc < 0 ? (planes - 1) * planeInc : 0;
    return high - start + 1;
}

// CVToMV's work: the new wrapping goes into *image only on MV_OK.
int32_t wrapVisionImage(VSImage* cv, MVImage** image) {
    if (image == nullptr) return MV_ERR_PARAMETERS;
    const int32_t planes = VS_ImagePlanes(cv);
    if (planes != 1 && planes != 3) return MV_ERR_PARAMETERS;
    const int32_t height = VS_ImageHeight(cv);
    const int32_t width = VS_ImageWidth(cv);
    std::vector<PlaneAccess> access;
    if (!accessPlanes(cv, planes, access)) return MVCV_ERR_ACCESS;

    int64_t step = 1;
    if (planes == 3) {
        const auto address = [&](int p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(access[p].base)); };
        step = address(1) - address(0);
        if (address(2) - address(1) != step) return MV_ERR_PARAMETERS;
        // A zero spacing would be read as neighbouring bytes by the record.
        if (step == 0) return MV_ERR_PARAMETERS;
    }
    // One record holds one x step and one y step for all planes.
    for (const PlaneAccess& a : access)
        if (a.xStep != access[0].xStep || a.yStep != access[0].yStep) return MV_ERR_PARAMETERS;
    const int64_t xInc = access[0].xStep, yInc = access[0].yStep;
    if (!fitsInt32(xInc) || !fitsInt32(yInc) || !fitsInt32(step)) return MV_ERR_PARAMETERS;
    const int64_t span = exactSpan(width, height, planes, xInc, yInc, step);
    if (span > std::numeric_limits<int32_t>::max()) return MV_ERR_DIMENSIONS;

    MVImage* made = nullptr;
    const int32_t rc = MV_WrapImage(&made, access[0].base, static_cast<int32_t>(span), width,
                                    height, planes, static_cast<int32_t>(xInc),
                                    static_cast<int32_t>(yInc), static_cast<int32_t>(step));
    if (rc != MV_OK) {
        // The record may have been registered before the refusal.
        MV_DeleteImage(&made);
        return rc;
    }
    *image = made;
    return MV_OK;
}

// Lowest and highest address of the bytes plane `p` of an SDK image covers.
struct AddressRange {
    uintptr_t low, high;
};
AddressRange rangeOf(const uint8_t* base, int64_t width, int64_t height, int64_t xStep,
                     int64_t yStep) {
    const auto origin = static_cast<int64_t>(reinterpret_cast<uintptr_t>(base));
    int64_t low = origin, high = origin;
    for (int64_t reach : {(width - 1) * xStep, (height - 1) * yStep}) (reach < 0 ? low : high) += reach;
    return {static_cast<uintptr_t>(low), static_cast<uintptr_t>(high)};
}

bool overlaps(AddressRange a, AddressRange b) { return a.low <= b.high && b.low <= a.high; }

AddressRange imageRange(const MVImage* image) {
    AddressRange r = rangeOf(image->data, image->width, image->height, image->xInc, image->yInc);
    if (image->planes > 1) {
        const AddressRange last =
            rangeOf(image->data + static_cast<intptr_t>(image->planes - 1) * image->planeInc,
                    image->width, image->height, image->xInc, image->yInc);
        r = {std::min(r.low, last.low), std::max(r.high, last.high)};
    }
    return r;
}

int32_t copyToVisionImage(MVImage* image, VSImage** cv, bool mirrorX, bool mirrorY,
                          bool transpose) {
    if (cv == nullptr || MV_IsAllocated(image) != -1) return MV_ERR_PARAMETERS;
    const int32_t planes = image->planes;
    if (*cv == nullptr) {
        VSImage* made = nullptr;
        VS_CreateImage(planes, transpose ? image->height : image->width,
                       transpose ? image->width : image->height, 0, &made);
        if (made == nullptr) return MV_ERR_INTERNAL;
        *cv = made;
    }
    const int32_t n = VS_ImagePlanes(*cv), h = VS_ImageHeight(*cv), w = VS_ImageWidth(*cv);
    const bool sizesMatch = transpose ? (image->height == w && image->width == h)
                                      : (image->width == w && image->height == h);
    if (!sizesMatch || image->planes != n) return MV_ERR_PARAMETERS;
    // Every plane is queried before a byte is written.
    std::vector<PlaneAccess> access;
    if (!accessPlanes(*cv, planes, access)) return MVCV_ERR_ACCESS;

    // A source that shares bytes with the SDK image is read from a copy.
    MVImage* source = image;
    Wrappings<1> copy;
    const AddressRange src = imageRange(image);
    for (const PlaneAccess& a : access)
        if (overlaps(src, rangeOf(a.base, w, h, a.xStep, a.yStep))) {
            if (int32_t rc = MV_CreateCopyImage(image, &copy.images[0])) return rc;
            source = copy.images[0];
            break;
        }

    // An SDK image that one record describes takes the library's copy kernels:
    // the mirrors act in the source's axes, so under transposition mirrorY
    // picks the destination column and mirrorX the line.
    Wrappings<1> target;
    if (wrapVisionImage(*cv, &target.images[0]) == MV_OK) {
        const int32_t flipH = transpose ? mirrorY : mirrorX;
        const int32_t flipV = transpose ? !mirrorX : mirrorY;
        return MV_CopyColourImage(source, &target.images[0], flipH, flipV, transpose);
    }
    for (int32_t p = 0; p < planes; ++p) {
        const PlaneAccess& a = access[static_cast<size_t>(p)];
        intptr_t dx = transpose ? a.yStep : a.xStep;
        intptr_t dy = transpose ? a.xStep : a.yStep;
        uint8_t* base = a.base;
        if (mirrorX) {
            base += static_cast<intptr_t>(source->width - 1) * dx;
            dx = -dx;
        }
        if (mirrorY) {
            base += static_cast<intptr_t>(source->height - 1) * dy;
            dy = -dy;
        }
        const uint8_t* plane = source->data + static_cast<intptr_t>(p) * source->planeInc;
        for (int32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = plane + static_cast<intptr_t>(y) * source->yInc;
            uint8_t* out = base + static_cast<intptr_t>(y) * dy;
            if (dx == 1 && source->xInc == 1) {
                std::memcpy(out, in, static_cast<size_t>(source->width));
                continue;
            }
            for (int32_t x = 0; x < source->width; ++x)
                out[static_cast<intptr_t>(x) * dx] = in[static_cast<intptr_t>(x) * source->xInc];
        }
    }
    return MV_OK;
}

// Calls finish (0, 0, 0) when it goes, so that begin always has its finish.
struct Bracket {
    MVVisionImage* target;
    ~Bracket() { target->ops->finish(target, 0, 0, 0); }
};

int32_t copyToObject(MVImage* image, MVVisionImage* target) {
    if (MV_IsMVImage(image) != 1 || target == nullptr) return MV_ERR_PARAMETERS;
    if (image->data == nullptr || image->planes < 1 || image->planes > 255) return MV_ERR_PARAMETERS;
    const MVVisionImageOps* ops = target->ops;
    if (ops == nullptr || ops->getPlane == nullptr || ops->finish == nullptr || ops->begin == nullptr)
        return MV_ERR_PARAMETERS;
    ops->begin(target);
    const Bracket bracket{target};
    std::vector<MVVisionPlane*> planes(static_cast<size_t>(image->planes));
    for (int32_t p = 0; p < image->planes; ++p) {
        MVVisionPlane* plane = ops->getPlane(target, static_cast<uint8_t>(p + 1));
        if (plane == nullptr || int32_t{plane->width} != image->width ||
            int32_t{plane->height} != image->height || plane->lines == nullptr)
            return MV_ERR_PARAMETERS;
        for (int32_t y = 0; y < image->height; ++y)
            if (plane->lines[y] == nullptr) return MV_ERR_PARAMETERS;
        planes[static_cast<size_t>(p)] = plane;
    }
    // Interleaved colour lines are split into the three planes in one pass.
    if (image->planes == 3 && image->xInc == 3 && (image->planeInc == 1 || image->planeInc == -1)) {
        const intptr_t step = image->planeInc;
        const mvcv::SplitLine split = mvcv::splitLine();
        for (int32_t y = 0; y < image->height; ++y) {
            // Pixel bytes in memory order; the plane order only picks the outputs.
            const uint8_t* in = image->data + static_cast<intptr_t>(y) * image->yInc + (step < 0 ? -2 : 0);
            uint8_t* out[3] = {planes[0]->lines[y], planes[1]->lines[y], planes[2]->lines[y]};
            if (step < 0) std::swap(out[0], out[2]);
            split(in, out[0], out[1], out[2], image->width);
        }
        return MV_OK;
    }
    for (int32_t p = 0; p < image->planes; ++p) {
        const uint8_t* src = image->data + static_cast<intptr_t>(p) * image->planeInc;
        for (int32_t y = 0; y < image->height; ++y) {
            const uint8_t* in = src + static_cast<intptr_t>(y) * image->yInc;
            uint8_t* out = planes[static_cast<size_t>(p)]->lines[y];
            if (image->xInc == 1) {
                std::memcpy(out, in, static_cast<size_t>(image->width));
                continue;
            }
            for (int32_t x = 0; x < image->width; ++x) out[x] = in[static_cast<intptr_t>(x) * image->xInc];
        }
    }
    return MV_OK;
}

// Wraps each SDK argument in turn; the first refusal is returned at once.
template <int N>
int32_t wrapArguments(Wrappings<N>& w, const VSImage* const (&cvs)[N]) {
    for (int i = 0; i < N; ++i)
        if (int32_t rc = wrapVisionImage(const_cast<VSImage*>(cvs[i]), &w.images[i])) return rc;
    return MV_OK;
}

}  // namespace

extern "C" {

MVCV_API int32_t CVToMV(VSImage* cv, MVImage** image) {
    return guarded([&] { return wrapVisionImage(cv, image); });
}

MVCV_API int32_t MVToCVImage(MVImage* image, VSImage** cv, int32_t mirrorX, int32_t mirrorY,
                             int32_t transpose) {
    return guarded([&] {
        return copyToVisionImage(image, cv, (mirrorX & 0xFF) != 0, (mirrorY & 0xFF) != 0,
                                 (transpose & 0xFF) != 0);
    });
}

MVCV_API int32_t AddImageCV(VSImage* a, VSImage* b, VSImage* dest) {
    return guarded([&] {
        Wrappings<3> w;
        if (int32_t rc = wrapArguments(w, {a, b, dest})) return rc;
        return MV_AddImage(w.images[0], w.images[1], &w.images[2]);
    });
}

MVCV_API int32_t SelectColourCV(VSImage* src, VSImage* dest, int32_t red, int32_t green,
                                int32_t blue, int32_t toleranceTenths,
                                int32_t brightnessTolerance) {
    return guarded([&] {
        Wrappings<2> w;
        if (int32_t rc = wrapArguments(w, {src, dest})) return rc;
        const MVImage* s = w.images[0];
        const MVImage* d = w.images[1];
        if (s->planes != 3 || d->planes != 1 || s->width != d->width || s->height != d->height)
            return MV_ERR_DIMENSIONS;
        return MV_SelectColour(w.images[0], &w.images[1], red, green, blue, toleranceTenths * 0.1,
                               brightnessTolerance);
    });
}

MVCV_API int32_t SobelAngleCV(VSImage* src, VSImage* dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t threshold) {
    return guarded([&] {
        Wrappings<2> w;
        if (int32_t rc = wrapArguments(w, {src, dest})) return rc;
        return MV_SobelAngle(w.images[0], &w.images[1], left, top, right, bottom, threshold);
    });
}

MVCV_API int32_t SobelEmbossCV(VSImage* src, VSImage* dest, int32_t left, int32_t top,
                               int32_t right, int32_t bottom) {
    return guarded([&] {
        Wrappings<2> w;
        if (int32_t rc = wrapArguments(w, {src, dest})) return rc;
        return MV_SobelEmboss(w.images[0], &w.images[1], left, top, right, bottom);
    });
}

MVCV_API int32_t MVToVisionImage(MVImage* image, MVVisionImage* target) {
    return guarded([&] { return copyToObject(image, target); });
}

}  // extern "C"
