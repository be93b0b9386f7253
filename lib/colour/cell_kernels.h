// cell_kernels.h: the pixel-to-cell kernels (the cell of a pixel puts plane 0
// in the top nibble) with the count and table kernels built on them, and the
// choice of the best version for the running CPU.
#pragma once

#include <cstdint>

namespace mv {

// Three-byte pixels side by side; `Bgr`: plane 0 is the third byte of a pixel
// (the library's layout), `Rgb`: the first.
using CellsRow = void (*)(const uint8_t* s, uint16_t* cells, int32_t n);

struct CellKernels {
    CellsRow bgr;
    CellsRow rgb;
    CellsRow mono;  // one byte a pixel: cells 0 to 15
};

// The kernels for this CPU, chosen once; the portable versions are the reference.
const CellKernels& cellKernels();
const CellKernels& portableCellKernels();
// The SSSE3 versions, or none when the build has none.
const CellKernels* ssse3CellKernels();

// Planes 1 to 3 given as separate rows of n bytes.
void cellsOfPlanes(const uint8_t* const* rows, int32_t planes, uint16_t* cells, int32_t n);

// Adds 1 per cell, spreading neighbouring pixels over four tables of 4096
// counters so that runs of one colour do not wait on one counter.
void countCells(const uint16_t* cells, int32_t n, uint32_t (*tables)[4096]);

// As countCells for cells below 256 (one or two planes), over eight tables
// of 256 counters: with so few cells, four tables would still queue.
void countFewCells(const uint16_t* cells, int32_t n, uint32_t (*tables)[256]);

// Mono pixels counted two at a time: tables[0..3][a * 16 + b] count the
// neighbours whose cells are a and b, tables[4][c] single pixels of cell c.
// Half as many counters move as there are pixels.
constexpr int32_t kMonoPairTables = 5;
void countMonoPairs(const uint8_t* s, int32_t n, uint32_t (*tables)[256]);

// d[i] = table[cells[i]].
void lookUpCells(const uint16_t* cells, const uint8_t* table, uint8_t* d, int32_t n);
// The same value into each of `planes` adjacent bytes of pixel i.
void lookUpCellsInterleaved(const uint16_t* cells, const uint8_t* table, uint8_t* d, int32_t n, int32_t planes);

// ---- Formulas shared by every instruction set ----
namespace {

inline uint16_t cellOf(uint32_t v0, uint32_t v1, uint32_t v2) {
    return static_cast<uint16_t>((v0 >> 4) << 8 | (v1 >> 4) << 4 | v2 >> 4);
}

inline void cellsBgrLoop(const uint8_t* s, uint16_t* cells, int32_t n) {
    for (int32_t i = 0; i < n; ++i, s += 3) cells[i] = cellOf(s[2], s[1], s[0]);
}
inline void cellsRgbLoop(const uint8_t* s, uint16_t* cells, int32_t n) {
    for (int32_t i = 0; i < n; ++i, s += 3) cells[i] = cellOf(s[0], s[1], s[2]);
}

}  // namespace
}  // namespace mv
