// bayer_test.cpp: the three conversions of raw colour-filter images for the
// four pattern types, against a slow reference, on several layouts.
#include "pixel/bayer_kernels.h"
#include "pixel/pixel_layouts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using mvtest::Image;
using Export = int32_t (*)(MVImage*, MVImage**, int32_t);

// The filter colours of the 2 x 2 cell of each type, top line then bottom line.
const char* const kPatterns[4] = {"RGGB", "GRBG", "BGGR", "GBRG"};

char filterAt(int32_t type, int32_t x, int32_t y) { return kPatterns[type][(y & 1) * 2 + (x & 1)]; }

// A green pixel is told apart by the colour that shares its line.
enum class SiteKind { Red, GreenInRedLine, Blue, GreenInBlueLine };

SiteKind kindAt(int32_t type, int32_t x, int32_t y) {
    switch (filterAt(type, x, y)) {
        case 'R': return SiteKind::Red;
        case 'B': return SiteKind::Blue;
        default: return filterAt(type, x + 1, y) == 'R' ? SiteKind::GreenInRedLine : SiteKind::GreenInBlueLine;
    }
}

// Raw values of a mono image read through the public addressing rule.
struct Raw {
    std::vector<uint8_t> v;
    int32_t w, h;
    int at(int32_t x, int32_t y) const { return v[static_cast<size_t>(y * w + x)]; }
};
Raw rawOf(const MVImage* image) { return {mvtest::plane(image, 0), image->width, image->height}; }

// Expected full-resolution colour planes (0 red, 1 green, 2 blue) inside the
// frame; frame pixels keep `frame`.
std::vector<std::vector<uint8_t>> expectedFull(const Raw& r, int32_t type, const std::vector<std::vector<uint8_t>>& frame) {
    std::vector<std::vector<uint8_t>> out = frame;
    for (int32_t y = 2; y <= r.h - 3; ++y)
        for (int32_t x = 2; x <= r.w - 3; ++x) {
            const int p = r.at(x, y), t = r.at(x, y - 1), b = r.at(x, y + 1), l = r.at(x - 1, y),
                      rt = r.at(x + 1, y), tl = r.at(x - 1, y - 1), br = r.at(x + 1, y + 1);
            int red = 0, green = 0, blue = 0;
            switch (kindAt(type, x, y)) {
                case SiteKind::Red: red = p, green = (t + b + l + rt) / 4, blue = (tl + br) / 2; break;
                case SiteKind::GreenInRedLine: red = (l + rt) / 2, green = p, blue = (t + b) / 2; break;
                case SiteKind::Blue: red = (tl + br) / 2, green = (t + b + l + rt) / 4, blue = p; break;
                case SiteKind::GreenInBlueLine: red = (t + b) / 2, green = p, blue = (l + rt) / 2; break;
            }
            const size_t i = static_cast<size_t>(y * r.w + x);
            out[0][i] = static_cast<uint8_t>(red);
            out[1][i] = static_cast<uint8_t>(green);
            out[2][i] = static_cast<uint8_t>(blue);
        }
    return out;
}

std::vector<uint8_t> expectedMono(const Raw& r, int32_t type, std::vector<uint8_t> out) {
    for (int32_t y = 2; y <= r.h - 3; ++y)
        for (int32_t x = 2; x <= r.w - 3; ++x) {
            const int p = r.at(x, y), cross = r.at(x, y - 1) + r.at(x, y + 1) + r.at(x - 1, y) + r.at(x + 1, y);
            const int diagonal = r.at(x - 1, y - 1) + r.at(x + 1, y + 1);
            const SiteKind k = kindAt(type, x, y);
            const int sum = k == SiteKind::Red || k == SiteKind::Blue ? 4 * p + 2 * diagonal + cross : 4 * p + 2 * cross;
            out[static_cast<size_t>(y * r.w + x)] = static_cast<uint8_t>(sum / 12);
        }
    return out;
}

