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

// Entries of scans of rows narrower than kMaxFlaggedWidth: every product
// below fits 32 bits.
void code39StartsRow(const int32_t* bar, const int32_t* space, const int32_t* start, int32_t count,
                     uint8_t* flags) {
    // Entry 0 has no run before it, so no quiet zone; the last four cannot
    // hold nine elements.
    std::memset(flags, 0, static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 1; i + 4 < count; ++i) {
        const int32_t w = start[i + 4] - start[i] + bar[i + 4];
        // The start character '*': narrow, wide, narrow, narrow, wide, narrow,
        // wide, narrow, narrow, wide meaning wider than W / 8 rounded.
        const int32_t n = (2 * w / 8 + 1) / 2;
        const bool star = (bar[i] <= n) & (space[i] > n) & (bar[i + 1] <= n) & (space[i + 1] <= n) &
                          (bar[i + 2] > n) & (space[i + 2] <= n) & (bar[i + 3] > n) &
                          (space[i + 3] <= n) & (bar[i + 4] <= n);
        const int32_t widest = std::max(std::max(std::max(bar[i], space[i]), std::max(bar[i + 1], space[i + 1])),
                                        std::max(std::max(bar[i + 2], space[i + 2]),
                                                 std::max(std::max(bar[i + 3], space[i + 3]), bar[i + 4])));
        const bool quiet = (space[i - 1] > 2 * widest) | (bar[i - 1] > 2 * widest);
        flags[i] = static_cast<uint8_t>((w >= 23) & star & quiet);
    }
}

void code128StartsRow(const int32_t* bar, const int32_t* space, const int32_t* start, int32_t count,
                      uint8_t* flags) {
    // The last three entries are left to the full test.
    std::memset(flags, 0, static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i + 3 < count; ++i) {
        const auto w = static_cast<uint32_t>(start[i + 3] - start[i]);
        const uint32_t u = (8 * w / 11 + 1) / 2;
        const auto b0 = static_cast<uint32_t>(8 * bar[i]), s0 = static_cast<uint32_t>(8 * space[i]);
        const auto b1 = static_cast<uint32_t>(8 * bar[i + 1]);
        // Module counts 2, 1, 1: (2m - 1) u <= 8 w < (2m + 1) u.
        flags[i] = static_cast<uint8_t>((w >= 23) & (3 * u <= b0) & (b0 < 5 * u) & (u <= s0) &
                                        (s0 < 3 * u) & (u <= b1) & (b1 < 3 * u));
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
