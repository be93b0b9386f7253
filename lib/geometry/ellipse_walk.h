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

}  // namespace mv
