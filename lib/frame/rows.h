// rows.h: plane views and the row walkers that hand whole rows of bytes to
// pointer-only kernels, with a packed fast path and an exact strided path.
#pragma once

#include "frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv {

// One plane of an image: pixel (x, y) is at p + y*yStep + x*xStep.
struct PlaneView {
    uint8_t* p;
    ptrdiff_t xStep;
    ptrdiff_t yStep;
    int32_t width;
    int32_t height;

    uint8_t* at(int32_t x, int32_t y) const {
        return p + static_cast<ptrdiff_t>(y) * yStep + static_cast<ptrdiff_t>(x) * xStep;
    }
    uint8_t* row(int32_t y) const { return p + static_cast<ptrdiff_t>(y) * yStep; }
};

inline PlaneView planeView(const MVImage* image, int32_t plane) {
    return {image->data + static_cast<ptrdiff_t>(plane) * image->planeInc, image->xInc,
            image->yInc, image->width, image->height};
}

// Lowest and highest byte offset, from plane 0 of the first pixel, that a
// region of width x height pixels and `planes` planes with these steps
// addresses (all three counts at least 1).
struct ByteReach {
    int64_t low, high;
};
inline ByteReach layoutReach(int64_t width, int64_t height, int64_t planes, int64_t xInc,
                             int64_t yInc, int64_t planeInc) {
    ByteReach r{0, 0};
    for (int64_t reach : {(width - 1) * xInc, (height - 1) * yInc, (planes - 1) * planeInc}) {
        r.low += reach < 0 ? reach : 0;
        r.high += reach > 0 ? reach : 0;
    }
    return r;
}

inline uint8_t* pixelAt(const MVImage* image, int32_t x, int32_t y, int32_t plane);

// True when the w x h region at (x, y) of `a` and the one at (bx, by) of `b`
// (all planes of each) have a byte in common; empty regions share nothing.
inline bool regionsShareBytes(const MVImage* a, int32_t x, int32_t y, int32_t w, int32_t h,
                              const MVImage* b, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
    if (a->data == nullptr || b->data == nullptr || w <= 0 || h <= 0 || bw <= 0 || bh <= 0 ||
        a->planes <= 0 || b->planes <= 0)
        return false;
    const ByteReach ra = layoutReach(w, h, a->planes, a->xInc, a->yInc, a->planeInc);
    const ByteReach rb = layoutReach(bw, bh, b->planes, b->xInc, b->yInc, b->planeInc);
    const auto pa = reinterpret_cast<uintptr_t>(pixelAt(a, x, y, 0));
    const auto pb = reinterpret_cast<uintptr_t>(pixelAt(b, bx, by, 0));
    return pa + static_cast<uintptr_t>(ra.low) <= pb + static_cast<uintptr_t>(rb.high) &&
           pb + static_cast<uintptr_t>(rb.low) <= pa + static_cast<uintptr_t>(ra.high);
}

// True when some byte of a's pixels is also one of b's.
inline bool sharesPixels(const MVImage* a, const MVImage* b) {
    return regionsShareBytes(a, 0, 0, a->width, a->height, b, 0, 0, b->width, b->height);
}

inline uint8_t* pixelAt(const MVImage* image, int32_t x, int32_t y, int32_t plane) {
    return image->data + static_cast<ptrdiff_t>(y) * image->yInc +
           static_cast<ptrdiff_t>(x) * image->xInc +
           static_cast<ptrdiff_t>(plane) * image->planeInc;
}

// Interleaved layout: the planes of a pixel are adjacent bytes and pixels
// follow each other, so a line of all planes is width*planes consecutive bytes.
inline bool isInterleaved(const MVImage* image) {
    return image->planes > 0 && image->xInc == image->planes &&
           (image->planes == 1 || image->planeInc == 1 || image->planeInc == -1);
}

// First byte in memory of line y of an interleaved image.
inline uint8_t* lineStart(const MVImage* image, int32_t y) {
    ptrdiff_t low = image->planeInc < 0 ? static_cast<ptrdiff_t>(image->planes - 1) * image->planeInc : 0;
    return image->data + static_cast<ptrdiff_t>(y) * image->yInc + low;
}

