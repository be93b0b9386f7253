// pixel_layouts.h: the memory layouts that the pixel tests run every operation
// on (library layout, sub-images, wrapped memory with unusual steps) and the
// check that a wrapped destination was not written outside its pixels.
#pragma once

#include "support/images.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pixeltest {

enum class Kind { Library, SubImage, Wrapped };

struct Layout {
    const char* what;
    Kind kind;
    // Steps of a wrapped layout from the width and planes; ignored otherwise.
    int32_t (*xInc)(int32_t width, int32_t planes);
    int32_t (*yInc)(int32_t width, int32_t planes);
    int32_t (*planeInc)(int32_t width, int32_t height, int32_t planes);
};

inline const std::vector<Layout>& layouts() {
    static const std::vector<Layout> list = {
        {"library layout", Kind::Library, nullptr, nullptr, nullptr},
        {"sub-image at an odd offset", Kind::SubImage, nullptr, nullptr, nullptr},
        {"interleaved, planes forward, padded lines", Kind::Wrapped,
         [](int32_t, int32_t p) { return p; }, [](int32_t w, int32_t p) { return w * p + 7; },
         [](int32_t, int32_t, int32_t) { return 1; }},
        {"gaps between pixels, planes backward", Kind::Wrapped,
         [](int32_t, int32_t p) { return p + 2; }, [](int32_t w, int32_t p) { return w * (p + 2) + 3; },
         [](int32_t, int32_t, int32_t) { return -1; }},
        {"separate planes, last plane first in memory", Kind::Wrapped,
         [](int32_t, int32_t) { return 1; }, [](int32_t w, int32_t) { return w + 5; },
         [](int32_t w, int32_t h, int32_t) { return -(w + 5) * h - 2; }},
        {"bottom-up lines", Kind::Wrapped, [](int32_t, int32_t p) { return p; },
         [](int32_t w, int32_t p) { return -(w * p + 1); }, [](int32_t, int32_t, int32_t) { return -1; }},
        {"mirrored columns", Kind::Wrapped, [](int32_t, int32_t p) { return -p; },
         [](int32_t w, int32_t p) { return w * p; }, [](int32_t, int32_t, int32_t) { return 1; }},
    };
    return list;
}

// An image in a chosen layout with the pixels of `content`, and whatever keeps
// its memory alive.
struct LaidOut {
    mvtest::Image parent;
    mvtest::Wrapped wrapped;
    mvtest::Image own;
    MVImage* image = nullptr;
    uint8_t guard = 0xA5;
};

// The layout's image of the given shape; its pixels copy `content` when given.
inline LaidOut layOut(const Layout& layout, int32_t width, int32_t height, int32_t planes,
                      const MVImage* content = nullptr, uint8_t guard = 0xA5) {
    LaidOut out;
    out.guard = guard;
    switch (layout.kind) {
        case Kind::Library:
            MV_CreateImage(out.own.out(), width, height, planes);
            out.image = out.own.get();
            break;
        case Kind::SubImage:
            out.parent = mvtest::randomImage(width + 4, height + 3, planes, 99);
            MV_CreateMapImage(out.parent.get(), out.own.out(), 3, 1, width + 2, height);
            out.image = out.own.get();
            break;
        case Kind::Wrapped:
            out.wrapped = mvtest::wrapLayout(width, height, planes, layout.xInc(width, planes),
                                             layout.yInc(width, planes),
                                             layout.planeInc(width, height, planes), guard);
            out.image = out.wrapped.image.get();
            break;
    }
    if (content != nullptr) mvtest::copyPixels(content, out.image);
    return out;
}

// Every byte of wrapped memory that is not a pixel still holds the guard.
inline void expectGuardKept(const LaidOut& laidOut) {
    if (laidOut.wrapped.memory.empty()) return;
    const MVImage* image = laidOut.image;
    std::set<ptrdiff_t> pixels;
    for (int32_t p = 0; p < image->planes; ++p)
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x)
                pixels.insert(static_cast<ptrdiff_t>(laidOut.wrapped.origin) + ptrdiff_t{y} * image->yInc +
                              ptrdiff_t{x} * image->xInc + ptrdiff_t{p} * image->planeInc);
    for (size_t i = 0; i < laidOut.wrapped.memory.size(); ++i)
        if (!pixels.count(static_cast<ptrdiff_t>(i))) {
            ASSERT_EQ(laidOut.wrapped.memory[i], laidOut.guard) << "byte " << i << " outside the pixels";
        }
}

// The odd widths that exercise short lines, kernel tails and unpadded rows.
inline const std::vector<int32_t>& oddWidths() {
    static const std::vector<int32_t> widths = {1, 3, 641};
    return widths;
}

}  // namespace pixeltest
