// display_fuzz.cpp: drawing with hostile geometry. The input picks a small
// image layout in exactly sized memory, a raster with exactly sized lines, a
// source rectangle and a destination of any 32-bit values; every draw that
// succeeds must equal a pixel-by-pixel reference of the sampling rule, and no
// draw may touch a byte outside the image or the raster.
#include "morvane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the input front to back; past its end every value is 0.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t{byte()} << (8 * k);
        return static_cast<int32_t>(v);
    }
};

struct Layout {
    int32_t width, height, planes, xInc, yInc, planeInc;
};

Layout pickLayout(Input& in) {
    Layout l{};
    l.width = in.byte() % 40 + 1;
    l.height = in.byte() % 12 + 1;
    l.planes = in.byte() % 2 == 0 ? 1 : 3;
    const uint8_t mode = in.byte(), lines = in.byte();
    const int32_t pad = (lines >> 1) % 4;
    switch (mode % 5) {
        case 0:  // interleaved, last plane first in memory
            l.xInc = l.planes, l.planeInc = -1, l.yInc = l.width * l.planes + pad;
            break;
        case 1:  // interleaved, first plane first
            l.xInc = l.planes, l.planeInc = 1, l.yInc = l.width * l.planes + pad;
            break;
        case 2:  // separate planes, in either order
            l.xInc = 1, l.yInc = l.width + pad, l.planeInc = (mode & 8 ? -1 : 1) * l.yInc * l.height;
            break;
        case 3:  // a byte between pixels
            l.xInc = l.planes + 1, l.planeInc = 1, l.yInc = l.width * (l.planes + 1) + pad;
            break;
        default:  // mirrored columns
            l.xInc = -l.planes, l.planeInc = 1, l.yInc = l.width * l.planes + pad;
            break;
    }
    if (lines & 1) l.yInc = -l.yInc;
    return l;
}

// Offset of pixel (0, 0) of plane 0 in memory that holds just the layout's bytes.
ptrdiff_t originOf(const Layout& l, size_t& bytes) {
    ptrdiff_t low = 0, high = 0;
    for (ptrdiff_t reach : {ptrdiff_t{l.width - 1} * l.xInc, ptrdiff_t{l.height - 1} * l.yInc,
                            ptrdiff_t{l.planes - 1} * l.planeInc}) {
        low += std::min<ptrdiff_t>(reach, 0);
        high += std::max<ptrdiff_t>(reach, 0);
    }
    bytes = static_cast<size_t>(high - low + 1);
    return -low;
}

const uint8_t& pixel(const MVImage* image, int64_t x, int64_t y, int32_t p) {
    return image->data[y * image->yInc + x * image->xInc + int64_t{p} * image->planeInc];
}

std::vector<uint8_t> reference(const MVImage* image, const MVRaster& r, const std::vector<uint8_t>& before,
                               int64_t left, int64_t top, int64_t sw, int64_t sh, int64_t x, int64_t y, int64_t w,
                               int64_t h) {
    std::vector<uint8_t> out = before;
    for (int64_t py = 0; py < r.height; ++py)
        for (int64_t px = 0; px < r.width; ++px) {
            const int64_t i = px - x, j = py - y;
            if (i < 0 || i >= w || j < 0 || j >= h) continue;
            const int64_t column = left + i * sw / w, line = top + j * sh / h;
            uint8_t rgb[3];
            for (int k = 0; k < 3; ++k) rgb[k] = pixel(image, column, line, image->planes == 1 ? 0 : k);
            uint8_t* d = out.data() + py * r.stride + px * 4;
            const bool bgr = r.order == MV_RASTER_BGRX;
            d[0] = rgb[bgr ? 2 : 0], d[1] = rgb[1], d[2] = rgb[bgr ? 0 : 2], d[3] = 255;
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const Layout l = pickLayout(in);
    size_t imageBytes = 0;
    const ptrdiff_t origin = originOf(l, imageBytes);
    std::vector<uint8_t> memory(imageBytes);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 37 + 11);
    MVImage* image = nullptr;
    MV_WrapImage(&image, memory.data() + origin, static_cast<int32_t>(memory.size()), l.width, l.height, l.planes,
                 l.xInc, l.yInc, l.planeInc);

    const int32_t rw = in.byte() % 48, rh = in.byte() % 48, gap = in.byte() % 8;
    const int32_t order = in.byte() % 3 == 2 ? MV_RASTER_RGBX : MV_RASTER_BGRX;
    const int32_t stride = 4 * rw + gap;
    std::vector<uint8_t> pixels(rh > 0 ? static_cast<size_t>(rh - 1) * stride + 4 * static_cast<size_t>(rw) : 0, 0x3C);
    MVRaster raster{pixels.data(), rw, rh, stride, order};

    const bool area = in.byte() & 1;
    // Rectangle bounds mostly inside the image, sometimes one outside.
    const int32_t left = in.byte() % (l.width + 1), right = in.byte() % (l.width + 1);
    const int32_t top = in.byte() % (l.height + 1), bottom = in.byte() % (l.height + 1);
    const int32_t x = in.word(), y = in.word(), w = in.word(), h = in.word();

    const std::vector<uint8_t> before = pixels;
    int32_t rc;
    std::vector<uint8_t> expected;
    if (area) {
        rc = MV_ImageAreaTohDC(image, &raster, left, top, right, bottom, x, y, w, h);
        if (rc == MV_OK)
            expected = reference(image, raster, before, left, top, right - left + 1, bottom - top + 1, x, y, w, h);
    } else {
        rc = MV_ImageTohDC(image, &raster, x, y, w, h);
        if (rc == MV_OK) expected = reference(image, raster, before, 0, 0, l.width, l.height, x, y, w, h);
    }
    if (rc == MV_OK ? pixels != expected : pixels != before) std::abort();

    MVPicture* picture = nullptr;
    if (MV_ImageToPicture(image, &picture) == MV_OK) {
        MVRaster own{};
        MV_GetPictureRaster(picture, &own);
        const std::vector<uint8_t> got(own.pixels, own.pixels + static_cast<size_t>(own.stride) * own.height);
        const std::vector<uint8_t> blank(got.size(), 0);
        if (got != reference(image, own, blank, 0, 0, l.width, l.height, 0, 0, l.width, l.height)) std::abort();
        MV_ReleasePicture(&picture);
    }
    MV_DeleteImage(&image);
    return 0;
}
