// correlation_test.cpp: cyclic line correlation, the histogram and line shift
// measures, and the band of strongest column contrast.
#include "measure/measure_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace measuretest;
using mvtest::Image;
using mvtest::makeImage;

// A one-row image per plane from literal values (planes x width).
Image rowImage(const std::vector<std::vector<int>>& planes, int32_t height = 1) {
    // The first plane sets the width, so the other planes must be at least as long. The value does
    // not depend on y, so with a larger height the rows repeat.
    return makeImage(static_cast<int32_t>(planes[0].size()), height, static_cast<int32_t>(planes.size()),
                     [&](int32_t x, int32_t, int32_t p) { return planes[static_cast<size_t>(p)][static_cast<size_t>(x)]; });
}

// ---- Linear correlation ----

struct Linear {
    // Compared exactly, the double included: the expected ratios are small whole numbers, the
    // reference's own single division or the untouched start value.
    int32_t rc, shift;
    double ratio;
    bool operator==(const Linear&) const = default;
};
// gtest uses this to print both sides when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Linear& l) {
    return os << "{rc " << l.rc << ", shift " << l.shift << ", ratio " << l.ratio << "}";
}

Linear linearOf(MVImage* first, MVImage* second) {
    // Start values that no successful call gives: a shift is at least 0 and a ratio of unsigned
    // sums is not negative, so a refusal that writes something shows up.
    Linear l{-1, -7, -7.5};
    l.rc = MV_LinearCorrelation(first, second, &l.shift, &l.ratio);
    return l;
}

// From the definition: unsigned 32-bit running sums compared after each plane.
Linear referenceLinear(const MVImage* first, const MVImage* second) {
    const uint32_t w = static_cast<uint32_t>(first->width);
    // The start value wraps in 32 bits: 65537 x 65536 leaves 65536, but 65536 x 65536 leaves 0,
    // and no sum can go below that.
    uint32_t best = 0, minimum = w * 65536u;
    int32_t shift = 0;
    for (int32_t s = 0; s < first->width; ++s) {
        uint32_t sum = 0;
        for (int32_t p = 0; p < first->planes; ++p) {
            // The second line is laid over the first from column s on and wraps round at the first
            // one's end. Row 0 alone takes part, whatever the height.
            for (int32_t k = 0; k < second->width; ++k)
                sum += static_cast<uint32_t>(pixelOf(first, (k + s) % first->width, 0, p) * pixelOf(second, k, 0, p));
            // The comparison sits inside the plane loop, so the partial sums of a colour image
            // compete as well; moving it behind the loop would change the minimum. Equal sums keep
            // the smaller shift.
            if (sum > best) {
                best = sum;
                shift = s;
            }
            if (sum < minimum) minimum = sum;
        }
    }
    // A minimum of 0 gives the ratio 0.0 instead of a division by zero. That happens when some
    // running sum is 0 or when the start value has wrapped to 0.
    return {MV_OK, shift, minimum == 0 ? 0.0 : static_cast<double>(best) / minimum};
}

TEST(LinearCorrelation, LiteralCases) {
    // S(s) = first[(1 + s) mod 4]: 2, 3, 4, 1, so the best shift is 2 and 4 / 1.
    Image first = rowImage({{1, 2, 3, 4}});
    Image second = rowImage({{0, 1}});
    EXPECT_EQ(linearOf(first.get(), second.get()), (Linear{MV_OK, 2, 4.0}));
    // After plane 0 of shift 0 the running sum is 1, the minimum; the total 11
    // of shift 0 is the best.
    Image colourFirst = rowImage({{1, 2}, {10, 0}, {0, 0}});
    Image colourSecond = rowImage({{1}, {1}, {1}});
    // Shift 1 has the running sums 2, 2, 2, which beat neither value, so the ratio is 11 / 1.
    EXPECT_EQ(linearOf(colourFirst.get(), colourSecond.get()), (Linear{MV_OK, 0, 11.0}));
    // W x 65536 is formed in 32 bits: 0 for W = 65536, so the minimum is 0.
    for (int32_t w : {65536, 65537}) {
        SCOPED_TRACE(w);
        Image wide = makeImage(w, 1, 1, [](int32_t, int32_t, int32_t) { return 255; });
        Image one = rowImage({{1}});
        // Each shift sums to 255. At width 65537 the start value 65536 gives way to 255, and the
        // ratio is 255 / 255 = 1.
        EXPECT_EQ(linearOf(wide.get(), one.get()), (Linear{MV_OK, 0, w == 65536 ? 0.0 : 1.0}));
    }
}

