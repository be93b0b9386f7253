// symbols.cpp: module rows from libzint and the numeric band code, and their
// drawing.
#include "support/symbols.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace mvtest {

Modules zintModules(Symbol symbol, const std::string& data) {
    // The deleter frees the symbol on the early return as well.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbol == Symbol::Code39 ? BARCODE_CODE39 : BARCODE_CODE128;
    s->input_mode = DATA_MODE;
    // Codes below ZINT_ERROR are warnings, and the symbol is still used after one.
    if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size())) >= ZINT_ERROR)
        return {};
    // In the packed row, module 10 is bit 2 of byte 1: 10 >> 3 is 1 and 10 & 7 is 2.
    Modules modules(static_cast<size_t>(s->width));
    // Row 0 holds the modules, eight to a byte, lowest bit first.
    for (int x = 0; x < s->width; ++x) modules[static_cast<size_t>(x)] = (s->encoded_data[0][x >> 3] >> (x & 7)) & 1;
    return modules;
}

// Renders the whole symbol with its text, then cuts off the rows that hold bars. An encoder error
// gives an empty picture.
Grey renderedText(const std::string& text, float scale) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = BARCODE_CODE128;
    s->show_hrt = 1;
    s->scale = scale;
    if (ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<int>(text.size()), 0) >= ZINT_ERROR)
        return {};
    const int32_t w = s->bitmap_width, h = s->bitmap_height;
    auto grey = [&](int32_t x, int32_t y) {
        // The bitmap has three bytes a pixel; their mean is the grey value.
        const unsigned char* p = s->bitmap + 3 * (static_cast<size_t>(y) * w + x);
        return static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    };
    // The bars fill every row down to where the text begins: rows equal to
    // the first.
    int32_t y0 = 0;
    // Stops at the first row that differs from row 0. If none does, y0 reaches h and the picture
    // has height 0.
    while (y0 < h) {
        bool same = true;
        for (int32_t x = 0; x < w && same; ++x) same = grey(x, y0) == grey(x, 0);
        if (!same) break;
        ++y0;
    }
    Grey g = blankGrey(w, h - y0, 255);
    for (int32_t y = y0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) g.at(x, y - y0) = grey(x, y);
    return g;
}

Modules modulesFromWidths(const std::vector<int>& widths) {
    Modules modules;
    // Even positions are bars and odd ones spaces: widths 3, 1, 1 give modules 1 1 1 0 1.
    for (size_t i = 0; i < widths.size(); ++i)
        modules.insert(modules.end(), static_cast<size_t>(widths[i]), i % 2 == 0 ? 1 : 0);
    return modules;
}

Modules numericModules(const std::string& digits) {
    std::vector<int> widths;
    auto group = [&](int value) {
        // Highest bit first, wide for a set bit: 10 is binary 1010 and gives widths 3, 1, 3, 1,
        // while digit 5 gives 1, 3, 1, 3.
        for (int bit = 3; bit >= 0; --bit) widths.push_back((value >> bit) & 1 ? 3 : 1);
    };
    group(10);
    // Each character must be a decimal digit, since its value is taken as the distance from '0'.
    for (char c : digits) group(c - '0');
    group(11);
    // Every group adds four elements, so this one falls on an even position and becomes a bar.
    widths.push_back(1);
    return modulesFromWidths(widths);
}

std::string numericCheck(const std::string& data) {
    int sum = 0;
    // For "31415" the sum is 3 + 2 + 12 + 4 + 25 = 46, so the check digits are "46".
    for (size_t i = 0; i < data.size(); ++i) sum = (sum + static_cast<int>(i + 1) * (data[i] - '0')) % 100;
    // Always two characters: a sum of 7 gives "07".
    return {static_cast<char>('0' + sum / 10), static_cast<char>('0' + sum % 10)};
}

