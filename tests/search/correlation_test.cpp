// Tests of the correlation score and scan against a literal reference of the
// formula: maps, first best, stop threshold, ignored zero pixels, limits.
#include "frame/cpu.h"
#include "search/correlation.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mvtest;

// The score written out step by step, in 64-bit sums and long doubles.
int32_t referenceScore(const MVImage* model, const MVImage* image, int32_t a, int32_t b) {
    int64_t n = 0, sw = 0, sww = 0, sv = 0, svv = 0, swv = 0;
    int32_t lo = 256, hi = -1, lx = 0, ly = 0, hx = 0, hy = 0;
    for (int32_t y = 0; y < model->height; ++y)
        for (int32_t x = 0; x < model->width; ++x) {
            const int32_t w = model->data[y * model->yInc + x];
            if (w == 0) continue;
            if (w < lo) lo = w, lx = x, ly = y;
            if (w > hi) hi = w, hx = x, hy = y;
            const int32_t v = image->data[(b + y) * image->yInc + a + x];
            ++n, sw += w, sww += w * w, sv += v, svv += v * v, swv += w * v;
        }
    if (n == 0 || n > 65535) return 0;
    const int32_t h = image->data[(b + hy) * image->yInc + a + hx], l = image->data[(b + ly) * image->yInc + a + lx];
    if (!(h - l > (hi - lo) / 4)) return 0;
    const long double di = static_cast<long double>(n * svv - sv * sv) * static_cast<long double>(n * sww - sw * sw);
    if (di <= 0.01L) return 0;
    const long double c = static_cast<long double>(n * swv - sv * sw);
    if (c < 0) return 0;
    return static_cast<int32_t>(std::min<long double>(100, 100 * c * c / di));
}

TEST(CorrelationScan, MapMatchesTheFormulaAndTheFirstBestWins) {
    struct Case {
        const char* what;
        int32_t mw, mh;
        bool zeros;
    } cases[] = {{"dense 7 x 5 model", 7, 5, false}, {"model with zero pixels", 9, 6, true}, {"one column", 1, 8, false}};
    for (const Case& c : cases) {
        Image model = randomImage(c.mw, c.mh, 1, 11);
        if (c.zeros)
            for (int32_t k = 0; k < c.mw * c.mh; k += 3) model->data[(k / c.mw) * model->yInc + k % c.mw] = 0;
        // A smooth image with the model pasted twice, so scores cover the whole range.
        Image image = makeImage(41, 23, 1, [](int32_t x, int32_t y, int32_t) { return (x * 9 + y * 5 + x * y) % 251; });
        for (auto [px, py] : {std::pair{4, 3}, {25, 12}})
            for (int32_t y = 0; y < c.mh; ++y)
                for (int32_t x = 0; x < c.mw; ++x)
                    image->data[(py + y) * image->yInc + px + x] = model->data[y * model->yInc + x];
        const mv::ModelStats stats = mv::modelStatistics(model.get());
        const int32_t mapW = 41 - c.mw + 1, mapH = 23 - c.mh + 1;
        std::vector<uint8_t> map(static_cast<size_t>(mapW * mapH), 0xEE);
        const mv::ScanBest best = mv::scanImage(image->data, image->yInc, 41, 23, stats, 100, map.data(), mapW);
        std::vector<uint8_t> expected;
        int32_t bs = 0, bx = 0, by = 0;
        for (int32_t b = 0; b < mapH; ++b)
            for (int32_t a = 0; a < mapW; ++a) {
                const int32_t s = referenceScore(model.get(), image.get(), a, b);
                expected.push_back(static_cast<uint8_t>(s));
                if (s > bs) bs = s, bx = a, by = b;
            }
        EXPECT_EQ(map, expected) << c.what;
        EXPECT_EQ(best.score, bs) << c.what;
        EXPECT_EQ(best.x, bx) << c.what;
        EXPECT_EQ(best.y, by) << c.what;
        // Stop threshold 100 is never exceeded: the second perfect match is still scored.
        EXPECT_EQ(map[static_cast<size_t>(12 * mapW + 25)], 100) << c.what;

        // A lower stop threshold ends the scan at the first perfect match; the
        // rest of the map is cleared, not left as it was.
        std::vector<uint8_t> cut(map.size(), 0xEE);
        const mv::ScanBest stopped = mv::scanImage(image->data, image->yInc, 41, 23, stats, 99, cut.data(), mapW);
        EXPECT_EQ(stopped.score, 100) << c.what;
        const size_t end = static_cast<size_t>(stopped.y * mapW + stopped.x) + 1;
        EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + static_cast<ptrdiff_t>(end), expected.begin())) << c.what;
        EXPECT_TRUE(std::all_of(cut.begin() + static_cast<ptrdiff_t>(end), cut.end(), [](uint8_t v) { return v == 0; }))
            << c.what;
    }
}

