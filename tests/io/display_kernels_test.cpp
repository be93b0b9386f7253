// display_kernels_test.cpp: every instruction-set version of the raster row
// kernels against the pixel formulas, at lengths around the vector widths,
// from exactly sized rows so that a read past the row shows under the sanitizer.
#include "io/display_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct KernelSet {
    const char* name;
    const mv::DisplayKernels* kernels;
};

std::vector<KernelSet> kernelSets() {
    std::vector<KernelSet> sets = {{"portable", &mv::portableDisplayKernels()}};
    if (const mv::DisplayKernels* k = mv::ssse3DisplayKernels()) sets.push_back({"ssse3", k});
    if (const mv::DisplayKernels* k = mv::avx2DisplayKernels()) sets.push_back({"avx2", k});
    return sets;
}

// Both the cached and the streaming versions, with destinations on a 32-byte
// boundary, 4 bytes past one and at an odd address.
TEST(DisplayKernels, PackedRowsMatchTheFormulas) {
    struct Kernel {
        const char* what;
        mv::PackedRow mv::PackedKernels::*row;
        int bytes;    // source bytes a pixel
        int from[3];  // source byte of each output byte
    };
    const Kernel kernels[] = {{"grey", &mv::PackedKernels::grey, 1, {0, 0, 0}},
                              {"triple", &mv::PackedKernels::triple, 3, {0, 1, 2}},
                              {"reversed", &mv::PackedKernels::reversed, 3, {2, 1, 0}}};
    const struct {
        const char* what;
        mv::PackedKernels mv::DisplayKernels::*set;
    } stores[] = {{"cached", &mv::DisplayKernels::cached}, {"streamed", &mv::DisplayKernels::streamed}};
    const int32_t lengths[] = {0, 1, 3, 15, 16, 17, 18, 19, 31, 32, 33, 34, 35, 36, 47, 48, 63, 64, 65, 641};
    std::mt19937 rng(7);
    for (const KernelSet& set : kernelSets())
        for (const auto& store : stores)
            for (const Kernel& kernel : kernels)
                for (int32_t n : lengths)
                    for (size_t misalign : {0, 4, 1}) {
                        SCOPED_TRACE(std::string(set.name) + " " + store.what + " " + kernel.what + ", n " +
                                     std::to_string(n) + ", destination " + std::to_string(misalign) +
                                     " bytes past a 32-byte boundary");
                        // The row starts one byte into its buffer and ends at the buffer's end.
                        std::vector<uint8_t> src(static_cast<size_t>(n) * kernel.bytes + 1);
                        for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
                        std::vector<uint8_t> dst(static_cast<size_t>(n) * 4 + 64 + 3, 0x3C);
                        const size_t start =
                            (32 - reinterpret_cast<uintptr_t>(dst.data()) % 32) % 32 + 32 + misalign;
                        std::vector<uint8_t> expected = dst;
                        for (int32_t i = 0; i < n; ++i) {
                            uint8_t* e = expected.data() + start + 4 * static_cast<size_t>(i);
                            for (int k = 0; k < 3; ++k)
                                e[k] = src[1 + static_cast<size_t>(i) * kernel.bytes + kernel.from[k]];
                            e[3] = 255;
                        }
                        ((set.kernels->*store.set).*kernel.row)(src.data() + 1, dst.data() + start, n);
                        set.kernels->finish();
                        EXPECT_EQ(dst, expected);
                    }
}

}  // namespace
