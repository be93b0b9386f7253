// colour_conversions.cpp: colour to grey and back, and the selection of pixels
// by closeness to a reference colour.
#include "colour_kernels.h"
#include "conversions.h"
#include "frame/cpu.h"
#include "frame/rows.h"

#include <cmath>

namespace mv {

// For sums up to 765, (sum * 21846) >> 16 equals sum / 3 exactly and vectorises.
void meanOfThreeRow(const uint8_t* __restrict s, uint8_t* __restrict d, int32_t n) {
    for (int32_t x = 0; x < n; ++x) {
        const uint32_t sum = uint32_t{s[3 * x]} + s[3 * x + 1] + s[3 * x + 2];
        // 21846 * 3 is 65538, just above 65536, so the product overshoots sum / 3 by less than
        // 0.01 for these sums and never reaches the next integer: 764 gives 254 and 765 gives 255.
        d[x] = static_cast<uint8_t>((sum * 21846u) >> 16);
    }
}

namespace {

// Writes the truncated mean of up to three planes; row kernel and general loop give the same
// result for three planes.
int32_t colourToMono(const MVImage* src, MVImage* dst) {
    if (int32_t rc = prepareDest(dst, src->width, src->height, 1, MV_ERR_PARAMETERS, false)) return rc;
    if (src->planes > 4 || src->planes < 1) return MV_ERR_PARAMETERS;
    // A fourth plane stays out of the mean. The check above keeps n at 1 or more, so the division
    // below is defined.
    const int32_t n = std::min(src->planes, 3);
    const PlaneView d = planeView(dst, 0);
    // The kernels step three bytes per source pixel and write consecutive bytes, so both layouts
    // must match; four-plane images take the loop below.
    if (src->planes == 3 && isInterleaved(src) && d.xStep == 1) {
        const auto kernel = cpuHasSsse3() ? meanOfThreeRowSsse3 : meanOfThreeRow;
        for (int32_t y = 0; y < src->height; ++y) kernel(lineStart(src, y), d.row(y), src->width);
        return MV_OK;
    }
    PlaneView s[3];
    for (int32_t p = 0; p < n; ++p) s[p] = planeView(src, p);
    for (int32_t y = 0; y < src->height; ++y)
        for (int32_t x = 0; x < src->width; ++x) {
            int32_t sum = 0;
            for (int32_t p = 0; p < n; ++p) sum += *s[p].at(x, y);
            *d.at(x, y) = static_cast<uint8_t>(sum / n);
        }
    return MV_OK;
}

// Repeats the grey byte in planes 0 to 2 of the destination; this loop leaves a further plane
// unwritten.
int32_t monoToColour(const MVImage* src, MVImage* dst) {
    if (int32_t rc = prepareDest(dst, src->width, src->height, 3, MV_ERR_PARAMETERS, false)) return rc;
    // A source without planes has no byte to copy.
    if (src->planes > 1 || src->planes < 1 || dst->planes < 3) return MV_ERR_PARAMETERS;
    const PlaneView s = planeView(src, 0);
    const PlaneView d[3] = {planeView(dst, 0), planeView(dst, 1), planeView(dst, 2)};
    for (int32_t y = 0; y < src->height; ++y)
        for (int32_t x = 0; x < src->width; ++x) {
            const uint8_t v = *s.at(x, y);
            for (const PlaneView& plane : d) *plane.at(x, y) = v;
        }
    return MV_OK;
}

// Treats colours as vectors: a pixel becomes 255 when its length and its direction are both near
// the reference, else 0. Planes 0, 1 and 2 are compared with red, green and blue in that order.
int32_t selectColour(const MVImage* src, MVImage* dst, int32_t red, int32_t green, int32_t blue,
                     double colourTolerance, int32_t brightnessTolerance) {
    if (int32_t rc = prepareDest(dst, src->width, src->height, 1, MV_ERR_PARAMETERS, false)) return rc;
    // Three planes are read per pixel, so fewer are refused like too many.
    if (src->planes >= 5 || src->planes < 3) return MV_ERR_PARAMETERS;
    const long double r = red, g = green, b = blue;
    const long double length = std::sqrt(r * r + g * g + b * b);
    // The tolerance is in degrees. Comparing cosines spares an arc cosine per pixel; from 0 to 180
    // degrees a wider tolerance means a lower limit, 60 degrees giving 0.5.
    const long double cosTolerance =
        std::cos(static_cast<long double>(colourTolerance) * 3.14159265358979323846264338327950288L / 180);
    const long double lengthFloor = std::trunc(length);
    // With integer components only black is shorter than 1, and it has no direction to compare
    // with.
    if (lengthFloor < 1) return MV_ERR_PARAMETERS;
    const PlaneView s[3] = {planeView(src, 0), planeView(src, 1), planeView(src, 2)};
    const PlaneView d = planeView(dst, 0);
    for (int32_t y = 0; y < src->height; ++y)
        for (int32_t x = 0; x < src->width; ++x) {
            const int32_t p0 = *s[0].at(x, y), p1 = *s[1].at(x, y), p2 = *s[2].at(x, y);
            const long double norm = std::sqrt(static_cast<long double>(p0 * p0 + p1 * p1 + p2 * p2));
            const long double product = norm * length;
            // The comparison is strict, so a tolerance of 0 selects nothing. Reference (255, 0, 0)
            // and pixel (100, 100, 0) have lengths 255 and 141, which needs at least 115.
            const bool similarLength = std::fabs(lengthFloor - std::trunc(norm)) < brightnessTolerance;
            // A black pixel makes the product 0; it skips the division and is judged by length
            // alone.
            const bool closeAngle = product <= 0 || (r * p0 + g * p1 + b * p2) / product > cosTolerance;
            *d.at(x, y) = similarLength && closeAngle ? 255 : 0;
        }
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_ColourToMono(MVImage* src, MVImage** dest) {
    return guarded([&] {
        // The check must come first, because dest is dereferenced on the next line.
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return colourToMono(src, *dest);
    });
}

MV_API int32_t MV_MonoToColour(MVImage* src, MVImage** dest) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return monoToColour(src, *dest);
    });
}

MV_API int32_t MV_SelectColour(MVImage* src, MVImage** dest, int32_t red, int32_t green,
                               int32_t blue, double colourTolerance, int32_t brightnessTolerance) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return selectColour(src, *dest, red, green, blue, colourTolerance, brightnessTolerance);
    });
}

}  // extern "C"
