// text_render.h: lines of text drawn with DejaVu Sans through FreeType at test
// time, with ink and paper levels and a slant; blur and noise come from
// degrade.h.
#pragma once

#include "support/degrade.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mvtest {

struct TextStyle {
    int32_t pixelHeight = 24;  // em size in pixels
    uint8_t ink = 30, paper = 220;
    double slant = 0.0;        // horizontal shift per row upwards (0.25: about 14 degrees)
    int32_t spacing = 0;       // extra pixels after every glyph
    int32_t margin = 10;       // paper around the text on every side
};

// The text on one line, on paper of style.paper, cropped to the ink plus the
// margin. Glyph boxes (inclusive, in the picture's coordinates) of the visible
// characters in text order go to `boxes` when given.
struct GlyphBox {
    int32_t left, top, right, bottom;
};
Grey renderText(const std::string& text, const TextStyle& style, std::vector<GlyphBox>* boxes = nullptr);

}  // namespace mvtest