std::vector<std::vector<uint8_t>> expectedHalf(const Raw& r, int32_t type) {
    const int32_t w = r.w / 2, h = r.h / 2;
    std::vector<std::vector<uint8_t>> out(3, std::vector<uint8_t>(static_cast<size_t>(w * h)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int red = 0, blue = 0, greens = 0;
            for (int32_t cy = 0; cy < 2; ++cy)
                for (int32_t cx = 0; cx < 2; ++cx) {
                    const int v = r.at(2 * x + cx, 2 * y + cy);
                    const char c = filterAt(type, cx, cy);
                    if (c == 'R') red = v;
                    else if (c == 'B') blue = v;
                    else greens += v;
                }
            const size_t i = static_cast<size_t>(y * w + x);
            out[0][i] = static_cast<uint8_t>(red);
            out[1][i] = static_cast<uint8_t>(greens / 2);
            out[2][i] = static_cast<uint8_t>(blue);
        }
    return out;
}

std::vector<std::vector<uint8_t>> planesOf(const MVImage* image) {
    std::vector<std::vector<uint8_t>> out;
    for (int32_t p = 0; p < image->planes; ++p) out.push_back(mvtest::plane(image, p));
    return out;
}

struct Size {
    int32_t w, h;
};
const Size kSizes[] = {{5, 5}, {8, 6}, {7, 9}, {641, 6}};

using Planes = std::vector<std::vector<uint8_t>>;

// The three conversions, the shape of their results and their references;
// before is what the destination held (kept in the frame).
struct Conversion {
    const char* name;
    Export run;
    int32_t planes, divisor;
    Planes (*expected)(const Raw&, int32_t type, const Planes& before);
};
const Conversion kConversions[] = {
    {"BayerToColourFull", MV_BayerToColourFull, 3, 1, expectedFull},
    {"BayerToMono", MV_BayerToMono, 1, 1,
     [](const Raw& r, int32_t type, const Planes& before) { return Planes{expectedMono(r, type, before[0])}; }},
    {"BayerToColourHalf", MV_BayerToColourHalf, 3, 2,
     [](const Raw& r, int32_t type, const Planes&) { return expectedHalf(r, type); }},
};

// Runs one conversion of a random raw image of the given size from layout ls
// into layout ld and compares the whole destination with the reference.
void expectConversion(const Conversion& c, int32_t type, Size size, const pixeltest::Layout& ls,
                      const pixeltest::Layout& ld, uint32_t seed) {
    SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type) + ", " + std::to_string(size.w) + " x " +
                 std::to_string(size.h) + ", src " + ls.what + ", dest " + ld.what);
    const int32_t dw = size.w / c.divisor, dh = size.h / c.divisor;
    Image raw = mvtest::randomImage(size.w, size.h, 1, seed);
    Image before = mvtest::randomImage(dw, dh, c.planes, 5);
    pixeltest::LaidOut s = pixeltest::layOut(ls, size.w, size.h, 1, raw.get());
    pixeltest::LaidOut d = pixeltest::layOut(ld, dw, dh, c.planes, before.get());
    MVImage* dst = d.image;
    ASSERT_EQ(c.run(s.image, &dst, type), MV_OK);
    EXPECT_EQ(planesOf(dst), c.expected(rawOf(raw.get()), type, planesOf(before.get())));
    pixeltest::expectGuardKept(d);
}

// Every type, source and destination layout and size against the reference,
// for both interpolating conversions; the frame keeps what the destination held.
TEST(Bayer, InterpolationMatchesTheReference) {
    const auto& all = pixeltest::layouts();
    for (const Conversion& c : kConversions) {
        if (c.divisor != 1) continue;
        for (int32_t type = 0; type < 4; ++type)
            for (const Size& size : kSizes)
                for (size_t i = 0; i < all.size(); ++i)
                    expectConversion(c, type, size, all[i], all[(i + 2 + static_cast<size_t>(c.planes)) % all.size()],
                                     static_cast<uint32_t>(17 * type + i));
    }
}

