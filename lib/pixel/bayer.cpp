// bayer.cpp: raw images of a single-chip colour camera (a repeating 2 x 2
// colour filter) to half-size colour, full-size colour and full-size grey.
#include "bayer_kernels.h"
#include "conversions.h"
#include "frame/rows.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace mv {
namespace {

// Site classes (see bayer_kernels.h).
enum Site : int { kRed = kRedSite, kGreenRed = kGreenRedSite, kBlue = kBlueSite, kGreenBlue = kGreenBlueSite };

int siteClass(int32_t type, int32_t x, int32_t y) {
    const int32_t xOdd = x & 1;
    return (y & 1) == 0 ? type ^ xOdd : type ^ (xOdd ? 2 : 3);
}

// Where the bytes go: pixel (x, y) plane p at row + x*xStep + p*planeStep.
struct Output {
    ptrdiff_t xStep;
    ptrdiff_t planeStep;
};

// The neighbourhood of one source pixel: m points at it, u and w at the pixels
// above and below, sx is the step to the right-hand neighbour.
struct Neighbours {
    int32_t p, t, b, l, r, tl, br;
};

inline Neighbours neighbours(const uint8_t* u, const uint8_t* m, const uint8_t* w, ptrdiff_t sx) {
    return {m[0], u[0], w[0], m[-sx], m[sx], u[-sx], w[sx]};
}

// One pixel of the full-resolution colour image for class C; the diagonal
// colour uses only the main diagonal (top-left, bottom-right).
template <int C>
inline void colourSite(const Neighbours& n, uint8_t* d, ptrdiff_t ps) {
    const auto cross = static_cast<uint8_t>((n.t + n.b + n.l + n.r) / 4);
    const auto diagonal = static_cast<uint8_t>((n.tl + n.br) / 2);
    const auto across = static_cast<uint8_t>((n.l + n.r) / 2);
    const auto upDown = static_cast<uint8_t>((n.t + n.b) / 2);
    const auto self = static_cast<uint8_t>(n.p);
    uint8_t red, green, blue;
    if constexpr (C == kRed) {
        red = self, green = cross, blue = diagonal;
    } else if constexpr (C == kGreenRed) {
        red = across, green = self, blue = upDown;
    } else if constexpr (C == kBlue) {
        red = diagonal, green = cross, blue = self;
    } else {
        red = upDown, green = self, blue = across;
    }
    d[0] = red;
    d[ps] = green;
    d[2 * ps] = blue;
}

// One pixel of the grey image: red and blue sites weigh the main diagonal,
// green sites the direct neighbours; the weights sum to 12.
template <int C>
inline uint8_t monoSite(const Neighbours& n) {
    if constexpr (C == kRed || C == kBlue)
        return static_cast<uint8_t>((4 * n.p + 2 * n.tl + 2 * n.br + n.t + n.b + n.l + n.r) / 12);
    else
        return static_cast<uint8_t>((4 * n.p + 2 * (n.t + n.b + n.l + n.r)) / 12);
}

// The interior of one line, columns 2 .. width-3, as pairs of an even column
// (class CE) and an odd column (class CO), for any steps.
template <int CE, int CO, bool Colour>
void interiorLine(const uint8_t* u, const uint8_t* m, const uint8_t* w, ptrdiff_t sx, uint8_t* d, Output out,
                  int32_t width) {
    const ptrdiff_t dx = out.xStep;
    [[maybe_unused]] const ptrdiff_t ps = out.planeStep;
    const int32_t last = width - 3;
    auto site = [&](auto classTag, int32_t x) {
        constexpr int C = decltype(classTag)::value;
        const ptrdiff_t s0 = x * sx;
        const Neighbours n = neighbours(u + s0, m + s0, w + s0, sx);
        if constexpr (Colour)
            colourSite<C>(n, d + x * dx, ps);
        else
            d[x * dx] = monoSite<C>(n);
    };
    int32_t x = 2;
    for (; x + 1 <= last; x += 2) {
        site(std::integral_constant<int, CE>{}, x);
        site(std::integral_constant<int, CO>{}, x + 1);
    }
    if (x == last) site(std::integral_constant<int, CE>{}, x);
}

using LineFn = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t, uint8_t*, Output,
                        int32_t);

template <bool Colour>
LineFn lineFor(int evenClass) {
    // The odd column of a line always carries the class that differs in bit 0.
    switch (evenClass) {
        case kRed: return interiorLine<kRed, kGreenRed, Colour>;
        case kGreenRed: return interiorLine<kGreenRed, kRed, Colour>;
        case kBlue: return interiorLine<kBlue, kGreenBlue, Colour>;
        default: return interiorLine<kGreenBlue, kBlue, Colour>;
    }
}


