// png_reader.cpp: the PNG decoder: grey to 8 bits, colour to 24, colour with
// alpha to 32 (alpha unused), palettes expanded, 16-bit samples reduced.
#include "picture_decoder.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace mv {
namespace {

// The decoder's state, a plain aggregate: the functions that libpng may leave
// by longjmp hold nothing that needs destroying; its owner destroys libpng's
// structures outside them.
struct PngSession {
    png_structp png;
    png_infop info;
    const ByteReader* bytes;
    size_t position;
    png_uint_32 width, height;
    int channels;
    size_t rowBytes;
    int paletteSize;
    png_color palette[256];
};

[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

void readPngBytes(png_structp png, png_bytep out, size_t count) {
    auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
    const uint8_t* from = s->bytes->span(s->position, count);
    if (from == nullptr) png_error(png, "truncated");
    std::memcpy(out, from, count);
    s->position += count;
}

bool readPngHeader(PngSession* s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_set_read_fn(s->png, s, readPngBytes);
    png_read_info(s->png, s->info);
    const int depth = png_get_bit_depth(s->png, s->info);
    const int type = png_get_color_type(s->png, s->info);
    if (depth == 16) png_set_scale_16(s->png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        // Indices one per byte; the palette is applied afterwards so that an
        // index beyond it can be refused.
        if (depth < 8) png_set_packing(s->png);
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(s->png, s->info, &palette, &count) == 0 || count <= 0 || count > 256)
            return false;
        std::memcpy(s->palette, palette, static_cast<size_t>(count) * sizeof(png_color));
        s->paletteSize = count;
    } else if (type == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(s->png);
    }
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_strip_alpha(s->png);
    if (type & PNG_COLOR_MASK_COLOR) png_set_bgr(s->png);
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    s->width = png_get_image_width(s->png, s->info);
    s->height = png_get_image_height(s->png, s->info);
    s->channels = png_get_channels(s->png, s->info);
    s->rowBytes = png_get_rowbytes(s->png, s->info);
    return true;
}

bool readPngRows(PngSession* s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_read_image(s->png, rows);
    png_read_end(s->png, nullptr);
    return true;
}

struct SessionDeleter {
    void operator()(PngSession* s) const {
        png_destroy_read_struct(&s->png, &s->info, nullptr);
        delete s;
    }
};

bool greyPalette(const PngSession& s) {
    for (int i = 0; i < s.paletteSize; ++i)
        if (s.palette[i].red != s.palette[i].green || s.palette[i].green != s.palette[i].blue)
            return false;
    return true;
}

// Replaces the indices at the start of a row by their palette values, from
// the right end so that the wider output never overwrites an unread index.
bool applyPalette(const PngSession& s, uint8_t* row, uint32_t width, bool grey) {
    for (uint32_t x = width; x-- > 0;) {
        const uint8_t index = row[x];
        if (index >= s.paletteSize) return false;
        const png_color& c = s.palette[index];
        if (grey) {
            row[x] = c.red;
        } else {
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
    }
    return true;
}

}  // namespace

bool decodePng(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits) {
    std::unique_ptr<PngSession, SessionDeleter> session(new PngSession{});
    PngSession& s = *session;
    s.bytes = &bytes;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (s.png == nullptr) return false;
    s.info = png_create_info_struct(s.png);
    if (s.info == nullptr) return false;
    if (!readPngHeader(&s)) return false;
    const bool palette = s.paletteSize > 0;
    if ((palette && s.channels != 1) || (s.channels != 1 && s.channels != 3 && s.channels != 4) ||
        s.rowBytes != static_cast<size_t>(s.width) * static_cast<size_t>(s.channels))
        return false;
    const bool grey = palette && greyPalette(s);
    const int32_t bits = palette ? (grey ? 8 : 24) : s.channels * 8;
    if (!allocateBitmap(out, s.width, s.height, bits, limits)) return false;
    std::vector<png_bytep> rows(s.height);
    for (png_uint_32 y = 0; y < s.height; ++y) rows[y] = out.row(static_cast<int32_t>(s.height - 1 - y));
    if (!readPngRows(&s, rows.data())) return false;
    const size_t used = static_cast<size_t>(s.width) * static_cast<size_t>(bits / 8);
    for (int32_t y = 0; y < out.height; ++y) {
        uint8_t* row = out.row(y);
        if (palette && !applyPalette(s, row, s.width, grey)) return false;
        std::memset(row + used, 0, static_cast<size_t>(out.bytesPerRow) - used);
    }
    return true;
}

}  // namespace mv
