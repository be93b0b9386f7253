// row_stage_test.cpp: the threshold rows and run tables of the row stage, and
// the Code 128 decoder on run tables with impossible module counts.
#include "barcode/row_kernels.h"
#include "barcode/row_stage.h"
#include "support/symbols.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace mv::barcode;

// The threshold as a 256-bin histogram walk over each window would give it.
std::vector<uint8_t> referenceThreshold(const std::vector<uint8_t>& row, int32_t& t) {
    const int32_t width = static_cast<int32_t>(row.size());
    std::vector<uint8_t> table(row.size() + 5, 0);
    // The window of columns i to i + 9 sets table[i + 10]. At width 12 the windows start at 0 and
    // 1 and fill entries 10 and 11; a row of 10 columns or fewer has no window.
    for (int32_t i = 0; i + 10 < width; ++i) {
        int32_t bins[256] = {};
        for (int32_t k = i; k < i + 10; ++k) ++bins[row[k]];
        int32_t lo = 0, hi = 0, count = 0;
        while (bins[lo] == 0) ++lo;
        // hi ends at the seventh smallest of the ten values, the first level where more than 6
        // pixels are counted. The counts add up to 10, so the break is reached before 256.
        for (hi = 0; hi < 256; ++hi) {
            count += bins[hi];
            if (count > 6) break;
        }
        // t moves only when hi and lo are more than 20 apart, and then a tenth of the way. With lo
        // 40 and hi 140, t = 50 aims at the middle and becomes (40 + 50 + 450) / 10 = 54, while t
        // = 100 aims three quarters up and becomes (40 + 75 + 900) / 10 = 101.
        if (hi - lo > 20) t = t <= 50 ? (lo + (hi - lo) / 2 + 9 * t) / 10 : (lo + 3 * (hi - lo) / 4 + 9 * t) / 10;
        table[i + 10] = static_cast<uint8_t>(t);
    }
    // Entries 5 to 9 take the t left by the last window, so this has to follow the walk. The bound
    // width + 5 stops a row of one column at entry 5, the end of its table.
    for (int32_t e = 5; e < 10 && e < width + 5; ++e) table[e] = static_cast<uint8_t>(t);
    for (int32_t e = std::max(width, 10); e < width + 5; ++e) table[e] = static_cast<uint8_t>(t);
    return table;
}

TEST(BarcodeRowStage, ThresholdMatchesAHistogramWalkAndCarriesOver) {
    std::mt19937 rng(5);
    // Both thresholds live outside the loops, so a row starts from what the row before it left
    // behind, and that carried value is checked after every row.
    int32_t t = kInitialThreshold, reference = kInitialThreshold;
    for (int32_t width : {1, 9, 10, 11, 12, 37, 641, 4096}) {
        // At spread 16 two pixels differ by 15 at most, too little for a window to move t, so
        // these rows must hand it on unchanged.
        for (int32_t spread : {16, 60, 256}) {
            std::vector<uint8_t> row(static_cast<size_t>(width));
            // Dark or bright stretches with noise, so that T moves both ways.
            const int32_t base = static_cast<int32_t>(rng() % 200);
            // base reaches 199 and the noise 255; without the cap the cast would wrap bright
            // pixels round to dark ones.
            for (auto& p : row) p = static_cast<uint8_t>(std::min<uint32_t>(255, static_cast<uint32_t>(base) + static_cast<uint32_t>(rng() % spread)));
            std::vector<uint8_t> table(row.size() + 5, 0);
            thresholdRow(row.data(), width, t, table.data());
            const std::vector<uint8_t> expected = referenceThreshold(row, reference);
            EXPECT_EQ(std::vector<uint8_t>(table.begin() + 5, table.end()),
                      std::vector<uint8_t>(expected.begin() + 5, expected.end()))
                << width << " spread " << spread;
            EXPECT_EQ(t, reference);
        }
    }
}

