// row_kernels_impl.h: the bodies of the row-stage kernels, compiled once per
// instruction set (internal linkage in each including file), written so that
// the compiler turns the inner loops into byte-wide vector code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mv::barcode {
namespace {

inline void order(uint8_t& a, uint8_t& b) {
    const uint8_t low = std::min(a, b);
    b = std::max(a, b);
    a = low;
}

void windowLevelsRow(const uint8_t* row, int32_t count, uint8_t* lo, uint8_t* hi) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t v[10];
        for (int k = 0; k < 10; ++k) v[k] = row[i + k];
        // The comparators of a 29-step sorting network of ten that lead to
        // its first and seventh outputs.
        order(v[0], v[8]); order(v[1], v[9]); order(v[2], v[7]); order(v[3], v[5]); order(v[4], v[6]);
        order(v[0], v[2]); order(v[1], v[4]); order(v[5], v[8]); order(v[7], v[9]);
        order(v[0], v[3]); order(v[2], v[4]); order(v[5], v[7]); order(v[6], v[9]);
        order(v[0], v[1]); order(v[3], v[6]); order(v[8], v[9]);
        order(v[1], v[5]); order(v[2], v[3]); order(v[4], v[8]); order(v[6], v[7]);
        order(v[3], v[5]); order(v[4], v[6]); order(v[7], v[8]);
        order(v[4], v[5]); order(v[6], v[7]);
        order(v[5], v[6]);
        lo[i] = v[0];
        hi[i] = v[6];
    }
}

int32_t rowTransitionsRow(const uint8_t* row, const uint8_t* table, int32_t width, int32_t* at) {
    int32_t n = 0;
    constexpr int32_t kBlock = 256;
    uint8_t change[kBlock];
    for (int32_t x0 = 1; x0 < width; x0 += kBlock) {
        const int32_t len = std::min(kBlock, width - x0);
        for (int32_t j = 0; j < len; ++j) {
            const int32_t x = x0 + j;
            change[j] = static_cast<uint8_t>((row[x] <= table[x + 5]) != (row[x - 1] <= table[x + 4]));
        }
        // Eight flags a word; most words of a row hold no change.
        int32_t j = 0;
        for (; j + 8 <= len; j += 8) {
            uint64_t word;
            std::memcpy(&word, change + j, 8);
            while (word) {
                at[n++] = x0 + j + __builtin_ctzll(word) / 8;
                word &= word - 1;
            }
        }
        for (; j < len; ++j)
            if (change[j]) at[n++] = x0 + j;
    }
    return n;
}

}  // namespace
}  // namespace mv::barcode
