// gradients_test.cpp: the plane maximum, angle code, emboss, ring and
// Laplacian filters against references written from their definitions.
#include "filter/filter_support.h"
#include "filter/angle_kernels.h"
#include "filter/gradients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using filtertest::Planes;
using mvtest::Image;

struct Window {
    int tl, t, tr, l, c, r, bl, b, br;
};
// The braces fill Window by position, so its fields must stay in reading order. The pixel needs a
// neighbour on every side, because Planes::at checks no bounds.
Window windowAt(const Planes& s, int32_t x, int32_t y, int32_t p) {
    auto v = [&](int32_t dx, int32_t dy) { return s.at(x + dx, y + dy, p); };
    return {v(-1, -1), v(0, -1), v(1, -1), v(-1, 0), v(0, 0), v(1, 0), v(-1, 1), v(0, 1), v(1, 1)};
}
// The result can exceed a byte: the largest sum is 6 * 255 = 1530, which gives 382. It is returned
// uncut so that callers can compare the full value before they keep the low 8 bits.
int sobelOf(const Window& w) {
    const int gx = (w.tl + 2 * w.l + w.bl) - (w.tr + 2 * w.r + w.br);
    const int gy = (w.tl + 2 * w.t + w.tr) - (w.bl + 2 * w.b + w.br);
    return (std::abs(gx) + std::abs(gy)) / 4;
}

// Frame 0 and value(window) strictly inside the rectangle, on every plane.
template <class Value>
void framedReference(const Planes& s, Planes& d, int32_t l, int32_t t, int32_t r, int32_t b, Value value) {
    // Pixels outside the rectangle keep what d held before. Frame pixels are set to 0 without
    // calling windowAt, so a rectangle may touch the image's edge without a read beyond it.
    for (int32_t p = 0; p < d.planes; ++p)
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
                d.at(x, y, p) = (x == l || x == r || y == t || y == b)
                                    ? 0
                                    : static_cast<uint8_t>(value(windowAt(s, x, y, p)));
}

// The threshold is 64 bits wide because 16 * 2000000000 does not fit in 32. With threshold 0 a
// flat window gives 0, since 0 is not above 0; with -1 it passes the test, and atan2(0, 0) = 0
// turns into code 128.
int angleOf(const Window& w, int64_t threshold) {
    const int ax = 3 * (w.tl + w.bl) + 10 * w.l - 3 * (w.tr + w.br) - 10 * w.r;
    const int ay = 3 * (w.tl + w.tr) + 10 * w.t - 3 * (w.bl + w.br) - 10 * w.b;
    if (std::abs(ax) + std::abs(ay) <= 16 * threshold) return 0;
    return static_cast<int>(std::floor(std::atan2(ax, ay) * 40.42535554534142 + 128));
}

// The difference lies between -382 and 382, so both ends need the clamp. The halving truncates
// toward zero, and a flat window lands on 128.
int embossOf(const Window& w) {
    const int e = ((w.tl + w.l + w.t) - (w.r + w.br + w.b)) / 2;
    return std::clamp(e + 128, 0, 255);
}

TEST(Gradients, AngleAndEmbossMatchTheirDefinitions) {
    // The value -1 covers the case where even flat windows get an angle code.
    for (int32_t threshold : {0, 7, -1}) {
        SCOPED_TRACE("threshold " + std::to_string(threshold));
        filtertest::checkLayouts(
            23, 9, [&](MVImage* s, MVImage** d) { return MV_SobelAngle(s, d, 2, 1, 20, 8, threshold); },
            [&](const Planes& s, Planes& d) {
                framedReference(s, d, 2, 1, 20, 8, [&](const Window& w) { return angleOf(w, threshold); });
            });
    }
    // Four zeros select the whole image, so the reference names its real corners, 16 and 5.
    filtertest::checkLayouts(
        17, 6, [](MVImage* s, MVImage** d) { return MV_SobelEmboss(s, d, 0, 0, 0, 0); },
        [](const Planes& s, Planes& d) { framedReference(s, d, 0, 0, 16, 5, embossOf); });
}