TEST(BarcodeRowStage, ScansCountColumnsEachFromTheirOwnEdgeAndStopAt2000Runs) {
    // Row: 2 bright, 3 dark, 1 bright, 4 dark (width 10).
    RowRuns runs;
    runs.width = {2, 3, 1, 4};
    runs.start = {0, 2, 5, 6};
    runs.firstDark = false;
    ScanTables s;
    struct Case {
        const char* what;
        bool backward, darkBars;
        std::vector<int32_t> bar, space, start;
    } cases[] = {
        {"forward, dark bars", false, true, {0, 3, 4}, {2, 1, 0}, {0, 2, 6}},
        {"backward, dark bars", true, true, {4, 3}, {1, 2}, {1, 6}},
        {"forward, bright bars", false, false, {2, 1}, {3, 4}, {0, 5}},
        {"backward, bright bars", true, false, {0, 1, 2}, {4, 3, 0}, {1, 5, 9}},
    };
    for (const Case& c : cases) {
        // A scan that meets the other colour first opens with a bar of width 0, and one that ends
        // on a bar closes with a space of 0. Backward starts count from 1: bars 4 and 3 with a
        // space of 1 between them start at 1 and 1 + 4 + 1 = 6. s is reused, so its old contents
        // must be replaced.
        buildScan(runs, 10, c.backward, c.darkBars, s);
        EXPECT_EQ(s.bar, c.bar) << c.what;
        EXPECT_EQ(s.space, c.space) << c.what;
        EXPECT_EQ(s.start, c.start) << c.what;
    }
    // 4096 single-pixel runs: each scan keeps 2000 bar-space pairs from its edge.
    std::vector<uint8_t> row(4096), table(4101, 100);
    for (size_t x = 0; x < row.size(); ++x) row[x] = x % 2 ? 200 : 0;
    findRuns(row.data(), table.data(), 4096, runs);
    ASSERT_EQ(runs.width.size(), 4096u);
    for (bool backward : {false, true}) {
        buildScan(runs, 4096, backward, true, s);
        // Without the limit there would be 2048 pairs forward and 2049 backward, where the
        // zero-width bar adds one.
        ASSERT_EQ(s.bar.size(), 2000u);
        // Forward the bars start at even columns from 0, backward at even
        // columns from 1 after a first bar of width 0.
        EXPECT_EQ(s.start.back(), 2 * 1999);
        EXPECT_EQ(s.bar.front(), backward ? 0 : 1);
    }
}

TEST(BarcodeRowStage, Code128ModuleCountsOutsideOneToFourAreUnknown) {
    // Start B (2 1 1 2 1 4) at 4 pixels a module, then groups whose widths
    // agree with it but whose module counts are 8 and 0, then the stop.
    std::vector<int32_t> elements = {8, 4, 4, 8, 4, 16, 36, 2, 2, 2, 2, 2, 8, 12, 12, 4, 4, 4, 8};
    std::vector<int32_t> bar, space, start;
    for (size_t i = 0; i < elements.size(); i += 2) {
        bar.push_back(elements[i]);
        space.push_back(i + 1 < elements.size() ? elements[i + 1] : 0);
        // The starts are element indices (0, 2, 4 and so on), not pixel columns; this test looks
        // at no position.
        start.push_back(static_cast<int32_t>(i));
    }
    ReadingState state;
    decodeCode128Row({bar.data(), space.data(), start.data(), static_cast<int32_t>(bar.size())}, false, state);
    EXPECT_FALSE(state.anything());
}

