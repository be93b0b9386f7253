// pixel_kernels_test.cpp: every instruction-set version of the pixel row
// kernels against plain per-byte formulas, at lengths around the vector width,
// at unaligned starts and in place.
#include "pixel/pixel_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct KernelSet {
    const char* name;
    const mv::PixelKernels* kernels;
};

// The portable set is always present, so the loops over this list never run empty. On a machine
// without AVX2 the tests still pass, but they have then checked the portable kernels alone.
std::vector<KernelSet> kernelSets() {
    std::vector<KernelSet> sets = {{"portable", &mv::portableKernels()}};
#if defined(__x86_64__) || defined(__i386__)
    // Both tests are needed: the processor must have the instructions, and avx2Kernels() can
    // return null even so.
    if (__builtin_cpu_supports("avx2") && mv::avx2Kernels() != nullptr) sets.push_back({"avx2", mv::avx2Kernels()});
#endif
    return sets;
}

// Lengths on both sides of 16 and 32, plus long rows with a short tail: 641 is 20 * 32 + 1 and
// 4099 is 128 * 32 + 3. At 0 nothing may be written.
const int32_t kLengths[] = {0, 1, 3, 15, 16, 17, 31, 32, 33, 63, 641, 4099};

// The fixed seed gives the same bytes in every run, so a failure can be repeated.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Works in int, so sums and differences are clamped from their true value and not from a wrapped
// byte: 200 + 100 is 300 and becomes 255.
int expectedCombine(mv::Combine op, int a, int b) {
    switch (op) {
        case mv::Combine::Add: return a + b > 255 ? 255 : a + b;
        case mv::Combine::Subtract: return a - b < 0 ? 0 : a - b;
        case mv::Combine::Difference: return a > b ? a - b : b - a;
        case mv::Combine::Min: return a < b ? a : b;
        case mv::Combine::Max: return a > b ? a : b;
        // Rounds down: 1 and 2 give 1, whereas the packed byte average of x86 rounds up and gives
        // 2.
        case mv::Combine::Mean: return (a + b) / 2;
        case mv::Combine::And: return a & b;
    }
    return -1;
}

TEST(PixelKernels, CombineMatchesTheFormulas) {
    for (const KernelSet& set : kernelSets())
        for (int op = 0; op < mv::kCombineCount; ++op)
            for (int32_t n : kLengths)
                for (bool inPlace : {false, true}) {
                    SCOPED_TRACE(std::string(set.name) + ", op " + std::to_string(op) + ", n " +
                                 std::to_string(n) + (inPlace ? ", in place" : ""));
                    // Offsets of 1 and 3 bytes keep the rows off any vector alignment.
                    std::vector<uint8_t> a = randomBytes(static_cast<size_t>(n) + 1, 1);
                    std::vector<uint8_t> b = randomBytes(static_cast<size_t>(n) + 3, 2);
                    // One guard byte in front of the row and one behind it. They are part of the
                    // comparison, so a write just outside the row fails the test.
                    std::vector<uint8_t> d(static_cast<size_t>(n) + 2, 0x5A);
                    std::vector<uint8_t> expected = d;
                    for (int32_t i = 0; i < n; ++i)
                        expected[static_cast<size_t>(i) + 1] = static_cast<uint8_t>(
                            expectedCombine(static_cast<mv::Combine>(op), a[static_cast<size_t>(i) + 1],
                                            b[static_cast<size_t>(i) + 3]));
                    if (inPlace) {
                        // A copy, so a stays whole. It has n + 1 bytes, and the added guard brings
                        // it to the n + 2 of the expected row.
                        d = a;  // d + 1 is then the first source itself
                        d.push_back(0x5A);
                        expected.back() = 0x5A;
                        // The byte in front of the row now comes from a and is no longer the guard
                        // value.
                        expected.front() = a.front();
                        // The operation's number picks the kernel here and is cast to mv::Combine
                        // for the formula, so the kernel table has to follow the order of the
                        // enumerators.
                        set.kernels->combine[op](d.data() + 1, b.data() + 3, d.data() + 1, n);
                    } else {
                        set.kernels->combine[op](a.data() + 1, b.data() + 3, d.data() + 1, n);
                    }
                    EXPECT_EQ(d, expected);
                }
}

