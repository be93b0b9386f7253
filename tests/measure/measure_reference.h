// measure_reference.h: slow references for the measurement tests, written
// straight from the addressing rule, and the handles every export must refuse.
#pragma once

#include "morvane.h"
#include "pixel/pixel_layouts.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <vector>

namespace measuretest {

using Histogram = std::array<int32_t, 256>;

// Byte of pixel (x, y) of plane p.
inline int pixelOf(const MVImage* image, int64_t x, int64_t y, int32_t p = 0) {
    return image->data[y * image->yInc + x * image->xInc + ptrdiff_t{p} * image->planeInc];
}

// The stored Sobel byte of plane 0 at (x, y): (|Gx| + |Gy|) / 4, low 8 bits.
inline int sobelByte(const MVImage* image, int32_t x, int32_t y) {
    auto P = [&](int32_t dx, int32_t dy) { return pixelOf(image, x + dx, y + dy); };
    const int gx = (P(-1, -1) + 2 * P(-1, 0) + P(-1, 1)) - (P(1, -1) + 2 * P(1, 0) + P(1, 1));
    const int gy = (P(-1, -1) + 2 * P(0, -1) + P(1, -1)) - (P(-1, 1) + 2 * P(0, 1) + P(1, 1));
    return ((std::abs(gx) + std::abs(gy)) / 4) & 0xFF;
}

// Histogram of plane 0 over the pixels of the inclusive rectangle for which
// keep(x, y) holds.
inline Histogram referenceHistogram(const MVImage* image, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom,
                                    const std::function<bool(int32_t, int32_t)>& keep = nullptr) {
    Histogram h{};
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (!keep || keep(x, y)) ++h[static_cast<size_t>(pixelOf(image, x, y))];
    return h;
}

// The elliptical ring of a rectangle in a width x height image, from its
// formulas: rows 2 ... height - 2; on row y, r = y - top - RH div 2,
// hw = sqrt(RH*RH div 4 - r*r) / (RH / RW), cx = left + RW/2 + 0.5, candidates
// trunc(cx - hw) < x < trunc(cx + hw); with v = (RH - 2*thickness)^2 div 4 and
// r*r < v, hi = sqrt(v - r*r) / (RH / RW) and only x <= max(1, trunc(cx - hi))
// or x > min(width - 2, trunc(cx + hi)) are kept.
inline std::vector<bool> ringMask(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, int32_t thickness) {
    std::vector<bool> mask(static_cast<size_t>(width) * height, false);
    const int64_t rw = right - left + 1, rh = bottom - top + 1;
    const double cx = left + static_cast<double>(rw) / 2 + 0.5;
    const double ratio = static_cast<double>(rh) / static_cast<double>(rw);
    __extension__ typedef __int128 Wide;
    const Wide inner = rh - 2 * Wide{thickness};
    const Wide v = inner * inner / 4;
    for (int32_t y = top; y <= bottom; ++y) {
        if (y <= 1 || y >= height - 1) continue;
        const int64_t r = y - top - rh / 2;
        const double hw = std::sqrt(static_cast<double>(rh * rh / 4 - r * r)) / ratio;
        const auto a = static_cast<int64_t>(std::trunc(cx - hw)), b = static_cast<int64_t>(std::trunc(cx + hw));
        for (int64_t x = a + 1; x < b; ++x) {
            bool keep = true;
            if (r * r < v) {
                const double hi = std::sqrt(static_cast<double>(v - r * r)) / ratio;
                const int64_t xi0 = std::max<int64_t>(1, static_cast<int64_t>(std::trunc(cx - hi)));
                const int64_t xi1 = std::min<int64_t>(width - 2, static_cast<int64_t>(std::trunc(cx + hi)));
                keep = x <= xi0 || x > xi1;
            }
            if (keep) mask[static_cast<size_t>(y * width + x)] = true;
        }
    }
    return mask;
}

// Runs check(content, image) on a random image of the shape laid out in each
// of the pixel tests' layouts: `content` holds the pixels in the library's
// layout, `image` the same pixels in the layout under test.
template <class Check>
void onEveryLayout(int32_t width, int32_t height, int32_t planes, uint32_t& seed, Check&& check) {
    for (const pixeltest::Layout& layout : pixeltest::layouts()) {
        SCOPED_TRACE(layout.what);
        mvtest::Image content = mvtest::randomImage(width, height, planes, seed++);
        pixeltest::LaidOut image = pixeltest::layOut(layout, width, height, planes, content.get());
        check(content.get(), image.image);
    }
}

// A histogram array whose every bin holds a marker, to show it was not written.
inline Histogram untouchedHistogram() {
    Histogram h;
    h.fill(-7);
    return h;
}

// The handles that fail the image checks, with the code each must give: none,
// an address the library never made, and a registered image without pixels.
struct BadHandle {
    const char* what;
    MVImage* image;
    int32_t code;
};
struct BadHandles {
    mvtest::Image empty;
    MVImage stranger{};
    std::vector<BadHandle> list() {
        if (!empty.get()) MV_CreateEmptyImage(empty.out());
        return {{"none", nullptr, MV_ERR_PARAMETERS},
                {"unregistered", &stranger, MV_ERR_INTERNAL},
                {"without pixels", empty.get(), MV_ERR_PARAMETERS}};
    }
};

}  // namespace measuretest
