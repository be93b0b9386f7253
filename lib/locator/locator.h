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

}  // namespace mv
