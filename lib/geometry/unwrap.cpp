// unwrap.cpp: polar unwrapping of a ring into rows of constant radius, and the
// unwrapping of a vertical cylinder seen from the side.
#include "affine.h"

#include "frame/rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace mv {
namespace {

// ---- Polar unwrapping ----

// One line of radius rho: column k samples X = bx + rho*cosT[k], Y = by +
// rho*sinT[k] bilinearly when 0 <= X <= xMax and 0 <= Y <= yMax, else gives 0.
// Checked = false for a line known to lie inside. Packed interleaved pixels
// of P bytes (P = 0: `bytes` at run time).
template <int P, bool Checked>
void polarPacked(const uint8_t* s, ptrdiff_t yInc, int64_t bx, int64_t by, int64_t rho,
                 const int32_t* cosT, const int32_t* sinT, uint8_t* d, int32_t n, int32_t bytes,
                 int64_t xMax, int64_t yMax) {
    const ptrdiff_t b = P > 0 ? P : bytes;
    for (int32_t k = 0; k < n; ++k, d += b) {
        const int64_t x = bx + rho * cosT[k], y = by + rho * sinT[k];
        if (Checked && (x < 0 || x > xMax || y < 0 || y > yMax)) {
            for (ptrdiff_t i = 0; i < b; ++i) d[i] = 0;
            continue;
        }
        bilinearPixel<P>(s + (y >> 12) * yInc + (x >> 12) * b, b, yInc, fractionsAt(x, y), d);
    }
}

// The same for one plane with any steps.
void polarStrided(const uint8_t* s, ptrdiff_t xStep, ptrdiff_t yStep, int64_t bx, int64_t by,
                  int64_t rho, const int32_t* cosT, const int32_t* sinT, uint8_t* d,
                  ptrdiff_t dStep, int32_t n, int64_t xMax, int64_t yMax) {
    for (int32_t k = 0; k < n; ++k, d += dStep) {
        const int64_t x = bx + rho * cosT[k], y = by + rho * sinT[k];
        *d = x < 0 || x > xMax || y < 0 || y > yMax
                 ? 0
                 : bilinearAt(s + (y >> 12) * yStep + (x >> 12) * xStep, xStep, yStep,
                              fractionsAt(x, y));
    }
}

template <int P>
void polarLine(const uint8_t* s, ptrdiff_t yInc, int64_t bx, int64_t by, int64_t rho,
               const int32_t* cosT, const int32_t* sinT, uint8_t* d, int32_t n, int32_t bytes,
               int64_t xMax, int64_t yMax, bool inside) {
    if (inside)
        polarPacked<P, false>(s, yInc, bx, by, rho, cosT, sinT, d, n, bytes, xMax, yMax);
    else
        polarPacked<P, true>(s, yInc, bx, by, rho, cosT, sinT, d, n, bytes, xMax, yMax);
}

// Sample counts and the first sample of the unwrapped angles.
struct AngularSampling {
    int64_t perTurn;  // N, samples per full turn
    int64_t first;    // s0
};

int32_t polarUnwrap(const MVImage* src, MVImage* dst, int32_t centreX, int32_t centreY,
                    int32_t innerRadius, int32_t outerRadius, int32_t startAngle, int32_t endAngle) {
    if (innerRadius >= outerRadius) return MV_ERR_PARAMETERS;
    const int64_t rows = int64_t{outerRadius} - innerRadius + 1;
    AngularSampling a{};
    if (dst->data == nullptr) {
        // N = 6*outer; s0 = (N*start) div 360; G = (N*end) div 360 - s0 + 1.
        a.perTurn = 6 * int64_t{outerRadius};
        if (a.perTurn <= 0) return MV_ERR_PARAMETERS;
        a.first = static_cast<int64_t>(Wide{a.perTurn} * startAngle / 360);
        const Wide columns = Wide{a.perTurn} * endAngle / 360 - a.first + 1;
        // A negative width, or one beyond 32 bits, cannot be allocated: the
        // destination stays empty and fails the size test.
        if (columns < 0 || columns > INT32_MAX || rows > INT32_MAX) return MV_ERR_DIMENSIONS;
        if (int32_t rc = allocateImage(dst, static_cast<int32_t>(columns), static_cast<int32_t>(rows),
                                       src->planes))
            return rc;
    } else {
        // N from the destination's width G: (360*G - 360) div (end - start).
        if (endAngle == startAngle) return MV_ERR_INTERNAL;
        a.perTurn = (360 * int64_t{dst->width} - 360) / (int64_t{endAngle} - startAngle);
        // No samples per turn (a one-column destination, or the angles in
        // reverse order) leave no angle to take: refused.
        if (a.perTurn <= 0) return MV_ERR_PARAMETERS;
        a.first = static_cast<int64_t>(Wide{startAngle} * a.perTurn / 360);
    }
    if (dst->planes != src->planes || dst->height != rows) return MV_ERR_DIMENSIONS;

    // The tables trunc(4096*sin(2*pi*q/N)) and cos, for the angle index
    // q = (s0 + k) mod N of each column k only. The index wraps below 0 as above N.
    const int32_t width = dst->width;
    std::vector<int32_t> cosT(static_cast<size_t>(width)), sinT(static_cast<size_t>(width));
    for (int32_t k = 0; k < width; ++k) {
        int64_t q = (a.first + k) % a.perTurn;
        if (q < 0) q += a.perTurn;
        const double angle =
            2 * std::numbers::pi * static_cast<double>(q) / static_cast<double>(a.perTurn);
        sinT[static_cast<size_t>(k)] = static_cast<int32_t>(4096 * std::sin(angle));
        cosT[static_cast<size_t>(k)] = static_cast<int32_t>(4096 * std::cos(angle));
    }
    const auto [cosMin, cosMax] = std::minmax_element(cosT.begin(), cosT.end());
    const auto [sinMin, sinMax] = std::minmax_element(sinT.begin(), sinT.end());

    WorkingImage hold;
    const MVImage* in = separateSource(src, dst, hold);
    // Bilinear needs the pixel right of and below the sample: 0 <= X >> 12 <= width - 2.
    const int64_t xMax = (int64_t{in->width} - 1) * 4096 - 1;
    const int64_t yMax = (int64_t{in->height} - 1) * 4096 - 1;
    const int64_t bx = int64_t{centreX} * 4096, by = int64_t{centreY} * 4096;
    const bool packed = sameInterleave(in, dst);
    // Lines known to lie inside the source take the unchecked kernel.
    std::vector<char> inside(static_cast<size_t>(dst->height), 0);
    for (int32_t j = 0; j < dst->height && width > 0; ++j) {
        const int64_t rho = int64_t{outerRadius} - j;
        const int64_t xLow = bx + rho * (rho >= 0 ? *cosMin : *cosMax);
        const int64_t xHigh = bx + rho * (rho >= 0 ? *cosMax : *cosMin);
        const int64_t yLow = by + rho * (rho >= 0 ? *sinMin : *sinMax);
        const int64_t yHigh = by + rho * (rho >= 0 ? *sinMax : *sinMin);
        inside[static_cast<size_t>(j)] = xLow >= 0 && xHigh <= xMax && yLow >= 0 && yHigh <= yMax;
    }
    // In bands of columns, so that the lines of a band read one sector of
    // the ring rather than the whole circle each.
    constexpr int32_t kBand = 64;
    for (int32_t k0 = 0; k0 < width; k0 += kBand) {
        const int32_t n = std::min(kBand, width - k0);
        const int32_t* c = cosT.data() + k0;
        const int32_t* sn = sinT.data() + k0;
        for (int32_t j = 0; j < dst->height; ++j) {
            const int64_t rho = int64_t{outerRadius} - j;
            const bool in0 = inside[static_cast<size_t>(j)] != 0;
            if (packed) {
                const uint8_t* s = lineStart(in, 0);
                const int32_t b = in->planes;
                uint8_t* d = lineStart(dst, j) + static_cast<ptrdiff_t>(k0) * b;
                if (b == 1)
                    polarLine<1>(s, in->yInc, bx, by, rho, c, sn, d, n, b, xMax, yMax, in0);
                else if (b == 3)
                    polarLine<3>(s, in->yInc, bx, by, rho, c, sn, d, n, b, xMax, yMax, in0);
                else
                    polarLine<0>(s, in->yInc, bx, by, rho, c, sn, d, n, b, xMax, yMax, in0);
                continue;
            }
            for (int32_t p = 0; p < dst->planes; ++p) {
                const PlaneView s = planeView(in, p), d = planeView(dst, p);
                polarStrided(s.p, s.xStep, s.yStep, bx, by, rho, c, sn, d.at(k0, j), d.xStep, n, xMax, yMax);
            }
        }
    }
    return MV_OK;
}

// ---- Cylinder unwrapping ----

// d[i] = s[column[i]] for pixels of P bytes (P = 0: `bytes` at run time).
template <int P>
void gatherColumns(const uint8_t* s, const ptrdiff_t* column, uint8_t* d, int32_t n, int32_t bytes) {
    const ptrdiff_t b = P > 0 ? P : bytes;
    for (int32_t i = 0; i < n; ++i, d += b) {
        const uint8_t* p = s + column[i];
        for (ptrdiff_t k = 0; k < b; ++k) d[k] = p[k];
    }
}

void gatherColumnsStrided(const uint8_t* s, const ptrdiff_t* column, uint8_t* d, ptrdiff_t dStep,
                          int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i * dStep] = s[column[i]];
}

