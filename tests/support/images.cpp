// images.cpp: the test image builders.
#include "support/images.h"

#include <algorithm>
#include <cstdlib>

namespace mvtest {
namespace {
// Each factor is widened before multiplying, and the signed result allows for negative steps.
ptrdiff_t offsetOf(const MVImage* image, int32_t x, int32_t y, int32_t p) {
    return ptrdiff_t{y} * image->yInc + ptrdiff_t{x} * image->xInc + ptrdiff_t{p} * image->planeInc;
}
}  // namespace

// The first row sets the width, so there must be at least one row and no later row may be shorter.
Image monoImage(std::initializer_list<std::initializer_list<int>> rows) {
    const auto height = static_cast<int32_t>(rows.size());
    const auto width = static_cast<int32_t>(rows.begin()->size());
    return makeImage(width, height, 1, [&](int32_t x, int32_t y, int32_t) {
        return (rows.begin() + y)->begin()[x];
    });
}

Image randomImage(int32_t width, int32_t height, int32_t planes, uint32_t seed) {
    // makeImage asks for values row by row, pixel by pixel and plane by plane, so a seed fixes the
    // picture for a given shape.
    std::mt19937 rng(seed);
    return makeImage(width, height, planes, [&](int32_t, int32_t, int32_t) { return rng() & 0xFF; });
}

Wrapped wrapLayout(int32_t width, int32_t height, int32_t planes, int32_t xInc, int32_t yInc,
                   int32_t planeInc, uint8_t guard) {
    Wrapped w;
    // Find the lowest and highest byte the layout addresses, then place the
    // origin so that the lowest lies at offset 0.
    ptrdiff_t low = 0, high = 0;
    // Each axis reaches furthest at its last index, and a negative step reaches downwards. Width 4
    // with xInc 1, height 3 with yInc -8 and one plane give reaches 3, -16 and 0: low is -16, high
    // is 3, the origin lands at 16 and the memory takes 20 bytes.
    for (ptrdiff_t reach : {ptrdiff_t{width - 1} * xInc, ptrdiff_t{height - 1} * yInc,
                            ptrdiff_t{planes - 1} * planeInc}) {
        low += std::min<ptrdiff_t>(reach, 0);
        high += std::max<ptrdiff_t>(reach, 0);
    }
    w.origin = static_cast<size_t>(-low);
    w.memory.assign(static_cast<size_t>(high - low + 1), guard);
    MV_WrapImage(w.image.out(), w.memory.data() + w.origin, static_cast<int32_t>(w.memory.size()),
                 width, height, planes, xInc, yInc, planeInc);
    // Moving a vector hands over its buffer, so pointers into the memory stay valid when the
    // result is moved.
    return w;
}

std::vector<uint8_t> plane(const MVImage* image, int32_t p) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) out.push_back(image->data[offsetOf(image, x, y, p)]);
    return out;
}

std::vector<uint8_t> allPlanes(const MVImage* image) {
    std::vector<uint8_t> out;
    for (int32_t p = 0; p < image->planes; ++p) {
        auto one = plane(image, p);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// The loops follow the shape of src, so dst must be at least as large. Each side uses its own
// steps, which lets the two layouts differ.
void copyPixels(const MVImage* src, MVImage* dst) {
    for (int32_t p = 0; p < src->planes; ++p)
        for (int32_t y = 0; y < src->height; ++y)
            for (int32_t x = 0; x < src->width; ++x)
                dst->data[offsetOf(dst, x, y, p)] = src->data[offsetOf(src, x, y, p)];
}

}  // namespace mvtest
