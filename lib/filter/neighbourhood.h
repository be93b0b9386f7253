// neighbourhood.h: what the filters share: the destination on demand, line
// copies for planes of any step, the zero frame and the walk over a
// rectangle's inside.
#pragma once

#include "frame/rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mv {

// Destination on demand for the exports that test the rectangle before the
// destination's size: allocates a destination without pixels to src's size,
// with `planes` planes, and leaves one with pixels as it is.
inline int32_t allocateIfEmpty(MVImage* dst, const MVImage* src, int32_t planes) {
    return dst->data == nullptr ? allocateImage(dst, src->width, src->height, planes) : MV_OK;
}

// The checks of the exports that test the rectangle first: the validators,
// the destination on demand with src's shape, NormaliseRoi, then the shape.
inline int32_t checkRectangleFirst(const MVImage* src, MVImage** dest, int32_t& left, int32_t& top,
                                   int32_t& right, int32_t& bottom) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    if (int32_t rc = allocateIfEmpty(*dest, src, src->planes)) return rc;
    if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
    return sameShape(*dest, src) ? MV_OK : MV_ERR_DIMENSIONS;
}

// Three consecutive lines of a plane copied into contiguous bytes, at most
// kChunk + 2 columns at a time; lives on the stack, so worker jobs may use it.
struct ThreeLines {
    static constexpr int32_t kChunk = 1024;
    uint8_t above[kChunk + 2], middle[kChunk + 2], below[kChunk + 2];

    // Columns x .. x + n - 1 of lines y, y + 1 and y + 2.
    void gather(const PlaneView& v, int32_t x, int32_t y, int32_t n) {
        uint8_t* lines[3] = {above, middle, below};
        for (int32_t k = 0; k < 3; ++k) {
            const uint8_t* s = v.at(x, y + k);
            for (int32_t i = 0; i < n; ++i) lines[k][i] = s[static_cast<ptrdiff_t>(i) * v.xStep];
        }
    }
};

// Sets the frame of the inclusive rectangle (its first and last column and
// line) of one plane to 0.
inline void zeroFrame(const PlaneView& d, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t x = left; x <= right; ++x) {
        *d.at(x, top) = 0;
        *d.at(x, bottom) = 0;
    }
    for (int32_t y = top; y <= bottom; ++y) {
        *d.at(left, y) = 0;
        *d.at(right, y) = 0;
    }
}

// Runs kernel(a, m, b, s, n, out) over every pixel strictly inside the
// rectangle, on every plane: m points at the centre byte of the first pixel,
// a and b at the same column of the lines above and below, neighbours lie s
// bytes apart, out receives n bytes that go to the destination at the same
// places. Interleaved images of the same byte order are walked a line of all
// planes at a time; other layouts through line copies. src and dst must not
// share bytes.
template <class Kernel>
void forInsideRows(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, Kernel kernel) {
    if (right - left < 2 || bottom - top < 2) return;
    const int32_t x0 = left + 1, width = right - left - 1;
    if (sameInterleave(src, dst) && int64_t{width} * src->planes <= INT32_MAX) {
        const int32_t planes = src->planes;
        const ptrdiff_t first = ptrdiff_t{x0} * planes;
        for (int32_t y = top + 1; y < bottom; ++y)
            kernel(lineStart(src, y - 1) + first, lineStart(src, y) + first, lineStart(src, y + 1) + first,
                   planes, width * planes, lineStart(dst, y) + first);
        return;
    }
    ThreeLines lines;
    uint8_t out[ThreeLines::kChunk];
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        for (int32_t y = top + 1; y < bottom; ++y) {
            if (s.xStep == 1 && d.xStep == 1) {
                kernel(s.at(x0, y - 1), s.at(x0, y), s.at(x0, y + 1), 1, width, d.at(x0, y));
                continue;
            }
            for (int32_t x = x0; x < right; x += ThreeLines::kChunk) {
                const int32_t n = std::min(ThreeLines::kChunk, right - x);
                lines.gather(s, x - 1, y - 1, n + 2);
                kernel(lines.above + 1, lines.middle + 1, lines.below + 1, 1, n, out);
                uint8_t* o = d.at(x, y);
                for (int32_t i = 0; i < n; ++i) o[static_cast<ptrdiff_t>(i) * d.xStep] = out[i];
            }
        }
    }
}

}  // namespace mv