TEST(LinearCorrelation, MatchesTheDefinitionOnEveryLayout) {
    uint32_t seed = 60;
    for (int32_t planes : {1, 3})
        for (int32_t w2 : {1, 17, 40}) {
            SCOPED_TRACE(std::to_string(planes) + " planes, second " + std::to_string(w2) + " wide");
            // Both images have further rows of random levels while the reference reads row 0
            // alone, so a call that took in other rows would differ. A width of 40 is the limit
            // here, as the second image may not be wider than the first.
            Image second = mvtest::randomImage(w2, 2, planes, seed++);
            onEveryLayout(40, 3, planes, seed, [&](const MVImage* content, MVImage* first) {
                // The reference reads content, while the call gets the image handed over beside
                // it; the result must not depend on how that one is laid out.
                EXPECT_EQ(linearOf(first, second.get()), referenceLinear(content, second.get()));
            });
        }
}

TEST(LinearCorrelation, RefusalsWriteNothing) {
    Image first = mvtest::randomImage(10, 1, 3, 1);
    Image mono = mvtest::randomImage(5, 1, 1, 2);
    Image wider = mvtest::randomImage(11, 1, 3, 3);
    BadHandles bad;
    const Linear untouched{MV_ERR_PARAMETERS, -7, -7.5};
    // The plane counts differ here, 3 against 1; in the next call it is the width, 11 against 10.
    EXPECT_EQ(linearOf(first.get(), mono.get()), untouched);
    EXPECT_EQ(linearOf(first.get(), wider.get()), untouched);
    for (const BadHandle& handle : bad.list()) {
        SCOPED_TRACE(handle.what);
        EXPECT_EQ(linearOf(first.get(), handle.image), (Linear{handle.code, -7, -7.5}));
        EXPECT_EQ(linearOf(handle.image, first.get()), (Linear{handle.code, -7, -7.5}));
    }
    // The second image is checked first.
    MVImage stranger{};
    EXPECT_EQ(linearOf(nullptr, &stranger).rc, MV_ERR_INTERNAL);
    int32_t shift = -7;
    double ratio = -7.5;
    // Passing one image twice leaves the null address as the sole reason to refuse. The other
    // output must keep its start value.
    EXPECT_EQ(MV_LinearCorrelation(first.get(), first.get(), nullptr, &ratio), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_LinearCorrelation(first.get(), first.get(), &shift, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(ratio, -7.5);
    EXPECT_EQ(shift, -7);
}

// ---- Correlate3 and Correlate1 ----

struct Measured {
    int32_t rc;
    double value;
    bool operator==(const Measured&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Measured& m) {
    return os << "{rc " << m.rc << ", value " << m.value << "}";
}

using MeasureExport = int32_t (*)(MVImage*, MVImage*, double*);

Measured measure(MeasureExport run, MVImage* first, MVImage* second) {
    Measured m{-1, -3.25};
    // Successful results are shifts turned into degrees and so not negative, which makes -3.25 a
    // mark for an unwritten value.
    m.rc = run(first, second, &m.value);
    return m;
}

TEST(Correlate3, LiteralCases) {
    struct Case {
        const char* what;
        std::vector<int> first, second;
        Measured expected;
    };
    // In the case with the wider first image the cycle is 3 long: the 9 at index 1 meets the 9 at
    // index 2 for a = 1, giving 1 x 360 / 3 = 120. The 200 at index 3 lies beyond the second
    // image's width and takes no part.
    const Case cases[] = {
        // T(a) = 5 x second[(2 + a) mod 4] is largest (25) at a = 2: 2 x 360 / 4.
        {"one peak", {0, 0, 5, 0}, {5, 0, 0, 0}, {MV_OK, 180.0}},
        {"equal sums: the first shift wins", {1, 1, 1}, {1, 1, 1}, {MV_OK, 0.0}},
        {"no positive sum", {0, 0, 0}, {4, 5, 6}, {MV_OK, 0.0}},
        // Best at a = 1 of 7: 360 div 7 = 51.
        {"integer division", {0, 9, 0, 0, 0, 0, 0}, {0, 0, 9, 0, 0, 0, 0}, {MV_OK, 51.0}},
        {"a wider first image reads its first W2 bytes", {0, 9, 0, 200}, {0, 0, 9}, {MV_OK, 120.0}},
        {"a first image narrower than the second is refused", {1, 2}, {1, 2, 3}, {MV_ERR_PARAMETERS, -3.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Colour images with other planes and rows that must not be read.
        Image first = makeImage(static_cast<int32_t>(c.first.size()), 2, 3, [&](int32_t x, int32_t y, int32_t p) {
            return y == 0 && p == 0 ? c.first[static_cast<size_t>(x)] : 255;
        });
        Image second = makeImage(static_cast<int32_t>(c.second.size()), 2, 3, [&](int32_t x, int32_t y, int32_t p) {
            return y == 0 && p == 0 ? c.second[static_cast<size_t>(x)] : 255;
        });
        EXPECT_EQ(measure(MV_Correlate3, first.get(), second.get()), c.expected);
    }
}

TEST(Correlate3, SecondImageWiderThanTheTableIsRefused) {
    // With 1600 columns the first image is wider than either second one, so a first image that is
    // too narrow cannot be the reason for the refusal. The limit lies between 1500, accepted, and
    // 1501.
    Image first = makeImage(1600, 1, 1, [](int32_t x, int32_t, int32_t) { return x % 7; });
    Image fits = makeImage(1500, 1, 1, [](int32_t x, int32_t, int32_t) { return x == 3 ? 1 : 0; });
    Image wide = makeImage(1501, 1, 1, [](int32_t, int32_t, int32_t) { return 1; });
    EXPECT_EQ(measure(MV_Correlate3, first.get(), wide.get()), (Measured{MV_ERR_PARAMETERS, -3.25}));
    EXPECT_EQ(measure(MV_Correlate3, first.get(), fits.get()).rc, MV_OK);
}

// C(s) from the definition, in 64 bits, over plane 0's whole-image histograms.
double referenceCorrelate1(const MVImage* first, const MVImage* second) {
    Histogram h1 = referenceHistogram(first, 0, 0, first->width - 1, first->height - 1);
    Histogram h2 = referenceHistogram(second, 0, 0, second->width - 1, second->height - 1);
    int64_t above = 0;
    // Level 0 is left out of this count, and just the first image is held to the limit of 600.
    for (int i = 1; i < 256; ++i) above += h1[static_cast<size_t>(i)];
    if (above < 600) return 0.0;
    // The mean grey level, cut to a whole number; pixels of level 0 count toward n. The histogram
    // of a whole image is not empty, so n is above 0.
    auto mean = [](const Histogram& h) {
        int64_t n = 0, sum = 0;
        for (int i = 0; i < 256; ++i) {
            n += h[static_cast<size_t>(i)];
            sum += int64_t{i} * h[static_cast<size_t>(i)];
        }
        return sum / n;
    };
    const int64_t m1 = mean(h1), m2 = mean(h2);
    // The count of level 0 is replaced by the very value subtracted below, so its deviation is 0
    // and a large black area cannot drive the result. Both means have to be taken before this, as
    // they need the real count.
    h1[0] = static_cast<int32_t>(m1);
    h2[0] = static_cast<int32_t>(m2);
    int64_t best = 0;
    int entry = 0;
    // Shift 0 is not tried. The entry stays 0 when no shift has a positive sum, and the result is
    // then 0.0.
    for (int s = 1; s < 256; ++s) {
        int64_t c = 0;
        // The mean level is what gets subtracted from the counts, 99 for levels spread evenly over
        // 80 ... 119. Bins with fewer pixels than that give negative factors, and two negatives
        // add a positive amount, so matching empty bins raise the sum too.
        for (int k = 0; k < 256; ++k) c += (h1[static_cast<size_t>((k + s) % 256)] - m1) * (h2[static_cast<size_t>(k)] - m2);
        if (c > best) {
            best = c;
            entry = s;
        }
    }
    // 256 shifts make a full turn: 360 / 256 = 1.40625. The factor is exact in binary, so results
    // can be compared with EXPECT_EQ.
    return entry * 1.40625;
}

TEST(Correlate1, HistogramShiftOfPlaneZero) {
    struct Case {
        const char* what;
        int32_t width, height;
        int (*first)(int32_t x, int32_t y);
        int (*second)(int32_t x, int32_t y);
    };
    // In the last two cases the first image has 9 in row 0 and 0 in row 1, so its width alone sets
    // the number of pixels above 0.
    const Case cases[] = {
        {"levels shifted by 30", 40, 40, [](int32_t x, int32_t y) { return 80 + (x + y) % 40; },
         [](int32_t x, int32_t y) { return 50 + (x + y) % 40; }},
        {"random levels", 64, 48, [](int32_t x, int32_t y) { return (x * 37 + y * 91 + x * y) % 256; },
         [](int32_t x, int32_t y) { return (x * 13 + y * 7) % 200; }},
        {"599 pixels above 0: excluded, 0.0", 599, 2, [](int32_t, int32_t y) { return y == 0 ? 9 : 0; },
         [](int32_t x, int32_t) { return x % 256; }},
        {"600 pixels above 0 are enough", 600, 2, [](int32_t, int32_t y) { return y == 0 ? 9 : 0; },
         [](int32_t x, int32_t) { return x % 256; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image mono1 = makeImage(c.width, c.height, 1, [&](int32_t x, int32_t y, int32_t) { return c.first(x, y); });
        Image mono2 = makeImage(c.width, c.height, 1, [&](int32_t x, int32_t y, int32_t) { return c.second(x, y); });
        // Computed once from the mono images and used for the colour run too. That run pairs a
        // colour image with a mono one, which MV_LinearCorrelation would refuse.
        const double expected = referenceCorrelate1(mono1.get(), mono2.get());
        EXPECT_EQ(measure(MV_Correlate1, mono1.get(), mono2.get()), (Measured{MV_OK, expected}));
        // Every plane's entry is plane 0's, so colour gives the same value.
        Image colour1 = makeImage(c.width, c.height, 3, [&](int32_t x, int32_t y, int32_t p) {
            return p == 0 ? c.first(x, y) : 200;
        });
        EXPECT_EQ(measure(MV_Correlate1, colour1.get(), mono2.get()), (Measured{MV_OK, expected}));
    }
    // Levels 80 ... 119 against 50 ... 89: a shift of 30 bins one way, 226 the other.
    Image a = makeImage(40, 40, 1, [](int32_t x, int32_t y, int32_t) { return 80 + (x + y) % 40; });
    Image b = makeImage(40, 40, 1, [](int32_t x, int32_t y, int32_t) { return 50 + (x + y) % 40; });
    EXPECT_EQ(measure(MV_Correlate1, a.get(), b.get()), (Measured{MV_OK, 30 * 1.40625}));
    // With the images swapped, bin 80 of the second has to meet bin 50 of the first: (80 + 226)
    // mod 256 = 50.
    EXPECT_EQ(measure(MV_Correlate1, b.get(), a.get()), (Measured{MV_OK, 226 * 1.40625}));
}

TEST(Correlate1And3, HandlesAreChecked) {
    Image image = mvtest::randomImage(30, 30, 1, 5);
    BadHandles bad;
    for (MeasureExport run : {MV_Correlate1, MV_Correlate3})
        for (const BadHandle& handle : bad.list()) {
            SCOPED_TRACE(handle.what);
            EXPECT_EQ(measure(run, handle.image, image.get()), (Measured{handle.code, -3.25}));
            EXPECT_EQ(measure(run, image.get(), handle.image), (Measured{handle.code, -3.25}));
            EXPECT_EQ(run(image.get(), image.get(), nullptr), MV_ERR_PARAMETERS);
        }
}

// ---- Band of strongest column contrast ----

int32_t bandOf(MVImage* image, int32_t bandHeight, int32_t& rc) {
    // -5 is no band index, so an unwritten result shows. The code travels through rc, so a caller
    // must finish the statement that calls bandOf before it reads rc.
    int32_t index = -5;
    rc = MV_AutoBand(image, bandHeight, &index);
    return index;
}

TEST(AutoBand, BandsAndCodes) {
    // Bands of two rows: 0 flat, 1 with contrast 600, 2 (the last, never
    // scored) with 1530, 3 with 600 again.
    const std::vector<std::vector<int>> rows = {{5, 5, 5, 5},     {5, 5, 5, 5},     {0, 100, 0, 100},
                                                {0, 100, 0, 100}, {0, 255, 0, 255}, {0, 255, 0, 255},
                                                {0, 100, 0, 100}, {0, 100, 0, 100}, {0, 255, 0, 255}};
    auto image = [&](int32_t height, int32_t planes) {
        return makeImage(4, height, planes, [&](int32_t x, int32_t y, int32_t p) {
            // The other planes hold the same ramp in each row, which would give equal bands;
            // scoring one of them would miss the expected index.
            return p == 0 ? rows[static_cast<size_t>(y)][static_cast<size_t>(x)] : 255 - x;
        });
    };
    struct Case {
        const char* what;
        int32_t height, bandHeight, code, expected;
    };
    // Contrast adds up the steps between neighbours: 0, 100, 0, 100 has three steps of 100, so 300
    // a row and 600 for two rows. With bands of three rows, band 1 covers rows 3 ... 5 and gets
    // 300 + 765 + 765 = 1830 against 300 for band 0. A negative height succeeds with index 0,
    // while height 0 is refused and writes nothing.
    const Case cases[] = {
        {"the last band is not scored", 6, 2, MV_OK, 1},
        {"a stronger band that is not last wins", 8, 2, MV_OK, 2},
        {"a later band of equal score does not replace", 9, 2, MV_OK, 2},
        {"one band: nothing scored", 6, 6, MV_OK, 0},
        {"bands of three rows", 9, 3, MV_OK, 1},
        {"a negative band height scores no band", 9, -2, MV_OK, 0},
        {"band height 0 is refused", 9, 0, MV_ERR_INTERNAL, -5},
    };
    for (const Case& c : cases)
        for (int32_t planes : {1, 3}) {
            SCOPED_TRACE(std::string(c.what) + (planes == 3 ? ", colour" : ", mono"));
            Image src = image(c.height, planes);
            int32_t rc = -1;
            EXPECT_EQ(bandOf(src.get(), c.bandHeight, rc), c.expected);
            EXPECT_EQ(rc, c.code);
        }
    BadHandles bad;
    for (const BadHandle& handle : bad.list()) {
        SCOPED_TRACE(handle.what);
        int32_t rc = -1;
        EXPECT_EQ(bandOf(handle.image, 2, rc), -5);
        EXPECT_EQ(rc, handle.code);
    }
    Image src = image(6, 1);
    EXPECT_EQ(MV_AutoBand(src.get(), 2, nullptr), MV_ERR_PARAMETERS);
}

}  // namespace