// Two interleaved images whose bytes correspond one to one along a line
// (same planes in the same memory order).
inline bool sameInterleave(const MVImage* a, const MVImage* b) {
    return isInterleaved(a) && isInterleaved(b) && a->planes == b->planes &&
           (a->planes == 1 || a->planeInc == b->planeInc);
}

namespace detail {
// Copies plane `view` line y into a contiguous buffer and back.
inline void gather(const PlaneView& v, int32_t y, uint8_t* out) {
    const uint8_t* s = v.row(y);
    if (v.xStep == 1) {
        std::copy(s, s + v.width, out);
        return;
    }
    for (int32_t x = 0; x < v.width; ++x) out[x] = s[static_cast<ptrdiff_t>(x) * v.xStep];
}
inline void scatter(const PlaneView& v, int32_t y, const uint8_t* in) {
    uint8_t* d = v.row(y);
    if (v.xStep == 1) {
        std::copy(in, in + v.width, d);
        return;
    }
    for (int32_t x = 0; x < v.width; ++x) d[static_cast<ptrdiff_t>(x) * v.xStep] = in[x];
}
}  // namespace detail

// Applies a byte-wise kernel fn(const uint8_t* s, uint8_t* d, int32_t n) to
// every byte of every plane; src and dst have equal shape and may be the same.
template <class Fn>
void forEachRow2(const MVImage* src, MVImage* dst, Fn fn) {
    const int32_t w = src->width, h = src->height, planes = src->planes;
    if (w <= 0 || h <= 0 || planes <= 0) return;
    if (sameInterleave(src, dst) && int64_t{w} * planes <= INT32_MAX) {
        const int32_t n = w * planes;
        if (src->yInc == n && dst->yInc == n && static_cast<int64_t>(n) * h <= INT32_MAX) {
            fn(lineStart(src, 0), lineStart(dst, 0), n * h);
            return;
        }
        for (int32_t y = 0; y < h; ++y) fn(lineStart(src, y), lineStart(dst, y), n);
        return;
    }
    std::vector<uint8_t> in(static_cast<size_t>(w)), out(static_cast<size_t>(w));
    for (int32_t p = 0; p < planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        for (int32_t y = 0; y < h; ++y) {
            if (s.xStep == 1 && d.xStep == 1) {
                fn(s.row(y), d.row(y), w);
                continue;
            }
            detail::gather(s, y, in.data());
            fn(in.data(), out.data(), w);
            detail::scatter(d, y, out.data());
        }
    }
}

// As forEachRow2 for two sources: fn(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n).
template <class Fn>
void forEachRow3(const MVImage* a, const MVImage* b, MVImage* dst, Fn fn) {
    const int32_t w = a->width, h = a->height, planes = a->planes;
    if (w <= 0 || h <= 0 || planes <= 0) return;
    if (sameInterleave(a, dst) && sameInterleave(b, dst) && int64_t{w} * planes <= INT32_MAX) {
        const int32_t n = w * planes;
        if (a->yInc == n && b->yInc == n && dst->yInc == n &&
            static_cast<int64_t>(n) * h <= INT32_MAX) {
            fn(lineStart(a, 0), lineStart(b, 0), lineStart(dst, 0), n * h);
            return;
        }
        for (int32_t y = 0; y < h; ++y) fn(lineStart(a, y), lineStart(b, y), lineStart(dst, y), n);
        return;
    }
    std::vector<uint8_t> ina(static_cast<size_t>(w)), inb(static_cast<size_t>(w)),
        out(static_cast<size_t>(w));
    for (int32_t p = 0; p < planes; ++p) {
        const PlaneView va = planeView(a, p), vb = planeView(b, p), vd = planeView(dst, p);
        for (int32_t y = 0; y < h; ++y) {
            if (va.xStep == 1 && vb.xStep == 1 && vd.xStep == 1) {
                fn(va.row(y), vb.row(y), vd.row(y), w);
                continue;
            }
            detail::gather(va, y, ina.data());
            detail::gather(vb, y, inb.data());
            fn(ina.data(), inb.data(), out.data(), w);
            detail::scatter(vd, y, out.data());
        }
    }
}

}  // namespace mv