TEST(Gradients, FastAngleCodesEqualTheArctangentForEveryGradientPair) {
    // Every instruction set's codes, each against the arctangent.
    std::vector<std::pair<const char*, const mv::AngleKernels*>> sets = {{"portable", &mv::portableAngleKernels()}};
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked first, because running AVX2 code on one without it would end the test
    // with an illegal instruction.
    if (__builtin_cpu_supports("avx2") && mv::avx2AngleKernels() != nullptr)
        sets.push_back({"avx2", mv::avx2AngleKernels()});
#endif
    // Each gradient component lies within 16 * 255 = 4080 either way, which makes 8161 values.
    // Index i stands for Ay = i - 4080.
    std::vector<int16_t> ax(8161), ay(8161);
    std::vector<uint8_t> expected(8161), codes(8161);
    for (int32_t y = -4080; y <= 4080; ++y) ay[static_cast<size_t>(y + 4080)] = static_cast<int16_t>(y);
    std::vector<int64_t> wrong(sets.size());
    // One pass fixes Ax and runs through all Ay values, so the slow arctangent row is computed
    // once and shared by the kernel sets.
    for (int32_t x = -4080; x <= 4080; ++x) {
        std::fill(ax.begin(), ax.end(), static_cast<int16_t>(x));
        for (int32_t y = -4080; y <= 4080; ++y)
            expected[static_cast<size_t>(y + 4080)] =
                static_cast<uint8_t>(std::floor(std::atan2(x, y) * 40.42535554534142 + 128));
        for (size_t k = 0; k < sets.size(); ++k) {
            mv::angleCodes(ax.data(), ay.data(), 8161, codes.data(), *sets[k].second);
            // Every mismatch is counted, but just the first four of each set are printed; the
            // check after the loops reports the totals.
            for (size_t i = 0; i < codes.size(); ++i)
                if (codes[i] != expected[i] && ++wrong[k] < 5)
                    ADD_FAILURE() << sets[k].first << ": Ax " << x << ", Ay " << static_cast<int>(i) - 4080 << ": "
                                  << int{codes[i]} << " instead of " << int{expected[i]};
        }
    }
    for (size_t k = 0; k < sets.size(); ++k) EXPECT_EQ(wrong[k], 0) << sets[k].first;
}

TEST(Gradients, AngleCodesOfPlainEdges) {
    struct Case {
        const char* what;
        std::initializer_list<std::initializer_list<int>> rows;
        int32_t threshold;
        uint8_t centre;
    };
    // Brighter above gives ax = 0 and ay = 16 * 200 = 3200, angle 0 and code 128. Brighter on the
    // left gives pi / 2, which scales to 63.5, and 191.5 is floored to 191; on the right 64.5
    // becomes 64.
    const Case cases[] = {
        {"brighter above: 128", {{200, 200, 200}, {100, 100, 100}, {0, 0, 0}}, 0, 128},
        {"brighter on the left: 191", {{200, 100, 0}, {200, 100, 0}, {200, 100, 0}}, 0, 191},
        {"brighter on the right: 64", {{0, 100, 200}, {0, 100, 200}, {0, 100, 200}}, 0, 64},
        {"brighter below: 255", {{0, 0, 0}, {100, 100, 100}, {200, 200, 200}}, 0, 255},
        {"flat: no edge", {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, 0, 0},
        {"gradient 16 x 3200 not above 16 x 200", {{200, 200, 200}, {0, 0, 0}, {0, 0, 0}}, 200, 0},
        {"gradient 3200 above 16 x 199", {{200, 200, 200}, {0, 0, 0}, {0, 0, 0}}, 199, 128},
        {"a huge threshold stays a 64-bit test", {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}}, 2000000000, 0},
    };
    for (const Case& c : cases) {
        Image src = mvtest::monoImage(c.rows), dest;
        ASSERT_EQ(MV_SobelAngle(src.get(), dest.out(), 0, 0, 0, 0, c.threshold), MV_OK) << c.what;
        EXPECT_EQ(mvtest::plane(dest.get(), 0),
                  (std::vector<uint8_t>{0, 0, 0, 0, c.centre, 0, 0, 0, 0}))
            << c.what;
    }
    Image flat = mvtest::makeImage(5, 5, 1, [](int32_t, int32_t, int32_t) { return 77; }), emboss;
    ASSERT_EQ(MV_SobelEmboss(flat.get(), emboss.out(), 0, 0, 0, 0), MV_OK);
    // Index 12 is the middle of the 5 x 5 image, clear of the zero frame.
    EXPECT_EQ(mvtest::plane(emboss.get(), 0)[12], 128);
}

