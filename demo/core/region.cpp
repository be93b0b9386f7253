// region.cpp: the region model's edge, position, nudge and click rules.
#include "region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace demo {
namespace {

// Keeps an inclusive rectangle inside its limits while edges are set one by one, all together, by
// a step or by a click. New edges are worked out in 64 bits and pass through held, which cuts them
// to the 32-bit range before they are stored. Nudge sends corner moves through the four edge
// setters, so these stop at a limit or at the opposite edge, whereas whole moves shift two facing
// edges alike. ClickPosition turns the distance from the centre into a whole shift with
// roundHalfEven.
int32_t held(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The bounds of 9.2e18 lie just inside the 64-bit range, so the final cast can't overflow.
// Positive infinity gives the maximum; NaN fails x > 0 and so gives the minimum, like negative
// infinity.
int64_t roundHalfEven(double x) {
    if (!std::isfinite(x)) return x > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    const double r = std::nearbyint(x);  // the default rounding mode rounds ties to even
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

void clsROI::setLeft(int64_t v) {
    int64_t l = std::max<int64_t>(v, minLeft_);
    // The opposite edge is applied after the limit and so has the last word. With minLeft_ 0 and
    // right_ 9, a v of -3 gives 0 and a v of 12 gives 9, a region one pixel wide.
    if (l > right_) l = right_;
    left_ = held(l);
}

void clsROI::setTop(int64_t v) {
    int64_t t = std::max<int64_t>(v, minTop_);
    if (t > bottom_) t = bottom_;
    top_ = held(t);
}

void clsROI::setRight(int64_t v) {
    int64_t r = std::max<int64_t>(v, left_);
    if (r > maxRight_) r = maxRight_;
    right_ = held(r);
}

void clsROI::setBottom(int64_t v) {
    int64_t b = std::max<int64_t>(v, top_);
    if (b > maxBottom_) b = maxBottom_;
    bottom_ = held(b);
}

// Only the limits change here; the edges keep their values until they are next set or moved.
void clsROI::setLimits(int32_t maxRight, int32_t maxBottom) {
    minLeft_ = 0;
    minTop_ = 0;
    maxRight_ = maxRight;
    maxBottom_ = maxBottom;
}

void clsROI::SetPosition(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Works on copies and compares with the new right and bottom, not the stored ones, so the old
    // position has no influence. Calling the setters in turn would make the result depend on their
    // order. A left of 20 with a right of 10 becomes 10 to 10.
    int64_t l = left, t = top, r = right, b = bottom;
    if (l < minLeft_) l = minLeft_;
    if (l >= right) l = right;
    if (t < minTop_) t = minTop_;
    if (t >= bottom) t = bottom;
    if (l >= right) r = l;
    if (r > maxRight_) r = maxRight_;
    if (t >= bottom) b = t;
    if (b > maxBottom_) b = maxBottom_;
    left_ = held(l);
    top_ = held(t);
    right_ = held(r);
    bottom_ = held(b);
}

void clsROI::Nudge(int64_t step, int32_t mode, int32_t direction) {
    const bool vertical = direction == DirUp || direction == DirDown;
    const int64_t signedStep = (direction == DirUp || direction == DirLeft) ? -step : step;
    switch (mode) {
    case MoveWhole:
        switch (direction) {
        case DirUp:
            // A whole move happens in full or not at all, which keeps the size. With top_ 3,
            // minTop_ 0 and step 5 nothing moves, while MoveTopLeft would call setTop(-2) and stop
            // at 0.
            if (int64_t{top_} >= step + minTop_) {
                top_ = held(int64_t{top_} - step);
                bottom_ = held(int64_t{bottom_} - step);
            }
            break;
        case DirLeft:
            if (int64_t{left_} >= step + minLeft_) {
                left_ = held(int64_t{left_} - step);
                right_ = held(int64_t{right_} - step);
            }
            break;
        case DirRight:
            if (int64_t{right_} <= int64_t{maxRight_} - step) {
                left_ = held(int64_t{left_} + step);
                right_ = held(int64_t{right_} + step);
            }
            break;
        case DirDown:
            if (int64_t{bottom_} <= int64_t{maxBottom_} - step) {
                top_ = held(int64_t{top_} + step);
                bottom_ = held(int64_t{bottom_} + step);
            }
            break;
        default: break;
        }
        break;
    case MoveTopLeft:
        vertical ? setTop(int64_t{top_} + signedStep) : setLeft(int64_t{left_} + signedStep);
        break;
    case MoveTopRight:
        vertical ? setTop(int64_t{top_} + signedStep) : setRight(int64_t{right_} + signedStep);
        break;
    case MoveBottomLeft:
        vertical ? setBottom(int64_t{bottom_} + signedStep) : setLeft(int64_t{left_} + signedStep);
        break;
    case MoveBottomRight:
        vertical ? setBottom(int64_t{bottom_} + signedStep) : setRight(int64_t{right_} + signedStep);
        break;
    default: break;
    }
}

void clsROI::ClickPosition(int32_t mode, int64_t x, int64_t y) {
    switch (mode) {
    case MoveWhole: {
        // Edges 0 and 9 have their centre at 4.5, so x = 20 gives 15.5, rounded to 16, and the
        // region becomes 16 to 25.
        int64_t dx = roundHalfEven(static_cast<double>(x) - (double(left_) + double(right_)) / 2);
        int64_t dy = roundHalfEven(static_cast<double>(y) - (double(top_) + double(bottom_)) / 2);
        if (left_ + dx < 0) dx = -int64_t{left_};
        // The shift is shortened, not the region. With maxRight_ 30, edges 0 to 9 and x = 28, dx
        // falls from 24 to 21 and the region ends at 21 to 30.
        if (right_ + dx > maxRight_) dx = int64_t{maxRight_} - right_;
        if (top_ + dy < 0) dy = -int64_t{top_};
        if (bottom_ + dy > maxBottom_) dy = int64_t{maxBottom_} - bottom_;
        left_ = held(left_ + dx);
        right_ = held(right_ + dx);
        top_ = held(top_ + dy);
        bottom_ = held(bottom_ + dy);
        break;
    }
    case MoveTopLeft:
        // Both coordinates must pass, or neither edge changes. The strict comparison also refuses
        // a click level with the opposite corner.
        if (x < right_ && y < bottom_) left_ = held(x), top_ = held(y);
        break;
    case MoveTopRight:
        if (left_ < x && y < bottom_) right_ = held(x), top_ = held(y);
        break;
    case MoveBottomLeft:
        if (x < right_ && top_ < y) left_ = held(x), bottom_ = held(y);
        break;
    case MoveBottomRight:
        if (left_ < x && top_ < y) right_ = held(x), bottom_ = held(y);
        break;
    default: break;
    }
}

}  // namespace demo