// Consecutive source bytes into an interleaved destination take the line
// kernels: widths below, at and across their block sizes, an odd offset in
// a parent image, both plane orders; one strided source beside them for the
// general steps.
TEST(Bayer, FastPathMatchesTheReference) {
    const auto& all = pixeltest::layouts();
    struct Pair {
        size_t src, dst;
    };
    const Pair pairs[] = {{0, 0}, {1, 1}, {0, 2}, {2, 1}, {6, 0}};
    for (const Conversion& c : kConversions)
        for (int32_t type = 0; type < 4; ++type)
            for (int32_t width : {5, 6, 7, 33, 641, 1024})
                for (const Pair& pair : pairs)
                    expectConversion(c, type, Size{width, 7}, all[pair.src], all[pair.dst],
                                     static_cast<uint32_t>(width + type));
}

TEST(Bayer, HalfColourMatchesTheReference) {
    const auto& all = pixeltest::layouts();
    const Size sizes[] = {{5, 3}, {2, 2}, {8, 6}, {641, 5}};
    for (int32_t type = 0; type < 4; ++type)
        for (const Size& size : sizes)
            for (size_t i = 0; i < all.size(); ++i) {
                const auto& ls = all[i];
                const auto& ld = all[(i + 1) % all.size()];
                SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(size.w) + " x " +
                             std::to_string(size.h) + ", src " + ls.what + ", dest " + ld.what);
                Image raw = mvtest::randomImage(size.w, size.h, 1, static_cast<uint32_t>(7 * type + i));
                pixeltest::LaidOut s = pixeltest::layOut(ls, size.w, size.h, 1, raw.get());
                pixeltest::LaidOut d = pixeltest::layOut(ld, size.w / 2, size.h / 2, 3);
                MVImage* dst = d.image;
                ASSERT_EQ(MV_BayerToColourHalf(s.image, &dst, type), MV_OK);
                EXPECT_EQ(planesOf(dst), expectedHalf(rawOf(raw.get()), type));
                pixeltest::expectGuardKept(d);
            }
}

// The kernel sets that this CPU can run; the portable one is the reference.
struct KernelSet {
    const char* name;
    const mv::BayerKernels* kernels;
};