// Runs the interior of the full-resolution conversions line by line. A
// source of consecutive bytes and a destination of the library's interleaved
// layouts (either plane order) go to the line kernels; every other layout
// takes the general steps.
template <bool Colour>
void interpolate(const MVImage* src, MVImage* dst, int32_t type) {
    const PlaneView s = planeView(src, 0);
    const int32_t n = src->width - 4;
    if (n <= 0) return;
    const bool packed = s.xStep == 1 && isInterleaved(dst);
    const BayerKernels& kernels = bayerKernels();
    const Output out{dst->xInc, dst->planeInc};
    for (int32_t y = 2; y <= src->height - 3; ++y) {
        const int evenClass = siteClass(type, 0, y);
        const uint8_t* u = s.row(y - 1);
        const uint8_t* m = s.row(y);
        const uint8_t* w = s.row(y + 1);
        if (!packed) {
            lineFor<Colour>(evenClass)(u, m, w, s.xStep, pixelAt(dst, 0, y, 0), out, src->width);
        } else if constexpr (Colour) {
            kernels.full(u + 2, m + 2, w + 2, lineStart(dst, y) + 6, n, evenClass, dst->planeInc == 1);
        } else {
            kernels.mono(u + 2, m + 2, w + 2, lineStart(dst, y) + 2, n, evenClass);
        }
    }
}

// Consecutive source bytes and an interleaved destination go to the line
// kernel; other layouts take the general steps.
void halfColour(const MVImage* src, MVImage* dst, int32_t type) {
    const PlaneView s = planeView(src, 0);
    if (s.xStep == 1 && isInterleaved(dst)) {
        const BayerHalfRow line = bayerKernels().half;
        for (int32_t y = 0; y < dst->height; ++y)
            line(s.row(2 * y), s.row(2 * y + 1), lineStart(dst, y), dst->width, type, dst->planeInc == 1);
        return;
    }
    // Offsets within a cell of the red, the two green and the blue pixel.
    int32_t redX = 0, redY = 0, blueX = 0, blueY = 0, g1X = 0, g1Y = 0, g2X = 0, g2Y = 0;
    bool firstGreen = true;
    for (int32_t cy = 0; cy < 2; ++cy)
        for (int32_t cx = 0; cx < 2; ++cx) {
            const int site = siteClass(type, cx, cy);
            if (site == kRed) {
                redX = cx, redY = cy;
            } else if (site == kBlue) {
                blueX = cx, blueY = cy;
            } else if (firstGreen) {
                g1X = cx, g1Y = cy, firstGreen = false;
            } else {
                g2X = cx, g2Y = cy;
            }
        }
    for (int32_t y = 0; y < dst->height; ++y)
        for (int32_t x = 0; x < dst->width; ++x) {
            const int32_t sx = 2 * x, sy = 2 * y;
            const int32_t green = (*s.at(sx + g1X, sy + g1Y) + *s.at(sx + g2X, sy + g2Y)) / 2;
            uint8_t* d = pixelAt(dst, x, y, 0);
            d[0] = *s.at(sx + redX, sy + redY);
            d[dst->planeInc] = static_cast<uint8_t>(green);
            d[2 * static_cast<ptrdiff_t>(dst->planeInc)] = *s.at(sx + blueX, sy + blueY);
        }
}

enum class Conversion { Half, Full, Mono };

// The common start of the three conversions, then the conversion itself.
int32_t convertBayer(const MVImage* src, MVImage** dest, int32_t type, Conversion kind) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    if (src->planes != 1 || type < 0 || type > 3) return MV_ERR_PARAMETERS;
    MVImage* dst = *dest;
    const bool half = kind == Conversion::Half;
    const int32_t width = half ? src->width / 2 : src->width;
    const int32_t height = half ? src->height / 2 : src->height;
    const int32_t planes = kind == Conversion::Mono ? 1 : 3;
    if (dst->data == nullptr)
        if (int32_t rc = allocateImage(dst, width, height, planes)) return rc;
    if (dst->planes != planes) return MV_ERR_PARAMETERS;
    if (dst->width != width || dst->height != height) return MV_ERR_DIMENSIONS;

    // A destination over the source's own pixels reads from a private copy.
    WorkingImage copy;
    // The interpolating conversions read neighbours of pixels already written,
    // so a destination in the source's memory (the same mono image, or wrapped
    // over it) would read its own output.
    if (sharesPixels(src, dst)) {
        if (int32_t rc = copy.allocate(src->width, src->height, 1)) return rc;
        copyImage(src, copy.get(), false, false, false);
        src = copy.get();
    }
    switch (kind) {
        case Conversion::Half: halfColour(src, dst, type); break;
        case Conversion::Full: interpolate<true>(src, dst, type); break;
        case Conversion::Mono: interpolate<false>(src, dst, type); break;
    }
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_BayerToColourHalf(MVImage* src, MVImage** dest, int32_t type) {
    return guarded([&] { return convertBayer(src, dest, type, Conversion::Half); });
}

MV_API int32_t MV_BayerToColourFull(MVImage* src, MVImage** dest, int32_t type) {
    return guarded([&] { return convertBayer(src, dest, type, Conversion::Full); });
}

MV_API int32_t MV_BayerToMono(MVImage* src, MVImage** dest, int32_t type) {
    return guarded([&] { return convertBayer(src, dest, type, Conversion::Mono); });
}

}  // extern "C"