TEST(Gradients, SobelToMonoComparesUncutMagnitudes) {
    // Plane 0 gives 300 (stored 44), plane 1 gives 100: 100 > 44 leaves 100;
    // in the other order 300 > 100 leaves 44.
    const int first[3][3] = {{255, 90, 0}, {255, 0, 0}, {255, 0, 0}};
    // At the centre the first picture has gx = 1020 and gy = 180, so 1200 / 4 = 300, and 300 &
    // 0xFF = 44. The second has gx = 400 and gy = 0, which gives 100.
    const int second[3][3] = {{100, 0, 0}, {100, 0, 0}, {100, 0, 0}};
    for (bool swapped : {false, true}) {
        Image src = mvtest::makeImage(3, 3, 3, [&](int32_t x, int32_t y, int32_t p) {
            if (p == 2) return 0;
            // Swapping exchanges planes 0 and 1. Plane 2 is black, so its magnitude 0 cannot
            // replace the held value.
            return (p == 0) != swapped ? first[y][x] : second[y][x];
        });
        Image dest;
        ASSERT_EQ(MV_SobelToMono(src.get(), dest.out(), 0, 0, 0, 0), MV_OK);
        EXPECT_EQ(dest->planes, 1);
        EXPECT_EQ(mvtest::plane(dest.get(), 0)[4], swapped ? 44 : 100) << (swapped ? "100 then 300" : "300 then 100");
    }

    // Any layout: the rectangle 0 first, then the running maximum over planes.
    const auto& all = pixeltest::layouts();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].what);
        Image content = mvtest::randomImage(19, 7, 3, static_cast<uint32_t>(i));
        pixeltest::LaidOut s = pixeltest::layOut(all[i], 19, 7, 3, content.get());
        pixeltest::LaidOut d = pixeltest::layOut(all[(i + 1) % all.size()], 19, 7, 1, nullptr, 0x33);
        const Planes src(content.get());
        // Starting from the destination's own 0x33 filling makes the comparison also prove that
        // pixels outside the rectangle stay untouched.
        Planes expected(d.image);
        for (int32_t y = 1; y <= 6; ++y)
            for (int32_t x = 2; x <= 17; ++x) {
                int held = 0;
                if (x > 2 && x < 17 && y > 1 && y < 6)
                    for (int32_t p = 0; p < 3; ++p) {
                        const int m = sobelOf(windowAt(src, x, y, p));
                        // The uncut magnitude is compared with a held value already cut to a byte,
                        // so the order of the planes matters.
                        if (m > held) held = m & 0xFF;
                    }
                expected.at(x, y) = static_cast<uint8_t>(held);
            }
        MVImage* dst = d.image;
        ASSERT_EQ(MV_SobelToMono(s.image, &dst, 2, 1, 17, 6), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(dst), expected.v);
        pixeltest::expectGuardKept(d);
    }
    Image colour = mvtest::randomImage(5, 5, 3, 1), colourDest;
    MV_CreateImage(colourDest.out(), 5, 5, 3);
    MVImage* cd = colourDest.get();
    EXPECT_EQ(MV_SobelToMono(colour.get(), &cd, 0, 0, 9, 9), MV_ERR_DIMENSIONS) << "planes before the rectangle";
}

// The ring's pixels from the rule, pixel by pixel.
bool inRing(int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b, int32_t ring, int32_t w,
            int32_t h) {
    // Rows 0, 1 and the last one are never in the ring, which also keeps the 3 x 3 window inside
    // the image vertically.
    if (y < t || y > b || y < 2 || y > h - 2) return false;
    const int64_t u = b - t + 1, d = r - l + 1;
    // The ellipse fills the rectangle: e is its centre column, and k, height over width, turns
    // vertical distances into horizontal ones. For the rectangle 3, 2, 26, 17 with ring 3, e is
    // 15.5 and k is 2/3; in row 10 f is 12, so x runs from 4 to 26.
    const double e = static_cast<double>(d) / 2 + l + 0.5, k = static_cast<double>(u) / static_cast<double>(d);
    const int64_t r2 = (u - 2 * ring) * (u - 2 * ring) / 4, c = (y - u / 2 - t) * (y - u / 2 - t);
    const double f = std::sqrt(static_cast<double>(u * u / 4 - c)) / k;
    if (!(x > static_cast<int64_t>(e - f) && x < static_cast<int64_t>(e + f))) return false;
    // This row passes above or below the hole, so the full width counts. Returning here also keeps
    // the next square root from a negative argument.
    if (c >= r2) return true;
    const double hole = std::sqrt(static_cast<double>(r2 - c)) / k;
    // In that example the hole's half width is 7.5, which leaves columns 4 to 8 and 24 to 26. The
    // limits 1 and w - 2 keep column 1 and the last column in the ring even when the hole is as
    // wide as the ellipse, as with ring 0.
    return x <= std::max<int64_t>(1, static_cast<int64_t>(e - hole)) ||
           x > std::min<int64_t>(w - 2, static_cast<int64_t>(e + hole));
}

