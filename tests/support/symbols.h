// symbols.h: barcode symbols for the tests: module rows made by the zint
// encoder or by the numeric band code generator, drawn as grey images at any
// module width, quiet zone, contrast, polarity and small angle.
#pragma once

#include "support/degrade.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mvtest {

// One module a byte, 1 for a bar. Empty when the encoder refuses the data.
using Modules = std::vector<uint8_t>;

enum class Symbol { Code39, Code128 };
// The symbol's module row at one pixel per module, from libzint (Code 39
// without a check character, Code 128 with its own choice of code sets).
Modules zintModules(Symbol symbol, const std::string& data);

// The human-readable text that zint prints under a symbol, alone: dark
// glyphs on a light ground, `scale` pixels a module of its font.
Grey renderedText(const std::string& text, float scale);

// Module rows from bar and space widths in modules, bar first.
Modules modulesFromWidths(const std::vector<int>& widths);

// The numeric band code of the reader: start group (wide, narrow, wide,
// narrow), one group of four elements per digit (wide for weights 8, 4, 2,
// 1), stop group (wide, narrow, wide, wide) and a closing narrow bar; narrow
// is one module, wide three. `digits` are the data digits followed by the two
// check digits.
Modules numericModules(const std::string& digits);
// The two check digits of the numeric band code: the sum of position (from
// 1) times digit over the data digits, modulo 100.
std::string numericCheck(const std::string& data);

struct Drawing {
    double moduleWidth = 3.0;  // pixels per module, fractions allowed
    int quietModules = 10;     // quiet zone on both sides, in modules
    int barHeight = 24;        // rows of bars
    int margin = 4;            // background rows above and below, columns beside the quiet zones
    uint8_t dark = 30, light = 220;
    double angle = 0.0;        // degrees, counterclockwise about the symbol's centre; 180 mirrors
};
// The symbol drawn with area sampling along the row, on a background of
// `light`.
Grey drawSymbol(const Modules& modules, const Drawing& drawing);

// The generated table of degraded symbols: for each source (Code 39, Code 128,
// Code 128 in code set C, the numeric band code) and module width (1 to 6
// pixels, fractions too), `perWidth` images with bar heights, quiet zones
// (0 to 10 modules), contrast, polarity, blur, noise and angles (up to 3
// degrees and 180) drawn from `seed`.
struct TableImage {
    const char* source;
    double moduleWidth;
    std::string data;
    Grey grey;
    Drawing drawing;
    double blur = 0, noise = 0;
    bool inverted = false;
};
const std::vector<double>& tableModuleWidths();
std::vector<TableImage> generatedTable(int perWidth, uint32_t seed);

}  // namespace mvtest
