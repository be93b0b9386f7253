// barcode_fuzz.cpp: the barcode reader over images made from arbitrary bytes:
// two bytes of width (up to 4200, so that rows can pass 2000 runs), one of
// height (up to 64) whose quotient by 65 picks the layout (packed, mirrored
// columns, bottom-up lines, or plane 0 of interleaved colour), then the pixels
// row after row, repeated as needed.
#include "morvane.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int32_t width = (data[0] | data[1] << 8) % 4201;
    const int32_t height = data[2] % 65;
    const int32_t layout = width > 0 && height > 0 ? data[2] / 65 : 0;
    const uint8_t* pixels = data + 3;
    const size_t count = size - 3;
    // Exactly the pixels and no padding, so that a read past them shows.
    const int32_t planes = layout == 3 ? 3 : 1;
    const size_t bytes = static_cast<size_t>(width) * height * planes;
    std::vector<uint8_t> buffer(bytes + 1);
    for (size_t i = 0; i < bytes; ++i) buffer[i] = pixels[i % count];
    const int32_t line = width > 0 ? width * planes : 1;
    uint8_t* origin = buffer.data();
    int32_t xInc = planes, yInc = line;
    if (layout == 1) origin += width - 1, xInc = -1;
    if (layout == 2) origin += static_cast<size_t>(height - 1) * line, yInc = -line;
    MVImage* image = nullptr;
    if (MV_WrapImage(&image, origin, static_cast<int32_t>(bytes), width, height, planes, xInc, yInc, 1) != MV_OK)
        std::abort();
    int32_t found = 1, d1 = 0, d2 = 0, p1 = 0, p2 = 0, symbology = 0;
    char first[100], second[100];
    if (MV_ReadBarcode(image, &found, first, second, &d1, &d2, &p1, &p2, &symbology) != MV_OK)
        std::abort();
    if (!std::memchr(first, 0, sizeof first) || !std::memchr(second, 0, sizeof second)) std::abort();
    if (found != 0 && found != -1) std::abort();
    if (found == 0 && (first[0] || second[0] || d1 || d2 || p1 != -1 || p2 != -1 || symbology))
        std::abort();
    if (found == -1 && (!first[0] || d1 < 1 || d1 > 3 || p1 < 0 || p1 > width)) std::abort();
    MV_DeleteImage(&image);
    return 0;
}
