// copy_kernels_test.cpp: every instruction-set version of the copy kernels
// against the per-byte rule, at lengths around the vector step, unaligned.
#include "pixel/copy_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(CopyKernels, SwapPlanes3ReversesEachPixel) {
    std::vector<std::pair<const char*, const mv::CopyKernels*>> sets = {{"portable", &mv::portableCopyKernels()}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3") && mv::ssse3CopyKernels() != nullptr)
        sets.push_back({"ssse3", mv::ssse3CopyKernels()});
#endif
    std::mt19937 rng(5);
    for (const auto& [name, kernels] : sets)
        for (int32_t n : {0, 1, 5, 6, 7, 10, 11, 12, 16, 641}) {
            SCOPED_TRACE(std::string(name) + ", n " + std::to_string(n));
            // One byte in front keeps the rows off any alignment; the guard
            // bytes after the row must stay.
            std::vector<uint8_t> s(3 * static_cast<size_t>(n) + 1), d(3 * static_cast<size_t>(n) + 4, 0x5A);
            for (uint8_t& b : s) b = static_cast<uint8_t>(rng());
            std::vector<uint8_t> expected = d;
            for (size_t i = 0; i < 3 * static_cast<size_t>(n); ++i) expected[1 + i] = s[1 + i / 3 * 3 + 2 - i % 3];
            kernels->swapPlanes3(s.data() + 1, d.data() + 1, n);
            EXPECT_EQ(d, expected);
        }
}

}  // namespace
