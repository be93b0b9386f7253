// ellipse_walk.h: the pixel set of the ellipse inscribed in a rectangle, walked
// row by row; painting and ellipse histograms visit exactly this set.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mv {

// Geometry of the ellipse inscribed in the inclusive rectangle left..right,
// top..bottom (RW x RH pixels):
//   cx = left + RW/2 + 0.5 (floating point);
//   on row y, r = y - top - RH div 2 and q = RH*RH div 4 - r*r;
//   the half-width is sqrt(q) / (RH / RW).
class InscribedEllipse {
public:
    InscribedEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : cx(left + static_cast<double>(int64_t{right} - left + 1) / 2 + 0.5),
          top_(top),
          halfHeight_((int64_t{bottom} - top + 1) / 2),
          quarterSquare_((int64_t{bottom} - top + 1) * (int64_t{bottom} - top + 1) / 4),
          ratio_(static_cast<double>(int64_t{bottom} - top + 1) /
                 static_cast<double>(int64_t{right} - left + 1)) {}

    // r of row y.
    int64_t rowOffset(int32_t y) const { return int64_t{y} - top_ - halfHeight_; }
    // Half-width of row y; rows of the rectangle always have q >= 0.
    double halfWidth(int32_t y) const {
        const int64_t r = rowOffset(y);
        const int64_t q = std::max<int64_t>(quarterSquare_ - r * r, 0);
        return std::sqrt(static_cast<double>(q)) / ratio_;
    }
    // A root measured in lines turned into columns: root / (RH / RW).
    double toColumns(double root) const { return root / ratio_; }

    const double cx;

private:
    int64_t top_, halfHeight_, quarterSquare_;
    double ratio_;
};

// Calls span(y, x0, x1) for every row y = top..bottom that holds pixels of the
// inscribed ellipse, which are x0 <= x < x1, with x0 = trunc(cx - hw) clamped
// into 0..width-1 and x1 = trunc(cx + hw). The rectangle must lie inside an
// image `width` pixels wide; x1 then never passes right + 1, and is held to
// the width besides.
template <class Span>
void walkInscribedEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                          Span&& span) {
    const InscribedEllipse ellipse(left, top, right, bottom);
    for (int32_t y = top; y <= bottom; ++y) {
        const double hw = ellipse.halfWidth(y);
        const auto x0 = std::clamp<int64_t>(static_cast<int64_t>(ellipse.cx - hw), 0, width - 1);
        const auto x1 = std::min<int64_t>(static_cast<int64_t>(ellipse.cx + hw), width);
        if (x0 < x1) span(y, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    }
}

namespace detail {
// trunc(v) for any double, held inside +-2^62 first so that the conversion
// is defined and sums of two such values stay inside 64 bits.
inline int64_t truncClamped(double v) {
    constexpr double limit = 4611686018427387904.0;
    return static_cast<int64_t>(std::clamp(v, -limit, limit));
}
}  // namespace detail

// Calls span(y, x0, x1) for the runs x0 <= x < x1 (one or two per row, never
// empty, left to right) of the elliptical ring inside the inclusive rectangle,
// on the rows top..bottom with 2 <= y <= height - 2. With cx, r and hw of the
// inscribed ellipse, a row's outer span is trunc(cx - hw) < x < trunc(cx + hw).
// The hole has the vertical semi-axis (RH - 2*thickness) / 2: with
// v = (RH - 2*thickness)^2 div 4 (in 128 bits), a row with r*r < v keeps only
// x <= h1 or x > h2 of its span, h1 = max(1, trunc(cx - hi)),
// h2 = min(width - 2, trunc(cx + hi)), hi = sqrt(v - r*r) / (RH / RW).
// Runs reach column right at most (width - 1 for a rectangle at the edge);
// callers that read neighbours leave column width - 1 out themselves.
template <class Span>
void walkEllipticalRing(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t thickness,
                        int32_t width, int32_t height, Span&& span) {
    const InscribedEllipse ellipse(left, top, right, bottom);
    __extension__ typedef __int128 Int128;
    const Int128 inner = Int128{int64_t{bottom} - top + 1} - 2 * Int128{thickness};
    const Int128 holeSquare = inner * inner / 4;
    const int32_t first = std::max(top, 2);
    const int64_t last = std::min<int64_t>(bottom, int64_t{height} - 2);
    for (int64_t row = first; row <= last; ++row) {
        const auto y = static_cast<int32_t>(row);
        const double hw = ellipse.halfWidth(y);
        const int64_t x0 = detail::truncClamped(ellipse.cx - hw) + 1;
        const int64_t x1 = detail::truncClamped(ellipse.cx + hw);
        if (x0 >= x1) continue;
        const int64_t r = ellipse.rowOffset(y);
        const Int128 c = Int128{r} * r;
        int64_t h1 = 0, h2 = 0;
        bool hole = c < holeSquare;
        if (hole) {
            const double hi = ellipse.toColumns(std::sqrt(static_cast<double>(holeSquare - c)));
            h1 = std::max<int64_t>(1, detail::truncClamped(ellipse.cx - hi));
            h2 = std::min<int64_t>(int64_t{width} - 2, detail::truncClamped(ellipse.cx + hi));
            hole = h1 < h2;  // otherwise x <= h1 or x > h2 holds for every x
        }
        if (!hole) {
            span(y, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
            continue;
        }
        const int64_t leftEnd = std::min(x1, h1 + 1), rightStart = std::max(x0, h2 + 1);
        if (x0 < leftEnd) span(y, static_cast<int32_t>(x0), static_cast<int32_t>(leftEnd));
        if (rightStart < x1) span(y, static_cast<int32_t>(rightStart), static_cast<int32_t>(x1));
    }
}

}  // namespace mv
