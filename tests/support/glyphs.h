// glyphs.h: text rendered at test time with FreeType from the DejaVu font, as
// dark glyphs on a light ground, for the character-reading tests.
#pragma once

#include "support/images.h"

#include <string>

namespace mvtest {

// A mono image of `width` x `height` filled with `ground`, with `text` drawn
// in `ink` from the pen position (x, baseline) at `pixelSize` pixels per em.
// Returns an empty image when the font cannot be loaded.
Image renderText(const std::string& text, int32_t width, int32_t height, int32_t x, int32_t baseline,
                 int32_t pixelSize, int ground = 230, int ink = 20);

// Draws more text into an existing mono image (same rules).
bool drawText(MVImage* image, const std::string& text, int32_t x, int32_t baseline, int32_t pixelSize,
              int ground = 230, int ink = 20);

}  // namespace mvtest
