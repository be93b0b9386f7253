// code_window.h: the window search of printed codes (the band of print in a
// rectangle and its columns), shared by the window, box and point exports.
#pragma once

#include "frame/frame.h"

#include <cstdint>

namespace mv {

// The rectangle of `src` (inclusive, inside the image) as a record of its own
// over the source's bytes, with the first `planes` planes; it owns nothing and
// is never registered.
MVImage rectView(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 int32_t planes);

// A found window of print, inclusive image coordinates; `bright` for bright
// print on a dark ground.
struct CodeWindow {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool bright = false;
};

// Searches the normalised rectangle of plane 0 for the band of print and its
// columns by their grey-level spread; MV_ERR_OTHER when none is found.
int32_t findWindow(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   CodeWindow& window);

}  // namespace mv
