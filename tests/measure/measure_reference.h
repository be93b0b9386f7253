// measure_reference.h: slow references for the measurement tests, written
// straight from the addressing rule, and the handles every export must refuse.
#pragma once

#include "morvane.h"
#include "support/images.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace measuretest {

using Histogram = std::array<int32_t, 256>;

// Byte of pixel (x, y) of plane p.
inline int pixelOf(const MVImage* image, int64_t x, int64_t y, int32_t p = 0) {
    return image->data[y * image->yInc + x * image->xInc + ptrdiff_t{p} * image->planeInc];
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
