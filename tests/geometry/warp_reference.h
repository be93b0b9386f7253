// warp_reference.h: slow per-pixel references of the fixed-point sampling
// rules, written straight from the formulas for the geometry tests.
#pragma once

#include "morvane.h"
#include "support/images.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace mvtest {

__extension__ typedef __int128 Wide;

// Byte of pixel (x, y) of plane p, by the addressing rule.
inline int pixelOf(const MVImage* image, int64_t x, int64_t y, int32_t p) {
    return image->data[y * image->yInc + x * image->xInc + ptrdiff_t{p} * image->planeInc];
}

// trunc(4096 * sin a) and trunc(4096 * cos a), a = angle * (1/180) * pi.
struct FixedTurn {
    int64_t s, c;
};
inline FixedTurn fixedTurn(double angle) {
    const double radians = angle * (1.0 / 180) * std::numbers::pi;
    return {static_cast<int64_t>(std::trunc(4096 * std::sin(radians))),
            static_cast<int64_t>(std::trunc(4096 * std::cos(radians)))};
}

// The bilinear value at fixed position (X, Y), in its nested form:
// ((P11*fx + P01*(8-fx))*fy + (P10*fx + P00*(8-fx))*(8-fy)) >> 6.
inline int bilinearRef(const MVImage* image, int32_t p, Wide X, Wide Y) {
    const auto x = static_cast<int64_t>(X >> 12), y = static_cast<int64_t>(Y >> 12);
    const auto fx = static_cast<int>((X >> 9) - 8 * Wide{x}), fy = static_cast<int>((Y >> 9) - 8 * Wide{y});
    const int p00 = pixelOf(image, x, y, p), p10 = pixelOf(image, x + 1, y, p);
    const int p01 = pixelOf(image, x, y + 1, p), p11 = pixelOf(image, x + 1, y + 1, p);
    return ((p11 * fx + p01 * (8 - fx)) * fy + (p10 * fx + p00 * (8 - fx)) * (8 - fy)) >> 6;
}

// An image of the given shape whose planes are filled by fn(x, y, p).
template <class Fn>
std::vector<uint8_t> planesOf(int32_t width, int32_t height, int32_t planes, Fn fn) {
    std::vector<uint8_t> out;
    for (int32_t p = 0; p < planes; ++p)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) out.push_back(static_cast<uint8_t>(fn(x, y, p)));
    return out;
}

// The layouts the geometry routines are run on: the library's own, a
// sub-image at an odd offset, interleaved pixels with gaps between pixels and
// lines (plane order reversed), and separate planes.
enum class Layout { Library, SubImage, Gapped, Planar };

inline const char* layoutName(Layout layout) {
    switch (layout) {
        case Layout::Library: return "library";
        case Layout::SubImage: return "sub-image";
        case Layout::Gapped: return "gapped";
        case Layout::Planar: return "planar";
    }
    return "?";
}

struct LayoutImage {
    Image parent;     // the parent of a sub-image
    Wrapped wrapped;  // memory of a gapped or planar image
    Image own;        // a library image
    MVImage* get() const {
        if (own.get()) return own.get();
        if (wrapped.image.get()) return wrapped.image.get();
        return nullptr;
    }
};

// An image of the layout with random pixels.
inline LayoutImage layoutImage(Layout layout, int32_t width, int32_t height, int32_t planes,
                               uint32_t seed) {
    LayoutImage out;
    switch (layout) {
        case Layout::Library: out.own = randomImage(width, height, planes, seed); break;
        case Layout::SubImage: {
            out.parent = randomImage(width + 7, height + 5, planes, seed);
            MV_CreateMapImage(out.parent.get(), out.own.out(), 3, 2, 3 + width - 1, 2 + height - 1);
            break;
        }
        case Layout::Gapped:
        case Layout::Planar: {
            const bool gapped = layout == Layout::Gapped;
            const int32_t xInc = gapped ? planes + 1 : 1;
            const int32_t yInc = gapped ? xInc * width + 5 : width;
            const int32_t planeInc = gapped ? (planes > 1 ? -1 : 1) : width * height;
            out.wrapped = wrapLayout(width, height, planes, xInc, yInc, planeInc);
            Image pixels = randomImage(width, height, planes, seed);
            copyPixels(pixels.get(), out.wrapped.image.get());
            break;
        }
    }
    return out;
}

// True when no byte of the wrapped memory outside the image's pixels changed.
inline bool guardsIntact(const Wrapped& w, uint8_t guard = 0xA5) {
    const MVImage* image = w.image.get();
    std::vector<bool> pixel(w.memory.size(), false);
    for (int32_t p = 0; p < image->planes; ++p)
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x)
                pixel[w.origin + static_cast<size_t>(ptrdiff_t{y} * image->yInc + ptrdiff_t{x} * image->xInc +
                                                     ptrdiff_t{p} * image->planeInc)] = true;
    for (size_t i = 0; i < w.memory.size(); ++i)
        if (!pixel[i] && w.memory[i] != guard) return false;
    return true;
}

}  // namespace mvtest