std::vector<KernelSet> kernelSets() {
    std::vector<KernelSet> sets = {{"portable", &mv::portableBayerKernels()}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3") && mv::ssse3BayerKernels() != nullptr)
        sets.push_back({"ssse3", mv::ssse3BayerKernels()});
    if (__builtin_cpu_supports("avx2") && mv::avx2BayerKernels() != nullptr)
        sets.push_back({"avx2", mv::avx2BayerKernels()});
#endif
    return sets;
}

// Line y of a raw image, columns first .. first + count - 1, in a buffer of
// exactly that size, so that a read beyond what a kernel may touch leaves
// the allocation.
std::vector<uint8_t> lineOf(const Raw& r, int32_t y, int32_t first, int32_t count) {
    const auto begin = r.v.begin() + (y * r.w + first);
    return std::vector<uint8_t>(begin, begin + count);
}

// Pixels first .. first + n - 1 of line y of the given planes, interleaved in
// memory order.
std::vector<uint8_t> interleavedLine(const Planes& planes, int32_t width, int32_t y, int32_t first, int32_t n,
                                     bool redFirst) {
    std::vector<uint8_t> out;
    for (int32_t x = first; x < first + n; ++x)
        for (int32_t p : {redFirst ? 0 : 2, 1, redFirst ? 2 : 0})
            out.push_back(planes[static_cast<size_t>(p)][static_cast<size_t>(y * width + x)]);
    return out;
}

// Every kernel of every set on one line against the reference of the whole
// image, for every first class and plane order, at lengths around the block
// sizes (16 and 32 pixels), so that the last block overlaps by an odd and an
// even number of pixels.
TEST(BayerKernels, EveryKernelSetMatchesTheReference) {
    const int32_t lengths[] = {0, 1, 2, 15, 16, 17, 18, 31, 32, 33, 34, 47, 63, 64, 65, 66, 97, 1021};
    for (const KernelSet& set : kernelSets())
        for (int32_t n : lengths)
            for (int32_t type = 0; type < 4; ++type) {
                SCOPED_TRACE(std::string(set.name) + ", n " + std::to_string(n) + ", type " + std::to_string(type));
                const auto seed = static_cast<uint32_t>(n * 4 + type);
                // Line 2 of a five-line image: its first pixel, at column 2,
                // has the class `type`. The kernels see columns 1 .. n + 2.
                Image image = mvtest::randomImage(n + 4, 5, 1, seed);
                const Raw raw = rawOf(image.get());
                std::vector<uint8_t> u = lineOf(raw, 1, 1, n + 2), m = lineOf(raw, 2, 1, n + 2),
                                     w = lineOf(raw, 3, 1, n + 2);
                const Planes blank(3, std::vector<uint8_t>(raw.v.size()));
                const Planes full = expectedFull(raw, type, blank);
                for (bool redFirst : {false, true}) {
                    std::vector<uint8_t> d(static_cast<size_t>(3 * n));
                    set.kernels->full(u.data() + 1, m.data() + 1, w.data() + 1, d.data(), n, type, redFirst);
                    EXPECT_EQ(d, interleavedLine(full, raw.w, 2, 2, n, redFirst)) << "full, red first " << redFirst;
                }
                std::vector<uint8_t> grey(static_cast<size_t>(n));
                set.kernels->mono(u.data() + 1, m.data() + 1, w.data() + 1, grey.data(), n, type);
                const std::vector<uint8_t> mono = expectedMono(raw, type, blank[0]);
                const auto line2 = mono.begin() + (2 * raw.w + 2);
                EXPECT_EQ(grey, std::vector<uint8_t>(line2, line2 + n)) << "mono";

                // n cells of a two-line image of width 2n.
                Image cells = mvtest::randomImage(2 * n, 2, 1, seed);
                const Raw cellRaw = rawOf(cells.get());
                const std::vector<uint8_t> top = lineOf(cellRaw, 0, 0, 2 * n), bottom = lineOf(cellRaw, 1, 0, 2 * n);
                const Planes half = n > 0 ? expectedHalf(cellRaw, type) : Planes(3);
                for (bool redFirst : {false, true}) {
                    std::vector<uint8_t> d(static_cast<size_t>(3 * n));
                    set.kernels->half(top.data(), bottom.data(), d.data(), n, type, redFirst);
                    EXPECT_EQ(d, interleavedLine(half, n, 0, 0, n, redFirst)) << "half, red first " << redFirst;
                }
            }
}

// The vector kernels against the portable kernel on long random lines, with
// the lines at every offset from a vector boundary.
TEST(BayerKernels, VectorKernelsMatchThePortableKernel) {
    const mv::BayerKernels& portable = mv::portableBayerKernels();
    const int32_t n = 301;
    std::mt19937 rng(7);
    std::vector<uint8_t> source(static_cast<size_t>(3 * (n + 64)));
    for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
    for (const KernelSet& set : kernelSets()) {
        if (set.kernels == &portable) continue;
        for (int32_t offset = 0; offset < 32; ++offset)
            for (int32_t firstClass = 0; firstClass < 4; ++firstClass) {
                SCOPED_TRACE(std::string(set.name) + ", offset " + std::to_string(offset) + ", class " +
                             std::to_string(firstClass));
                const uint8_t* u = source.data() + 1 + offset;
                const uint8_t* m = u + n + 40;
                const uint8_t* w = m + n + 17;
                std::vector<uint8_t> got(static_cast<size_t>(3 * n + 32)), want = got;
                set.kernels->full(u, m, w, got.data() + offset, n, firstClass, firstClass < 2);
                portable.full(u, m, w, want.data() + offset, n, firstClass, firstClass < 2);
                EXPECT_EQ(got, want) << "full";
                set.kernels->mono(u, m, w, got.data() + offset, n, firstClass);
                portable.mono(u, m, w, want.data() + offset, n, firstClass);
                EXPECT_EQ(got, want) << "mono";
                set.kernels->half(u, w, got.data() + offset, n / 2, firstClass, firstClass >= 2);
                portable.half(u, w, want.data() + offset, n / 2, firstClass, firstClass >= 2);
                EXPECT_EQ(got, want) << "half";
            }
    }
}

// Literal values from the pattern table, independent of the reference above.
TEST(Bayer, SitesOfThePatternTable) {
    // Each pixel's value tells its position: 10 * line + column.
    Image raw = mvtest::makeImage(7, 6, 1, [](int32_t x, int32_t y, int32_t) { return 10 * y + x; });
    Image type0, type2;
    ASSERT_EQ(MV_BayerToColourFull(raw.get(), type0.out(), 0), MV_OK);
    ASSERT_EQ(MV_BayerToColourFull(raw.get(), type2.out(), 2), MV_OK);
    auto at = [](const Image& image, int32_t x, int32_t y, int32_t p) {
        return static_cast<int>(image->data[y * image->yInc + x * image->xInc + p * image->planeInc]);
    };
    EXPECT_EQ(at(type0, 2, 2, 0), 22) << "type 0, (2, 2) is red: red is the pixel";
    EXPECT_EQ(at(type0, 2, 2, 2), (11 + 33) / 2) << "blue from the main diagonal only";
    EXPECT_EQ(at(type0, 3, 2, 1), 23) << "type 0, (3, 2) is green in a red line";
    EXPECT_EQ(at(type0, 3, 2, 0), (22 + 24) / 2) << "red from left and right";
    EXPECT_EQ(at(type2, 3, 2, 2), (22 + 24) / 2) << "type 2, (3, 2) is green with blue left and right";
    EXPECT_EQ(at(type2, 2, 2, 2), 22) << "type 2, (2, 2) is blue";
}

TEST(Bayer, UniformRawGivesTheSameValueEverywhereInside) {
    Image raw = mvtest::makeImage(9, 8, 1, [](int32_t, int32_t, int32_t) { return 90; });
    for (int32_t type = 0; type < 4; ++type) {
        Image full, mono, half;
        ASSERT_EQ(MV_BayerToColourFull(raw.get(), full.out(), type), MV_OK);
        ASSERT_EQ(MV_BayerToMono(raw.get(), mono.out(), type), MV_OK);
        ASSERT_EQ(MV_BayerToColourHalf(raw.get(), half.out(), type), MV_OK);
        for (int32_t y = 2; y <= 5; ++y)
            for (int32_t x = 2; x <= 6; ++x) {
                for (int32_t p = 0; p < 3; ++p)
                    EXPECT_EQ(full->data[y * full->yInc + x * 3 - p], 90) << type << ": " << x << "," << y;
                EXPECT_EQ(mono->data[y * mono->yInc + x], 90) << type << ": " << x << "," << y;
            }
        EXPECT_EQ(mvtest::allPlanes(half.get()), std::vector<uint8_t>(4 * 4 * 3, 90));
    }
}

// Images too small for an interior are accepted and left as they were.
TEST(Bayer, SmallImagesHaveNoInterior) {
    for (Size size : {Size{4, 9}, Size{9, 4}, Size{1, 1}}) {
        Image raw = mvtest::randomImage(size.w, size.h, 1, 3);
        Image full = mvtest::randomImage(size.w, size.h, 3, 4), mono = mvtest::randomImage(size.w, size.h, 1, 5);
        const auto fullBefore = mvtest::allPlanes(full.get()), monoBefore = mvtest::allPlanes(mono.get());
        MVImage* f = full.get();
        MVImage* m = mono.get();
        EXPECT_EQ(MV_BayerToColourFull(raw.get(), &f, 0), MV_OK);
        EXPECT_EQ(MV_BayerToMono(raw.get(), &m, 0), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(full.get()), fullBefore);
        EXPECT_EQ(mvtest::allPlanes(mono.get()), monoBefore);
    }
}

// The grey conversion into its own source reads the original neighbours.
TEST(Bayer, MonoIntoItsOwnSource) {
    Image raw = mvtest::randomImage(641, 7, 1, 12);
    const Raw original = rawOf(raw.get());
    MVImage* self = raw.get();
    ASSERT_EQ(MV_BayerToMono(raw.get(), &self, 1), MV_OK);
    EXPECT_EQ(mvtest::plane(raw.get(), 0), expectedMono(original, 1, original.v));
}

TEST(Bayer, NewDestinationSizes) {
    Image raw = mvtest::randomImage(5, 3, 1, 1);
    struct Case {
        Export run;
        int32_t width, height, planes;
        const char* what;
    };
    const Case cases[] = {
        {MV_BayerToColourHalf, 2, 1, 3, "half size, rounded down"},
        {MV_BayerToColourFull, 5, 3, 3, "full size colour"},
        {MV_BayerToMono, 5, 3, 1, "full size grey"},
    };
    for (const Case& c : cases) {
        Image dest;
        ASSERT_EQ(c.run(raw.get(), dest.out(), 0), MV_OK) << c.what;
        EXPECT_EQ(dest->width, c.width) << c.what;
        EXPECT_EQ(dest->height, c.height) << c.what;
        EXPECT_EQ(dest->planes, c.planes) << c.what;
    }
}

TEST(Bayer, ResultCodes) {
    Image raw = mvtest::randomImage(8, 6, 1, 1), colour = mvtest::randomImage(8, 6, 3, 2), empty;
    Image monoDest = mvtest::randomImage(8, 6, 1, 3), colourDest = mvtest::randomImage(8, 6, 3, 4);
    Image wrongSize = mvtest::randomImage(7, 6, 3, 5), wrongMono = mvtest::randomImage(8, 5, 1, 6);
    MV_CreateEmptyImage(empty.out());
    MVImage stray{};
    struct Case {
        const char* what;
        Export run;
        MVImage* src;
        MVImage* dest;  // none: the caller's variable holds none
        int32_t type;
        int32_t expected;
    };
    const Case cases[] = {
        {"source none", MV_BayerToColourFull, nullptr, nullptr, 0, MV_ERR_PARAMETERS},
        {"source unregistered", MV_BayerToMono, &stray, nullptr, 0, MV_ERR_INTERNAL},
        {"destination unregistered", MV_BayerToColourHalf, raw.get(), &stray, 0, MV_ERR_INTERNAL},
        {"source without pixels", MV_BayerToColourFull, empty.get(), nullptr, 0, MV_ERR_PARAMETERS},
        {"type 4", MV_BayerToColourFull, raw.get(), nullptr, 4, MV_ERR_PARAMETERS},
        {"type -1", MV_BayerToColourHalf, raw.get(), nullptr, -1, MV_ERR_PARAMETERS},
        {"colour source", MV_BayerToMono, colour.get(), nullptr, 0, MV_ERR_PARAMETERS},
        {"mono destination for colour", MV_BayerToColourFull, raw.get(), monoDest.get(), 0, MV_ERR_PARAMETERS},
        {"mono destination for half colour", MV_BayerToColourHalf, raw.get(), monoDest.get(), 0,
         MV_ERR_PARAMETERS},
        {"colour destination for grey", MV_BayerToMono, raw.get(), colourDest.get(), 0, MV_ERR_PARAMETERS},
        {"colour destination of the wrong width", MV_BayerToColourFull, raw.get(), wrongSize.get(), 0,
         MV_ERR_DIMENSIONS},
        {"half colour destination of full size", MV_BayerToColourHalf, raw.get(), colourDest.get(), 0,
         MV_ERR_DIMENSIONS},
        {"grey destination of the wrong height", MV_BayerToMono, raw.get(), wrongMono.get(), 0, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        Image created;
        MVImage* variable = c.dest;
        std::vector<uint8_t> before;
        if (c.dest != nullptr && c.dest != &stray) before = mvtest::allPlanes(c.dest);
        EXPECT_EQ(c.run(c.src, &variable, c.type), c.expected) << c.what;
        if (c.dest == nullptr) {
            *created.out() = variable;  // owned by the test from here
            const bool madeBeforeTests = c.src != nullptr && c.src != &stray;
            EXPECT_EQ(variable != nullptr, madeBeforeTests) << c.what;
        } else if (c.dest != &stray) {
            EXPECT_EQ(mvtest::allPlanes(c.dest), before) << c.what << ": nothing written";
        }
    }
}

}  // namespace