TEST(Gradients, AnnulusIsTheMagnitudeOnTheRingAndZeroElsewhere) {
    struct Case {
        const char* what;
        int32_t width, height, left, top, right, bottom, ring;
    };
    const Case cases[] = {
        {"ring inside the image", 30, 20, 3, 2, 26, 17, 3},
        {"whole image, width 0: the clamp columns only", 24, 16, 0, 0, 0, 0, 0},
        {"whole image, half the height: the ellipse, last column 0", 24, 16, 0, 0, 0, 0, 8},
        {"negative width", 24, 16, 0, 0, 23, 15, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t l = c.left, t = c.top, r = c.right, b = c.bottom;
        // A right edge of 0 stands for the whole image, but inRing needs the actual corners.
        if (r == 0) r = c.width - 1, b = c.height - 1;
        bool lastColumnInRing = false;
        filtertest::checkLayouts(
            c.width, c.height,
            [&](MVImage* s, MVImage** d) { return MV_SobelFilterAnnulus(s, d, c.left, c.top, c.right, c.bottom, c.ring); },
            [&](const Planes& s, Planes& d) {
                for (int32_t p = 0; p < d.planes; ++p)
                    for (int32_t y = 0; y < d.height; ++y)
                        for (int32_t x = 0; x < d.width; ++x) {
                            const bool ring = inRing(x, y, l, t, r, b, c.ring, c.width, c.height);
                            lastColumnInRing |= ring && x == c.width - 1;
                            // The last column is written as 0 even where the ring reaches it,
                            // because its window would need a column beyond the image.
                            d.at(x, y, p) = ring && x < c.width - 1
                                                ? static_cast<uint8_t>(sobelOf(windowAt(s, x, y, p)) & 0xFF)
                                                : 0;
                        }
            });
        // With ring 8 and height 16 the hole vanishes and the ellipse reaches column 23. Without
        // this check, a changed size could stop exercising the last-column rule unnoticed.
        if (c.ring == 8) {
            EXPECT_TRUE(lastColumnInRing) << "the case reaches the last column";
        }
    }
}

// The Laplacian from its definition: diagonal neighbours that exist.
void laplacianReference(const Planes& s, Planes& d, bool signedResult) {
    for (int32_t p = 0; p < s.planes; ++p)
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                // The centre is weighted by the neighbours found: 4 inside, 2 on an edge, 1 in a
                // corner. An image one pixel wide or high has none, so v is 0 and the result is 0,
                // or 128 when signed.
                int n = 0, sum = 0;
                for (int32_t dy : {-1, 1})
                    for (int32_t dx : {-1, 1})
                        if (x + dx >= 0 && x + dx < s.width && y + dy >= 0 && y + dy < s.height) {
                            ++n;
                            sum += s.at(x + dx, y + dy, p);
                        }
                const int v = n * s.at(x, y, p) - sum;
                d.at(x, y, p) = static_cast<uint8_t>(signedResult ? std::clamp(v / 4 + 128, 0, 255)
                                                                  : std::min(std::abs(v), 255));
            }
}

TEST(Gradients, LaplacianOnEveryLayoutAndSmallImages) {
    // 0x100 has an empty low byte, so it must behave like 0.
    for (int32_t flag : {0, 1, 0x100}) {
        const bool signedResult = (flag & 0xFF) != 0;
        SCOPED_TRACE("signedResult " + std::to_string(flag));
        for (auto [w, h] : {std::pair{21, 6}, std::pair{1, 1}, std::pair{1, 4}, std::pair{5, 1}, std::pair{2, 2}})
            filtertest::checkLayouts(
                w, h, [&](MVImage* s, MVImage** d) { return MV_LaplacianFilter(s, d, flag); },
                [&](const Planes& s, Planes& d) { laplacianReference(s, d, signedResult); });
    }
    // An isolated 100 in black: 255 (|400| limited) and 100 at the diagonals;
    // 228 signed.
    Image dot = mvtest::makeImage(5, 5, 1, [](int32_t x, int32_t y, int32_t) { return x == 2 && y == 2 ? 100 : 0; });
    Image plain, withSign;
    ASSERT_EQ(MV_LaplacianFilter(dot.get(), plain.out(), 0), MV_OK);
    ASSERT_EQ(MV_LaplacianFilter(dot.get(), withSign.out(), 1), MV_OK);
    const auto p = mvtest::plane(plain.get(), 0), q = mvtest::plane(withSign.get(), 0);
    EXPECT_EQ(p[12], 255);
    EXPECT_EQ(p[6], 100);
    // Index 7 is directly above the dot; such neighbours do not enter the sum.
    EXPECT_EQ(p[7], 0);
    // 4 * 100 = 400, and 400 / 4 + 128 = 228.
    EXPECT_EQ(q[12], 228);
    EXPECT_EQ(q[6], 103) << "-100 / 4 + 128";
}

}  // namespace