int32_t cylinderUnwrapV(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) {
    // The destination is allocated before the rectangle is tested, so its
    // size comes from the rectangle as given (all zero: the whole image).
    const bool whole = left == 0 && top == 0 && right == 0 && bottom == 0;
    const int64_t rw = whole ? src->width : int64_t{right} - left + 1;
    const int64_t rh = whole ? src->height : int64_t{bottom} - top + 1;
    // |RW| <= 2^32, so trunc(pi * RW) fits 64 bits.
    const auto columns = static_cast<int64_t>(std::trunc(std::numbers::pi * static_cast<double>(rw)));
    if (dst->data == nullptr) {
        // A negative size, or one whose buffer does not fit 32 bits, leaves the
        // destination empty; the exact-size test below then refuses it.
        if (columns >= 0 && rh >= 0 && columns <= INT32_MAX && rh <= INT32_MAX)
            allocateImage(dst, static_cast<int32_t>(columns), static_cast<int32_t>(rh), src->planes);
        else
            deallocateImage(dst);
    }
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    if (left >= right || top >= bottom) return MV_ERR_PARAMETERS;
    if (dst->width != columns || dst->height != rh) return MV_ERR_PARAMETERS;
    if (dst->planes != src->planes) return MV_ERR_DIMENSIONS;

    WorkingImage hold;
    const MVImage* in = separateSource(src, dst, hold);
    // Column i shows source column left + trunc(RW/2 * (1 + sin(pi*i/N - pi/2))):
    // from the left edge through the axis to the right edge. Rounding never
    // takes it past the right edge.
    const int32_t n = dst->width;
    const bool packed = sameInterleave(in, dst);
    std::vector<ptrdiff_t> column(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double offset = static_cast<double>(rw) / 2 *
                              (1 + std::sin(std::numbers::pi * i / n - std::numbers::pi / 2));
        const int64_t x = std::min<int64_t>(left + static_cast<int64_t>(offset), right);
        column[static_cast<size_t>(i)] = static_cast<ptrdiff_t>(x) * (packed ? in->planes : in->xInc);
    }
    for (int32_t k = 0; k < dst->height; ++k) {
        const int32_t y = top + k;
        // The source's last line gives 0, as any beyond it.
        const bool sampled = y < in->height - 1;
        if (packed) {
            uint8_t* d = lineStart(dst, k);
            if (!sampled) {
                std::memset(d, 0, static_cast<size_t>(n) * static_cast<size_t>(dst->planes));
                continue;
            }
            const uint8_t* s = lineStart(in, y);
            if (in->planes == 1) gatherColumns<1>(s, column.data(), d, n, 1);
            else if (in->planes == 3) gatherColumns<3>(s, column.data(), d, n, 3);
            else gatherColumns<0>(s, column.data(), d, n, in->planes);
            continue;
        }
        for (int32_t p = 0; p < dst->planes; ++p) {
            const PlaneView s = planeView(in, p), d = planeView(dst, p);
            if (sampled)
                gatherColumnsStrided(s.row(y), column.data(), d.row(k), d.xStep, n);
            else
                for (int32_t i = 0; i < n; ++i) *d.at(i, k) = 0;
        }
    }
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_PolarUnwrap(MVImage* src, MVImage** dest, int32_t centreX, int32_t centreY,
                              int32_t innerRadius, int32_t outerRadius, int32_t startAngle,
                              int32_t endAngle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return polarUnwrap(src, *dest, centreX, centreY, innerRadius, outerRadius, startAngle,
                           endAngle);
    });
}

MV_API int32_t MV_CylinderUnwrapV(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return cylinderUnwrapV(src, *dest, left, top, right, bottom);
    });
}

}  // extern "C"
