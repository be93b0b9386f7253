// region.h: the region model of a step: an inclusive rectangle with limits and
// the rules by which it is set, nudged and moved by a click.
#pragma once

#include <cstdint>

namespace demo {

// Move modes: the whole region, or one of its corners.
enum MoveMode : int32_t { MoveWhole = 0, MoveTopLeft = 1, MoveTopRight = 2, MoveBottomLeft = 3, MoveBottomRight = 4 };
// Nudge directions.
enum Direction : int32_t { DirUp = 0, DirLeft = 1, DirRight = 2, DirDown = 3 };

// All arithmetic is 64-bit and held to 32 bits, so that no field or limit,
// however extreme, overflows.
class clsROI {
public:
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Right() const { return right_; }
    int32_t Bottom() const { return bottom_; }
    int32_t MinLeft() const { return minLeft_; }
    int32_t MinTop() const { return minTop_; }
    int32_t MaxRight() const { return maxRight_; }
    int32_t MaxBottom() const { return maxBottom_; }

    // The edge rules: each edge is held between its limit and the opposite edge.
    void setLeft(int64_t v);
    void setTop(int64_t v);
    void setRight(int64_t v);
    void setBottom(int64_t v);
    // Limits are stored as they are.
    void setMinLeft(int32_t v) { minLeft_ = v; }
    void setMinTop(int32_t v) { minTop_ = v; }
    void setMaxRight(int32_t v) { maxRight_ = v; }
    void setMaxBottom(int32_t v) { maxBottom_ = v; }
    // Limits (0, 0, maxRight, maxBottom) of an image.
    void setLimits(int32_t maxRight, int32_t maxBottom);

    // Sets all four edges; (0, 0, 0, 0) stays all zeros (the whole image).
    void SetPosition(int64_t left, int64_t top, int64_t right, int64_t bottom);
    // Moves the region or one corner by step in a direction; unknown modes do nothing.
    void Nudge(int64_t step, int32_t mode, int32_t direction);
    // Centres the region on (x, y) as far as the limits allow (mode 0), or
    // places a corner there when it stays on its side of the opposite corner.
    void ClickPosition(int32_t mode, int64_t x, int64_t y);

private:
    int32_t left_ = 0, top_ = 0, right_ = 9, bottom_ = 9;
    int32_t minLeft_ = 0, minTop_ = 0, maxRight_ = 1000000, maxBottom_ = 1000000;
};

// x rounded to the nearest integer, ties to even.
int64_t roundHalfEven(double x);

}  // namespace demo
