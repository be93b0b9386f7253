// text_render.cpp: FreeType rendering of test text.
#include "support/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace mvtest {
namespace {

// One face for the whole test run.
FT_Face face() {
    static FT_Face f = [] {
        FT_Library library = nullptr;
        FT_Face loaded = nullptr;
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, MORVANE_GLYPH_FONT, 0, &loaded) != 0)
            throw std::runtime_error("the test font " MORVANE_GLYPH_FONT " does not load");
        return loaded;
    }();
    return f;
}

struct Coverage {
    int32_t x, y;      // top-left in the baseline frame (y down)
    FT_Bitmap bitmap;  // copy of the rendered rows
    std::vector<uint8_t> rows;
};

}  // namespace

Grey renderText(const std::string& text, const TextStyle& style, std::vector<GlyphBox>* boxes) {
    FT_Face f = face();
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(style.pixelHeight));
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(style.slant * 0x10000)), 0, 0x10000};
    FT_Set_Transform(f, &shear, nullptr);
    std::vector<Coverage> glyphs;
    int64_t penX = 0;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (unsigned char c : text) {
        if (FT_Load_Char(f, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = f->glyph;
        Coverage cov;
        cov.x = static_cast<int32_t>(penX) + g->bitmap_left;
        cov.y = -g->bitmap_top;
        cov.bitmap = g->bitmap;
        cov.rows.resize(static_cast<size_t>(g->bitmap.rows) * g->bitmap.width);
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            std::copy_n(g->bitmap.buffer + static_cast<ptrdiff_t>(r) * g->bitmap.pitch, g->bitmap.width,
                        cov.rows.begin() + static_cast<ptrdiff_t>(r) * g->bitmap.width);
        if (g->bitmap.width > 0 && g->bitmap.rows > 0) {
            minX = std::min(minX, cov.x);
            minY = std::min(minY, cov.y);
            maxX = std::max(maxX, cov.x + static_cast<int32_t>(g->bitmap.width) - 1);
            maxY = std::max(maxY, cov.y + static_cast<int32_t>(g->bitmap.rows) - 1);
            glyphs.push_back(std::move(cov));
        }
        penX += (g->advance.x >> 6) + style.spacing;
    }
    if (glyphs.empty()) return blankGrey(2 * style.margin + 1, 2 * style.margin + 1, style.paper);
    const int32_t m = style.margin;
    Grey out = blankGrey(maxX - minX + 1 + 2 * m, maxY - minY + 1 + 2 * m, style.paper);
    if (boxes) boxes->clear();
    for (const Coverage& g : glyphs) {
        const int32_t ox = g.x - minX + m, oy = g.y - minY + m;
        GlyphBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (unsigned r = 0; r < g.bitmap.rows; ++r) {
            for (unsigned col = 0; col < g.bitmap.width; ++col) {
                const int cover = g.rows[r * g.bitmap.width + col];
                if (cover == 0) continue;
                const int32_t x = ox + static_cast<int32_t>(col), y = oy + static_cast<int32_t>(r);
                uint8_t& px = out.at(x, y);
                const int value = style.paper + (style.ink - style.paper) * cover / 255;
                // Overlapping glyphs keep the darker (or, for bright ink, brighter) coverage.
                px = static_cast<uint8_t>(style.ink < style.paper ? std::min<int>(px, value) : std::max<int>(px, value));
                if (cover >= 128) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        if (boxes && box.left <= box.right) boxes->push_back(box);
    }
    return out;
}

}  // namespace mvtest
