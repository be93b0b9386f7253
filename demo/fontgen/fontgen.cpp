// fontgen.cpp: renders the demo's character font at build time: one grey
// picture per character 0-9 and A-Z (dark ink on white, cropped to the ink
// plus a margin, named after its character) and a picture of a text line.
// Usage: morvane_fontgen FONT.ttf FONT_FOLDER TEXT_LINE.bmp
#include "morvane.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPixels = 32;  // glyph size in pixels
constexpr int kMargin = 3;   // white around the ink

// A white mono image with the glyphs' ink drawn at their pen positions.
struct Canvas {
    int width, height;
    std::vector<uint8_t> grey;
    Canvas(int w, int h) : width(w), height(h), grey(static_cast<size_t>(w) * h, 255) {}
    void ink(const FT_Bitmap& b, int left, int top) {
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x) {
                const int cx = left + static_cast<int>(x), cy = top + static_cast<int>(y);
                if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
                uint8_t& p = grey[static_cast<size_t>(cy) * width + cx];
                p = static_cast<uint8_t>(std::min<int>(p, 255 - b.buffer[y * b.pitch + x]));
            }
    }
    bool save(const std::string& path) const {
        MVImage* image = nullptr;
        if (MV_CreateImage(&image, width, height, 1) != MV_OK) return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image->data[y * image->yInc + x * image->xInc] = grey[static_cast<size_t>(y) * width + x];
        const bool ok = MV_SaveImage(image, path.c_str()) == MV_OK;
        MV_DeleteImage(&image);
        return ok;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FONT.ttf FONT_FOLDER TEXT_LINE.bmp\n", argv[0]);
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixels) != 0) {
        std::fprintf(stderr, "%s: cannot open font %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char c : characters) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) return 1;
        const FT_Bitmap& b = face->glyph->bitmap;
        Canvas canvas(static_cast<int>(b.width) + 2 * kMargin, static_cast<int>(b.rows) + 2 * kMargin);
        canvas.ink(b, kMargin, kMargin);
        if (!canvas.save(std::string(argv[2]) + "/" + c + ".bmp")) return 1;
    }
    // The text line: characters of the font on one base line, a space apart.
    const std::string line = "MORVANE 2026 OK";
    const int ascent = kPixels;
    int width = 2 * (kMargin + 4);
    for (char c : line) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) != 0) return 1;
        width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    Canvas canvas(width, ascent + kPixels / 2 + 2 * kMargin + 8);
    int pen = kMargin + 4;
    for (char c : line) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) return 1;
        const FT_GlyphSlot g = face->glyph;
        canvas.ink(g->bitmap, pen + g->bitmap_left, kMargin + 4 + ascent - g->bitmap_top);
        pen += static_cast<int>(g->advance.x >> 6);
    }
    if (!canvas.save(argv[3])) return 1;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
