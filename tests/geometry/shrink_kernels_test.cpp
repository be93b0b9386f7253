// shrink_kernels_test.cpp: every version of the 2 x 2 block-mean row kernels
// and of the expansion's line steps against their formulas written out per
// byte, at lengths around the vector widths and periods, at unaligned starts,
// with the bytes past the row untouched and nothing read past the source.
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

// The portable kernel and, where the processor has it, the SSSE3 one.
template <class Fn>
struct Version {
    const char* name;
    Fn fn;
};
template <class Fn>
std::vector<Version<Fn>> versionsOf(Fn portable, Fn ssse3) {
    std::vector<Version<Fn>> out = {{"portable", portable}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) out.push_back({"ssse3", ssse3});
#else
    (void)ssse3;
#endif
    return out;
}

TEST(ExpandKernels, ColumnsInEighths) {
    std::mt19937 rng(41);
    for (const auto& v : versionsOf<mv::ExpandColumnsFn>(mv::expandColumns, mv::expandColumnsSsse3))
        for (int32_t factor : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 64, 100})
            for (int32_t channels : {1, 2, 3, 4, 6})
                for (int32_t pixels : {1, 7, 8, 33, 100, 257, 641}) {
                    SCOPED_TRACE(std::string(v.name) + ", factor " + std::to_string(factor) + ", channels " +
                                 std::to_string(channels) + ", pixels " + std::to_string(pixels));
                    const mv::ExpandColumns columns(factor, channels, pixels);
                    // Exactly the source pixels that the outputs name: one more than
                    // the last block's, so a read past them leaves the vector.
                    const size_t sourcePixels = size_t((pixels - 1) / factor + 2);
                    std::vector<uint8_t> s(sourcePixels * size_t(channels));
                    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : rng());
                    const size_t n = size_t(pixels) * size_t(channels);
                    std::vector<uint16_t> h(n + 9, 0xBEEF), expected = h;
                    for (size_t b = 0; b < n; ++b) {
                        const size_t x = b / size_t(channels), c = b % size_t(channels);
                        const size_t i = x / size_t(factor) * size_t(channels) + c;
                        const uint32_t ox = uint32_t(8 * (x % size_t(factor)) / size_t(factor));
                        expected[b] = static_cast<uint16_t>(s[i] * (8 - ox) + s[i + size_t(channels)] * ox);
                    }
                    v.fn(s.data(), int32_t(s.size()), h.data(), int32_t(n), columns.plan());
                    ASSERT_EQ(h, expected);
                }
}

TEST(ExpandKernels, RowsBlendedInEighths) {
    std::mt19937 rng(43);
    for (const auto& v : versionsOf<mv::BlendRowsFn>(mv::blendRows, mv::blendRowsSsse3))
        for (int32_t oy = 0; oy < 8; ++oy)
            for (int32_t n : {0, 1, 15, 16, 17, 33, 641}) {
                SCOPED_TRACE(std::string(v.name) + ", oy " + std::to_string(oy) + ", n " + std::to_string(n));
                // Values of the horizontal step: up to 8 * 255.
                const auto count = static_cast<size_t>(n);
                std::vector<uint16_t> a(count), b(count);
                for (int32_t i = 0; i < n; ++i) {
                    a[size_t(i)] = static_cast<uint16_t>(i % 4 == 0 ? 2040 : rng() % 2041);
                    b[size_t(i)] = static_cast<uint16_t>(i % 5 == 0 ? 2040 : rng() % 2041);
                }
                std::vector<uint8_t> d(size_t(n) + 5, 0x5A), expected = d;
                for (int32_t i = 0; i < n; ++i)
                    expected[size_t(i)] = static_cast<uint8_t>((a[size_t(i)] * (8 - oy) + b[size_t(i)] * oy) >> 6);
                v.fn(a.data(), b.data(), d.data(), n, oy);
                EXPECT_EQ(d, expected);
            }
}

}  // namespace
