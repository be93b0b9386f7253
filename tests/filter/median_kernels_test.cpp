// median_kernels_test.cpp: every instruction-set version of the median row
// kernel against the median of nine sorted bytes, at lengths around the
// vector widths, unaligned, for one and several interleaved planes.
#include "filter/median_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct KernelSet {
    const char* name;
    const mv::MedianKernels* kernels;
};

std::vector<KernelSet> kernelSets() {
    std::vector<KernelSet> sets = {{"portable", &mv::portableMedianKernels()}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3") && mv::ssse3MedianKernels() != nullptr)
        sets.push_back({"ssse3", mv::ssse3MedianKernels()});
    if (__builtin_cpu_supports("avx2") && mv::avx2MedianKernels() != nullptr)
        sets.push_back({"avx2", mv::avx2MedianKernels()});
#endif
    return sets;
}

TEST(MedianKernels, EverySetGivesTheMedianOfNine) {
    std::mt19937 rng(7);
    for (const KernelSet& set : kernelSets())
        for (ptrdiff_t s : {1, 2, 3, 4})
            for (int32_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 641, 2048}) {
                SCOPED_TRACE(std::string(set.name) + ", step " + std::to_string(s) + ", n " + std::to_string(n));
                const size_t columns = static_cast<size_t>(n + 2 * s);
                // One byte in front keeps the lines off any vector alignment;
                // few levels make ties.
                std::vector<uint8_t> lines[3];
                for (auto& line : lines) {
                    line.resize(columns + 1);
                    for (uint8_t& b : line) b = static_cast<uint8_t>(rng() % 5 * 60 + (rng() % 3));
                }
                std::vector<uint8_t> expected(static_cast<size_t>(n) + 1, 0xA5), out = expected;
                for (int32_t i = 0; i < n; ++i) {
                    uint8_t window[9];
                    for (int k = 0; k < 9; ++k) window[k] = lines[k / 3][1 + static_cast<size_t>(i + (k % 3) * s)];
                    std::sort(window, window + 9);
                    expected[1 + static_cast<size_t>(i)] = window[4];
                }
                std::vector<uint8_t> scratch(3 * columns + 1);
                set.kernels->row(lines[0].data() + 1, lines[1].data() + 1, lines[2].data() + 1, s, n,
                                 scratch.data() + 1, out.data() + 1);
                EXPECT_EQ(out, expected);
            }
}

}  // namespace
