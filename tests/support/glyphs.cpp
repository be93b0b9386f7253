// glyphs.cpp: FreeType rendering of text lines into library images.
#include "support/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace mvtest {

// Draws glyph by glyph from left to right. If a character fails to load, the result is false but
// the glyphs before it stay in the image.
bool drawText(MVImage* image, const std::string& text, int32_t x, int32_t baseline, int32_t pixelSize,
              int ground, int ink) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, MORVANE_GLYPH_FONT, 0, &face) == 0 &&
              FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
    int32_t pen = x;
    for (size_t i = 0; ok && i < text.size(); ++i) {
        // Each byte is taken as one character code, so multi-byte UTF-8 is not decoded. The cast
        // keeps bytes above 127 from turning negative.
        if (FT_Load_Char(face, static_cast<unsigned char>(text[i]), FT_LOAD_RENDER) != 0) {
            ok = false;
            break;
        }
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        for (int32_t r = 0; r < static_cast<int32_t>(b.rows); ++r)
            for (int32_t c = 0; c < static_cast<int32_t>(b.width); ++c) {
                // bitmap_top counts upwards from the baseline to the glyph's top row while image
                // rows count downwards, hence the subtraction.
                const int32_t px = pen + g->bitmap_left + c, py = baseline - g->bitmap_top + r;
                if (px < 0 || py < 0 || px >= image->width || py >= image->height) continue;
                // Coverage 0 gives the ground and 255 the ink. With ground 230 and ink 20,
                // coverage 128 gives 230 - 105 = 125.
                const int coverage = b.buffer[r * b.pitch + c];
                image->data[py * image->yInc + px] =
                    static_cast<uint8_t>(ground + (ink - ground) * coverage / 255);
            }
        // The advance is in 64ths of a pixel; the shift drops the fraction, so glyphs start on
        // whole pixels.
        pen += static_cast<int32_t>(g->advance.x >> 6);
    }
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

Image renderText(const std::string& text, int32_t width, int32_t height, int32_t x, int32_t baseline,
                 int32_t pixelSize, int ground, int ink) {
    Image image = makeImage(width, height, 1, [&](int32_t, int32_t, int32_t) { return ground; });
    if (!drawText(image.get(), text, x, baseline, pixelSize, ground, ink)) return Image();
    return image;
}

}  // namespace mvtest
