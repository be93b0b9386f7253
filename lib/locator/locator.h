// locator.h: what the taught locator holds, for callers inside the library
// that measure it (the benchmarks); the exports are the locator's interface.
#pragma once

#include <cstdint>
#include <vector>

namespace mv {

// Size of each stored pattern and the search window of its last match.
struct PatternWindow {
    int32_t width, height;
    int32_t searchLeft, searchTop, searchRight, searchBottom;
};
std::vector<PatternWindow> locatorPatternWindows();

// The best placement of a pattern (rows of 0 and 255, 128 for no
// information) fully inside a three-levelled window: the first in scan order
// (rows, then columns) with the most defined bytes equal to the window's,
// found only when that count exceeds definedCount / 4. The count at
// (expectedX, expectedY), when that placement fits, prunes the scan without
// changing its result.
struct Placement {
    bool found;
    int32_t x, y;
    int64_t matches;
};
Placement bestPlacement(const uint8_t* pattern, int32_t width, int32_t height, int32_t definedCount,
                        const uint8_t* window, int32_t windowWidth, int32_t windowHeight, int32_t expectedX,
                        int32_t expectedY);

}  // namespace mv
