// search_support.h: scenes for the search tests: a smooth, non-repeating
// pattern placed at chosen positions on a quiet background.
#pragma once

#include "support/images.h"

#include <cmath>
#include <vector>

namespace mvtest {

// Grey value of the pattern at (u, v) of its 64 x 64 square: a chirp around an
// off-centre point, slow enough to survive decimation by 5.
inline int patternValue(int32_t u, int32_t v) {
    const double r = ((u - 25.0) * (u - 25.0) + 0.7 * (v - 35.0) * (v - 35.0)) / 400.0;
    return static_cast<int>(128 + 95 * std::cos(r) + 0.3 * u);
}

struct Placement {
    int32_t x, y;  // top-left corner of the pattern
};

// Background 100 with a faint ripple; the pattern's 64 x 64 squares on top.
// Colour scenes carry the pattern in `patternPlane` and a ramp elsewhere.
inline Image patternScene(int32_t width, int32_t height, int32_t planes, const std::vector<Placement>& at,
                          int32_t patternPlane = 0, int32_t size = 64) {
    return makeImage(width, height, planes, [&](int32_t x, int32_t y, int32_t p) {
        if (p != patternPlane) return (x + 2 * y) % 200;
        for (const Placement& o : at)
            if (x >= o.x && y >= o.y && x < o.x + size && y < o.y + size) return patternValue(x - o.x, y - o.y);
        return 100 + ((x * 7 + y * 13) % 9);
    });
}

}  // namespace mvtest