// For each pixel, finds the share covered by bars and mixes dark and light by it. The canvas is
// sized for the unturned symbol, so at an angle the ends of a long symbol can fall outside.
Grey drawSymbol(const Modules& modules, const Drawing& d) {
    const double m = d.moduleWidth;
    const double symbolWidth = (static_cast<double>(modules.size()) + 2.0 * d.quietModules) * m;
    const int32_t width = static_cast<int32_t>(std::ceil(symbolWidth)) + 2 * d.margin;
    const int32_t height = d.barHeight + 2 * d.margin;
    Grey g = blankGrey(width, height, d.light);
    // With margin 4, 10 quiet modules and 1.5 pixels a module, the first bar starts at 4 + 15 =
    // 19.
    const double left = d.margin + d.quietModules * m;  // first module's left edge
    // Bar coverage of [u0, u1) in symbol coordinates (pixels from the left edge).
    auto coverage = [&](double u0, double u1) {
        double dark = 0;
        // Clipping to the module row makes a >= b for a span wholly in the quiet zone, so the loop
        // is skipped and the coverage is 0.
        const double a = std::max(u0, left), b = std::min(u1, left + static_cast<double>(modules.size()) * m);
        // Walks from module edge to module edge. With left 19 and 1.5 pixels a module, the pixel
        // [20, 21) is half in module 0 and half in module 1; if only module 0 is a bar, the result
        // is 0.5.
        for (double u = a; u < b;) {
            const auto k = static_cast<size_t>(std::floor((u - left) / m));
            const double end = std::min(b, left + (static_cast<double>(k) + 1) * m);
            if (k < modules.size() && modules[k]) dark += end - u;
            // Rounding can put the module's end at or before u; stepping to the next double then
            // keeps the loop moving forward.
            u = end > u ? end : std::nextafter(u, b);
        }
        return dark / (u1 - u0);
    };
    auto shade = [&](double c) {
        return static_cast<uint8_t>(std::lround(d.light - c * (d.light - d.dark)));
    };
    const double turn = d.angle * M_PI / 180.0;
    const double cx = width / 2.0, cy = height / 2.0;
    // Multiples of 180 degrees need no resampling, so these pixels take their exact coverage along
    // the row.
    const bool level = std::fmod(std::abs(d.angle), 180.0) == 0.0;
    const bool mirrored = level && std::fmod(std::abs(d.angle), 360.0) == 180.0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            double c = 0;
            if (level) {
                // Half a turn reverses both axes, so column 0 reads the last column and row 0 the
                // last row.
                const int32_t sx = mirrored ? width - 1 - x : x;
                const int32_t sy = mirrored ? height - 1 - y : y;
                if (sy >= d.margin && sy < d.margin + d.barHeight) c = coverage(sx, sx + 1.0);
            } else {
                // 4 x 4 samples per pixel, each turned back into the symbol.
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, measured from
                        // the centre of the canvas.
                        const double px = x + (i + 0.5) / 4 - cx, py = y + (j + 0.5) / 4 - cy;
                        // Maps from the drawn picture back to the symbol, so each output pixel
                        // gets a value and the turn leaves no holes.
                        const double u = cx + px * std::cos(turn) - py * std::sin(turn);
                        const double v = cy + px * std::sin(turn) + py * std::cos(turn);
                        // A sample covers a quarter pixel along the row, but across it only counts
                        // as inside or outside the bars.
                        if (v >= d.margin && v < d.margin + d.barHeight) c += coverage(u - 0.125, u + 0.125);
                    }
                c /= 16;
            }
            g.at(x, y) = shade(c);
        }
    }
    return g;
}

const std::vector<double>& tableModuleWidths() {
    static const std::vector<double> widths = {1, 1.5, 2, 2.5, 3, 4, 6};
    return widths;
}

// Makes perWidth images for each pair of source and module width: with 4 sources and 7 widths,
// perWidth 2 gives 56. All choices come from one generator, so adding, removing or reordering a
// draw changes the images that follow.
std::vector<TableImage> generatedTable(int perWidth, uint32_t seed) {
    struct Source {
        const char* name;
        Modules modules;
        std::string data;
    };
    // The numeric symbol is drawn with its check digits, 3141546, but its expected data is 31415
    // without them.
    const Source sources[] = {
        {"Code 39", zintModules(Symbol::Code39, "CODE-39"), "CODE-39"},
        {"Code 128", zintModules(Symbol::Code128, "Morvane-128"), "Morvane-128"},
        {"Code 128 C", zintModules(Symbol::Code128, "0123456789"), "0123456789"},
        {"numeric", numericModules("31415" + numericCheck("31415")), "31415"},
    };
    const int heights[] = {3, 12, 30};
    const int quiets[] = {0, 5, 10};
    const double blurs[] = {0, 0.5, 1.0};
    const double noises[] = {0, 5, 20};
    const double angles[] = {0, 1, 3, 180, -2};
    std::mt19937 rng(seed);
    std::vector<TableImage> table;
    for (const Source& source : sources) {
        for (double width : tableModuleWidths()) {
            for (int k = 0; k < perWidth; ++k) {
                Drawing d;
                d.moduleWidth = width;
                d.barHeight = heights[rng() % 3];
                d.quietModules = quiets[rng() % 3];
                d.angle = angles[rng() % 5];
                // Low contrast spans 80 to 170, the normal case 20 to 230.
                const bool lowContrast = rng() % 3 == 0;
                d.dark = lowContrast ? 80 : 20;
                d.light = lowContrast ? 170 : 230;
                TableImage t{source.name, width, source.data, drawSymbol(source.modules, d), d};
                t.blur = blurs[rng() % 3];
                // Blur comes before noise, which would otherwise be smoothed away.
                blur(t.grey, t.blur);
                t.noise = noises[rng() % 3];
                // The noise seed is drawn whatever the noise level, so each image takes the same
                // eight draws.
                addNoise(t.grey, t.noise, static_cast<uint32_t>(rng()));
                t.inverted = rng() % 2 != 0;
                if (t.inverted) invert(t.grey);
                table.push_back(std::move(t));
            }
        }
    }
    return table;
}

}  // namespace mvtest
