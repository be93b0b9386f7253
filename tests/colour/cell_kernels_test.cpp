// cell_kernels_test.cpp: every instruction-set version of the pixel-to-cell
// kernels gives the portable kernels' cells.
#include "colour/cell_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(CellKernels, VectorVersionsMatchThePortableOnes) {
    const mv::CellKernels* ssse3 = mv::ssse3CellKernels();
    if (ssse3 == nullptr || !__builtin_cpu_supports("ssse3")) GTEST_SKIP() << "no SSSE3";
    const mv::CellKernels& portable = mv::portableCellKernels();
    std::mt19937 rng(5);
    for (int32_t n : {0, 1, 15, 16, 17, 31, 32, 33, 100, 641}) {
        // The spare first byte lets the kernels start at data() + 1, an odd address in an aligned
        // buffer, and keeps the buffer non-empty when n is 0.
        std::vector<uint8_t> bytes(static_cast<size_t>(3 * n) + 1);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        const struct {
            const char* what;
            mv::CellsRow fast, reference;
        } rows[] = {{"bgr", ssse3->bgr, portable.bgr}, {"rgb", ssse3->rgb, portable.rgb}, {"mono", ssse3->mono, portable.mono}};
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " " + std::to_string(n));
            // Both buffers hold 0xEEEE in one element past n, so a kernel that writes a cell too
            // many fails the comparison.
            std::vector<uint16_t> fast(static_cast<size_t>(n) + 1, 0xEEEE), reference(fast);
            row.fast(bytes.data() + 1, fast.data(), n);
            row.reference(bytes.data() + 1, reference.data(), n);
            EXPECT_EQ(fast, reference);
        }
    }
    // The portable kernel itself: plane 0 in the top nibble.
    const uint8_t pixel[3] = {0x3A, 0x2B, 0x1C};  // memory order plane 2, 1, 0
    uint16_t cell = 0;
    // bgr takes the top nibble from byte 2, so 0x1C, 0x2B, 0x3A give 1, 2, 3; rgb starts at byte 0
    // and gives 3, 2, 1.
    portable.bgr(pixel, &cell, 1);
    EXPECT_EQ(cell, 0x123);
    portable.rgb(pixel, &cell, 1);
    EXPECT_EQ(cell, 0x321);
}

}  // namespace