// Rows of several megabytes take the path that writes around the caches.
TEST(PixelKernels, LongRowsMatchTheFormulas) {
    // This is 5242917 bytes, which leaves 5 over after steps of 32, so the long path has to finish
    // a tail as well.
    const int32_t n = (5 << 20) + 37;
    const std::vector<uint8_t> a = randomBytes(static_cast<size_t>(n) + 1, 5);
    const std::vector<uint8_t> b = randomBytes(static_cast<size_t>(n), 6);
    for (const KernelSet& set : kernelSets())
        for (int op = 0; op < mv::kCombineCount; ++op) {
            std::vector<uint8_t> d(static_cast<size_t>(n) + 3);
            set.kernels->combine[op](a.data() + 1, b.data(), d.data() + 3, n);
            // Counting keeps a failure to one line; comparing the vectors directly could print a
            // very long message.
            size_t wrong = 0;
            for (int32_t i = 0; i < n; ++i)
                wrong += d[static_cast<size_t>(i) + 3] !=
                         expectedCombine(static_cast<mv::Combine>(op), a[static_cast<size_t>(i) + 1],
                                         b[static_cast<size_t>(i)]);
            EXPECT_EQ(wrong, 0u) << set.name << ", op " << op;
        }
}

TEST(PixelKernels, LookupMatchesTheTable) {
    struct Table {
        const char* what;
        std::vector<uint8_t> entries;
    };
    std::vector<uint8_t> identity(256), reversed(256), spikes(256, 0);
    for (int i = 0; i < 256; ++i) {
        identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        reversed[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    }
    // Only entries 0, 16, 32 and so on up to 240 are set, to 200 through 215. Entry 32 holds 202
    // between zeros at 31 and 33, so a lookup that lands one place off shows at once.
    for (int k = 0; k < 16; ++k) spikes[static_cast<size_t>(16 * k)] = static_cast<uint8_t>(200 + k);
    const Table tables[] = {
        {"random", randomBytes(256, 9)},
        {"identity", identity},
        {"reversed", reversed},
        {"first entry of every slice set", spikes},
    };
    // Every byte value appears in the input, then random bytes.
    std::vector<uint8_t> input(256);
    for (int i = 0; i < 256; ++i) input[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> more = randomBytes(4099, 4);
    input.insert(input.end(), more.begin(), more.end());
    for (const KernelSet& set : kernelSets())
        for (const Table& table : tables) {
            mv::LutPlan plan;
            // The plan is built once per table and then serves every length, so the kernels must
            // leave it usable for the next call.
            mv::prepareLut(table.entries.data(), plan);
            // The input holds 256 + 4099 = 4355 bytes and is read from its second byte, so 4354 is
            // the longest row that fits.
            for (int32_t n : {0, 1, 31, 33, 256, 4354}) {
                SCOPED_TRACE(std::string(set.name) + ", " + table.what + ", n " + std::to_string(n));
                std::vector<uint8_t> expected(input.begin() + 1, input.begin() + 1 + n);
                for (uint8_t& v : expected) v = table.entries[v];
                std::vector<uint8_t> out(static_cast<size_t>(n));
                set.kernels->lut(input.data() + 1, out.data(), n, plan);
                EXPECT_EQ(out, expected);
                std::vector<uint8_t> inPlace(input.begin() + 1, input.begin() + 1 + n);
                set.kernels->lut(inPlace.data(), inPlace.data(), n, plan);
                EXPECT_EQ(inPlace, expected) << "in place";
            }
        }
}

TEST(PixelKernels, RangeMarksTheInclusiveRun) {
    std::vector<uint8_t> input(256 + 77);
    // As 7 is odd, the first 256 products taken modulo 256 hit every byte value once, so the
    // longest row tests each value against both ends of the range.
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 7);
    struct Range {
        // The span is the distance from low to the last value included: 100 with 100 marks 100 to
        // 200, 255 with 0 marks 255 alone, and 1 with 253 leaves out only 0 and 255.
        uint8_t low, span;
    };
    for (const KernelSet& set : kernelSets())
        for (Range r : {Range{0, 0}, Range{0, 255}, Range{100, 100}, Range{255, 0}, Range{1, 253}})
            for (int32_t n : {0, 1, 33, 333}) {
                SCOPED_TRACE(std::string(set.name) + ", low " + std::to_string(r.low) + ", span " +
                             std::to_string(r.span) + ", n " + std::to_string(n));
                std::vector<uint8_t> expected(static_cast<size_t>(n)), out(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i) {
                    const int v = input[static_cast<size_t>(i)];
                    expected[static_cast<size_t>(i)] = v >= r.low && v <= r.low + r.span ? 255 : 0;
                }
                set.kernels->range(input.data(), out.data(), n, r.low, r.span);
                EXPECT_EQ(out, expected);
            }
}

}  // namespace
