// The pattern row match of every instruction set against the portable one,
// and the column sums against a plain sum, on random rows of odd lengths.
#include "locator/locator_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(LocatorKernels, EverySetMatchesThePortableRow) {
    const mv::LocatorKernels* avx2 = mv::avx2LocatorKernels();
    if (avx2 == nullptr || !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 kernels here";
    std::mt19937 rng(17);
    const uint8_t levels[] = {0, 128, 255};
    // 8200 bytes cross the kernel's fold of byte counters after 255 blocks.
    for (int32_t n : {0, 1, 31, 32, 33, 95, 641, 8200}) {
        std::vector<uint8_t> pattern(static_cast<size_t>(n) + 1), window(static_cast<size_t>(n) + 1);
        for (int32_t round = 0; round < 4; ++round) {
            for (size_t i = 0; i < pattern.size(); ++i) {
                pattern[i] = levels[rng() % 3];
                // Mostly equal, so that counts run high.
                window[i] = rng() % 4 == 0 ? levels[rng() % 3] : pattern[i];
            }
            EXPECT_EQ(avx2->matchRow(pattern.data() + 1, window.data() + 1, n),
                      mv::portableLocatorKernels().matchRow(pattern.data() + 1, window.data() + 1, n))
                << n;
        }
    }
}

TEST(LocatorKernels, ColumnSumsOfStridedPlanes) {
    std::mt19937 rng(3);
    // 600 rows cross the 16-bit partial sums' blocks of 256 rows.
    const int32_t width = 37, height = 600, xStep = 3, yStep = width * xStep + 5;
    std::vector<uint8_t> bytes(static_cast<size_t>(yStep) * height);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    for (ptrdiff_t step : {ptrdiff_t{1}, ptrdiff_t{xStep}}) {
        const mv::PlaneView v{bytes.data(), step, yStep, width, height};
        std::vector<int64_t> sums(10);
        mv::columnSums(v, 4, 10, 2, 599, sums.data());
        for (int32_t i = 0; i < 10; ++i) {
            int64_t expected = 0;
            for (int32_t y = 2; y < 599; ++y) expected += *v.at(4 + i, y);
            EXPECT_EQ(sums[static_cast<size_t>(i)], expected) << i;
        }
    }
}
