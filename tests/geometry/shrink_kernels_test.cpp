// shrink_kernels_test.cpp: every version of the 2 x 2 block-mean row kernels
// against the truncated mean written out per byte, at lengths around the
// vector width, at unaligned starts, with the bytes past the row untouched.
#include "geometry/shrink_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Kernel {
    const char* name;
    mv::Mean2x2Row fn;
    size_t pixelBytes;
};

std::vector<Kernel> kernels() {
    std::vector<Kernel> out = {{"portable, mono", mv::mean2x2Row1, 1}, {"portable, colour", mv::mean2x2Row3, 3}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) {
        out.push_back({"ssse3, mono", mv::mean2x2Row1Ssse3, 1});
        out.push_back({"ssse3, colour", mv::mean2x2Row3Ssse3, 3});
    }
#endif
    return out;
}

TEST(ShrinkKernels, Mean2x2Rows) {
    std::mt19937 rng(31);
    for (const Kernel& k : kernels())
        for (int32_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 100, 641})
            for (size_t offset : {0u, 1u, 7u}) {
                SCOPED_TRACE(std::string(k.name) + ", n " + std::to_string(n) + ", offset " +
                             std::to_string(offset));
                const size_t pb = k.pixelBytes;
                // Each line holds exactly 2n pixels after the offset: a read past them
                // would leave the vectors (and ASan reports it).
                const size_t bytes = offset + 2 * pb * static_cast<size_t>(n);
                std::vector<uint8_t> a(bytes), b(bytes);
                for (size_t i = 0; i < bytes; ++i) {
                    // Extremes as well as random values, so that the sums reach 1020.
                    a[i] = static_cast<uint8_t>(i % 5 == 0 ? 255 : rng());
                    b[i] = static_cast<uint8_t>(i % 7 == 0 ? 255 : rng());
                }
                std::vector<uint8_t> d(offset + pb * static_cast<size_t>(n) + 5, 0x5A);
                std::vector<uint8_t> expected = d;
                for (size_t x = 0; x < size_t(n); ++x)
                    for (size_t c = 0; c < pb; ++c) {
                        const size_t i = offset + 2 * pb * x + c;
                        expected[offset + pb * x + c] =
                            static_cast<uint8_t>((a[i] + a[i + pb] + b[i] + b[i + pb]) / 4);
                    }
                k.fn(a.data() + offset, b.data() + offset, d.data() + offset, n);
                EXPECT_EQ(d, expected);
            }
}

}  // namespace