TEST(BarcodeRowStage, InstructionSetKernelsEqualThePortableOnes) {
    const RowKernels* avx2 = avx2RowKernels();
    // GTEST_SKIP returns from the test, so avx2 is not null below. The processor is asked too,
    // because AVX2 instructions cannot run on one that lacks them.
    if (avx2 == nullptr || !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
    const RowKernels& portable = portableRowKernels();
    std::mt19937 rng(17);
    for (int32_t width : {1, 2, 11, 33, 255, 256, 257, 1000, 4099}) {
        for (int32_t spread : {2, 40, 256}) {
            std::vector<uint8_t> row(static_cast<size_t>(width) + 10), table(static_cast<size_t>(width) + 5);
            // At spread 256 the sum runs from -28 to 227 and the cast wraps the negative part to
            // 228 to 255, so any byte value can occur.
            for (auto& p : row) p = static_cast<uint8_t>(100 + static_cast<int32_t>(rng() % static_cast<uint32_t>(spread)) - spread / 2);
            // Thresholds of 98 to 102 lie close to the pixels, which at spread 2 are 99 or 100, so
            // comparisons at or next to equality come up often.
            for (auto& t : table) t = static_cast<uint8_t>(100 + static_cast<int32_t>(rng() % 5) - 2);
            std::vector<uint8_t> lo1(static_cast<size_t>(width)), hi1(lo1.size()), lo2(lo1.size()), hi2(lo1.size());
            portable.windowLevels(row.data(), width, lo1.data(), hi1.data());
            avx2->windowLevels(row.data(), width, lo2.data(), hi2.data());
            EXPECT_EQ(lo1, lo2) << width;
            EXPECT_EQ(hi1, hi2) << width;
            // Scan entries of random runs, as start flags see them.
            std::vector<int32_t> bar(static_cast<size_t>(width)), space(bar.size()), start(bar.size());
            int32_t column = 0;
            for (size_t k = 0; k < bar.size(); ++k) {
                bar[k] = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread / 2 + 2));
                // A bar may have width 0, but the + 1 keeps the space at 1 or more, so the start
                // columns keep rising.
                space[k] = static_cast<int32_t>(rng() % static_cast<uint32_t>(spread / 2 + 2)) + 1;
                start[k] = column;
                column += bar[k] + space[k];
            }
            // The flag after the last entry is compared as well, so a kernel that writes a
            // different value there than the other one is noticed.
            std::vector<uint8_t> f1(bar.size() + 1), f2(f1.size());
            portable.code39Starts(bar.data(), space.data(), start.data(), width, f1.data());
            avx2->code39Starts(bar.data(), space.data(), start.data(), width, f2.data());
            EXPECT_EQ(f1, f2) << width;
            portable.code128Starts(bar.data(), space.data(), start.data(), width, f1.data());
            avx2->code128Starts(bar.data(), space.data(), start.data(), width, f2.data());
            EXPECT_EQ(f1, f2) << width;
            std::vector<int32_t> at1(static_cast<size_t>(width)), at2(at1.size());
            const int32_t n1 = portable.rowTransitions(row.data(), table.data(), width, at1.data());
            const int32_t n2 = avx2->rowTransitions(row.data(), table.data(), width, at2.data());
            ASSERT_EQ(n1, n2) << width;
            EXPECT_EQ(at1, at2) << width;
        }
    }
}

// The start flags only skip entries that the decoders would refuse: rows of
// symbols with noise read the same with and without them.
TEST(BarcodeRowStage, StartFlagsChangeNoReading) {
    std::mt19937 rng(23);
    int readings = 0;
    for (const char* data : {"ABC-12", "Flags 128"}) {
        for (mvtest::Symbol symbol : {mvtest::Symbol::Code39, mvtest::Symbol::Code128}) {
            mvtest::Drawing d;
            d.moduleWidth = 3;
            d.barHeight = 1;
            d.margin = 0;
            const mvtest::Modules modules = mvtest::zintModules(symbol, data);
            if (modules.empty()) continue;
            for (int trial = 0; trial < 20; ++trial) {
                mvtest::Grey row = mvtest::drawSymbol(modules, d);
                mvtest::addNoise(row, trial * 3.0, static_cast<uint32_t>(rng()));
                std::vector<uint8_t> table(static_cast<size_t>(row.width) + 5);
                // t starts afresh for each trial, so a noisy row does not affect the threshold of
                // the next one.
                int32_t t = kInitialThreshold;
                thresholdRow(row.pixels.data(), row.width, t, table.data());
                RowRuns runs;
                findRuns(row.pixels.data(), table.data(), row.width, runs);
                for (bool backward : {false, true}) {
                    for (bool darkBars : {true, false}) {
                        ScanTables scan;
                        buildScan(runs, row.width, backward, darkBars, scan);
                        ReadingState plain, flagged;
                        decodeCode39Row(scan.view(), backward, plain);
                        decodeCode128Row(scan.view(), backward, plain);
                        // The plain decoding has to come first: both passes share this scan, and
                        // flagStarts changes it for every later view.
                        flagStarts(scan);
                        decodeCode39Row(scan.view(), backward, flagged);
                        decodeCode128Row(scan.view(), backward, flagged);
                        EXPECT_EQ(plain.first.text, flagged.first.text);
                        EXPECT_EQ(plain.first.position, flagged.first.position);
                        EXPECT_EQ(plain.symbology, flagged.symbology);
                        readings += plain.anything();
                    }
                }
            }
        }
    }
    // Two empty states also compare equal, so without at least one real reading the comparisons
    // above would prove nothing.
    EXPECT_GT(readings, 0);
}

}  // namespace
