// cell_kernels.cpp: the portable pixel-to-cell kernels, counting and table
// lookup, and the run-time choice of the kernels.
#include "colour/cell_kernels.h"

#include "frame/cpu.h"

#include <cstring>

namespace mv {
namespace {

void cellsBgr(const uint8_t* s, uint16_t* cells, int32_t n) { cellsBgrLoop(s, cells, n); }
void cellsRgb(const uint8_t* s, uint16_t* cells, int32_t n) { cellsRgbLoop(s, cells, n); }
void cellsMono(const uint8_t* s, uint16_t* cells, int32_t n) {
    for (int32_t i = 0; i < n; ++i) cells[i] = static_cast<uint16_t>(s[i] >> 4);
}

}  // namespace

// Each plane pushes the earlier nibbles up by four bits, so bytes 0x12, 0x34, 0x56 give cell
// 0x135. One plane yields cells below 16 and two below 256, which is what lets countFewCells use
// its small tables.
void cellsOfPlanes(const uint8_t* const* rows, int32_t planes, uint16_t* cells, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t cell = 0;
        for (int32_t k = 0; k < planes; ++k) cell = cell << 4 | rows[k][i] >> 4;
        cells[i] = static_cast<uint16_t>(cell);
    }
}

void countCells(const uint16_t* cells, int32_t n, uint32_t (*tables)[4096]) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++tables[0][cells[i]];
        ++tables[1][cells[i + 1]];
        ++tables[2][cells[i + 2]];
        ++tables[3][cells[i + 3]];
    }
    // The last one to three pixels can all go to table 0, because only the sum over the tables
    // counts.
    for (; i < n; ++i) ++tables[0][cells[i]];
}

void countFewCells(const uint16_t* cells, int32_t n, uint32_t (*tables)[256]) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t k = 0; k < 8; ++k) ++tables[k][cells[i + k]];
    for (; i < n; ++i) ++tables[0][cells[i]];
}

// Eight pixels are loaded as one word; each 16-bit lane then becomes the
// pair index (first cell * 16 + second cell) in its low byte.
void countMonoPairs(const uint8_t* s, int32_t n, uint32_t (*tables)[256]) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        // memcpy because s + i need not be aligned for a 64-bit read. Pixels 0x3A, 0xC5 form the
        // lane 0xC53A: the first mask keeps 0x30, the shift brings down 0xC, and the pair is 0x3C.
        // The shift also drags in bits of the next lane, which the second mask drops.
        std::memcpy(&word, s + i, sizeof word);
        // Little-endian: the first pixel of a pair is the lane's low byte.
        const uint64_t pairs = (word & 0x00F000F000F000F0u) | ((word >> 12) & 0x000F000F000F000Fu);
        ++tables[0][pairs & 0xFF];
        ++tables[1][(pairs >> 16) & 0xFF];
        ++tables[2][(pairs >> 32) & 0xFF];
        ++tables[3][(pairs >> 48) & 0xFF];
    }
    // Up to seven leftover pixels have no full word; counted as pairs they would need a partner,
    // so they get a table of their own.
    for (; i < n; ++i) ++tables[4][s[i] >> 4];
}

void lookUpCells(const uint16_t* cells, const uint8_t* table, uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = table[cells[i]];
}

void lookUpCellsInterleaved(const uint16_t* cells, const uint8_t* table, uint8_t* d, int32_t n, int32_t planes) {
    if (planes == 3) {
        for (int32_t i = 0; i < n; ++i, d += 3) d[0] = d[1] = d[2] = table[cells[i]];
        return;
    }
    for (int32_t i = 0; i < n; ++i, d += planes)
        for (int32_t p = 0; p < planes; ++p) d[p] = table[cells[i]];
}

const CellKernels& portableCellKernels() {
    static const CellKernels kernels{cellsBgr, cellsRgb, cellsMono};
    return kernels;
}

const CellKernels& cellKernels() {
    static const CellKernels& chosen = [&]() -> const CellKernels& {
        // Both tests are needed: the pointer is null in a build without SSSE3, and a CPU lacking
        // it would fault on the instructions. The static initialiser runs once, even with several
        // threads.
        if (const CellKernels* k = ssse3CellKernels(); k != nullptr && cpuHasSsse3()) return *k;
        return portableCellKernels();
    }();
    return chosen;
}

}  // namespace mv