// Scores compare as the truncated integers that the map holds: of two offsets
// whose real scores differ by less than a point, the first stays the best.
TEST(CorrelationScan, OffsetsLessThanAPointApartKeepTheFirst) {
    Image model = monoImage({{10, 200, 10}, {200, 10, 200}});
    // Offset 0 scores 99.975, offset 3 the higher 99.991: both truncate to 99.
    Image image = monoImage({{12, 200, 10, 11, 200, 10}, {200, 10, 196, 200, 13, 200}});
    const mv::ModelStats stats = mv::modelStatistics(model.get());
    std::vector<uint8_t> map(4);
    const mv::ScanBest best = mv::scanImage(image->data, image->yInc, 6, 2, stats, 100, map.data(), 4);
    const int32_t s0 = referenceScore(model.get(), image.get(), 0, 0), s3 = referenceScore(model.get(), image.get(), 3, 0);
    ASSERT_EQ(s0, s3);
    EXPECT_EQ(best.x, 0);
    EXPECT_EQ(best.score, s0);
}

// The vector sums kernel gives the portable kernel's maps and best offsets
// byte for byte, for every width around its eight-pixel steps, with and
// without zero model pixels.
TEST(CorrelationScan, VectorKernelEqualsThePortableOne) {
    if (!mv::cpuHasSsse3()) GTEST_SKIP() << "no SSSE3";
    Image image = randomImage(60, 30, 1, 5);
    for (int32_t w = 1; w <= 25; ++w)
        for (bool zeros : {false, true}) {
            Image model = randomImage(w, 1 + w % 7, 1, static_cast<uint32_t>(w));
            if (zeros)
                for (int32_t k = 0; k < w * model->height; k += 2) model->data[(k / w) * model->yInc + k % w] = 0;
            const mv::ModelStats stats = mv::modelStatistics(model.get());
            const int32_t mapW = 60 - w + 1, mapH = 30 - model->height + 1;
            std::vector<uint8_t> portable(static_cast<size_t>(mapW * mapH)), vector(portable.size());
            const mv::ScanBest a = mv::scanImagePortable(image->data, image->yInc, 60, 30, stats, 100, portable.data(), mapW);
            const mv::ScanBest b = mv::scanImage(image->data, image->yInc, 60, 30, stats, 100, vector.data(), mapW);
            EXPECT_EQ(portable, vector) << w << (zeros ? " with zeros" : "");
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.score, b.score);
            // The largest sums: a bright image under a bright dense model.
            Image bright = makeImage(w, model->height, 1, [](int32_t x, int32_t y, int32_t) { return 200 + (x + y) % 56; });
            const mv::ModelStats bs = mv::modelStatistics(bright.get());
            const mv::CorrelationSums p = mv::correlationSumsPortable(bright->data, bright->yInc, bs);
            const mv::CorrelationSums v = mv::correlationSumsSsse3(bright->data, bright->yInc, bs);
            EXPECT_EQ(p.sv, v.sv);
            EXPECT_EQ(p.svv, v.svv);
            EXPECT_EQ(p.swv, v.swv);
        }
    // 255 x 257 pixels of 255: sums close to 2^32, where lanes wrap.
    Image full = makeImage(255, 257, 1, [](int32_t, int32_t, int32_t) { return 255; });
    const mv::ModelStats fs = mv::modelStatistics(full.get());
    const mv::CorrelationSums p = mv::correlationSumsPortable(full->data, full->yInc, fs);
    const mv::CorrelationSums v = mv::correlationSumsSsse3(full->data, full->yInc, fs);
    EXPECT_EQ(p.svv, 255u * 257u * 65025u);
    EXPECT_EQ(v.svv, p.svv);
    EXPECT_EQ(v.swv, p.swv);
}

TEST(CorrelationScan, LimitsAndDegenerateSizes) {
    // 256 x 257 non-zero pixels exceed the limit of the 32-bit sums: score 0.
    Image big = makeImage(256, 257, 1, [](int32_t x, int32_t y, int32_t) { return 1 + (x * 3 + y) % 250; });
    const mv::ModelStats stats = mv::modelStatistics(big.get());
    EXPECT_FALSE(stats.valid);
    EXPECT_EQ(mv::scanRecord(big.get(), stats, 100, nullptr).score, 0);
    // An image smaller than the model has no offsets.
    Image small = randomImage(5, 5, 1, 3);
    Image model = randomImage(6, 2, 1, 4);
    const mv::ScanBest none = mv::scanRecord(small.get(), mv::modelStatistics(model.get()), 100, nullptr);
    EXPECT_EQ(none.score, 0);
    EXPECT_EQ(none.x, 0);
    // A uniform image under the model has no variance: 0, never a division by zero.
    Image flat = makeImage(8, 8, 1, [](int32_t, int32_t, int32_t) { return 77; });
    EXPECT_EQ(mv::scanRecord(flat.get(), mv::modelStatistics(model.get()), 100, nullptr).score, 0);
}

}  // namespace
