// image_copy.cpp: the general image copy with mirroring and transposition, and
// the rectangle copy.
#include "conversions.h"
#include "frame/cpu.h"
#include "frame/rows.h"
#include "pixel/copy_kernels.h"
#include "geometry/affine.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mv {
namespace {

// d[i*dStep] = s[i*sStep] for i < n.
void copyStridedRow(const uint8_t* s, ptrdiff_t sStep, uint8_t* d, ptrdiff_t dStep, int32_t n) {
    if (sStep == 1 && dStep == 1) {
        std::memcpy(d, s, static_cast<size_t>(n));
        return;
    }
    if (dStep == 1) {
        for (int32_t i = 0; i < n; ++i) d[i] = s[i * sStep];
        return;
    }
    for (int32_t i = 0; i < n; ++i) d[i * dStep] = s[i * sStep];
}

// Copies n whole pixels of P interleaved bytes: destination pixels follow each
// other, source pixels lie sStep bytes apart (negative for a mirror).
template <int P>
void copyPixelsRow(const uint8_t* s, ptrdiff_t sStep, uint8_t* __restrict d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, s += sStep, d += P)
        for (int p = 0; p < P; ++p) d[p] = s[p];
}

// Three-byte pixels moved as four-byte words: each store's fourth byte is
// overwritten by the next pixel, and the last pixel is stored as three bytes.
// Every source pixel must be followed by one readable byte.
void copyPixels3Wide(const uint8_t* s, ptrdiff_t sStep, uint8_t* __restrict d, int32_t n) {
    for (int32_t i = 0; i + 1 < n; ++i, s += sStep, d += 3) std::memcpy(d, s, 4);
    if (n > 0) copyPixelsRow<3>(s, sStep, d, 1);
}

// A line of single bytes reversed: d[i] = s[-i].
void reverseBytesRow(const uint8_t* s, uint8_t* __restrict d, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s - i - 15));
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
#endif
    for (; i < n; ++i) d[i] = s[-i];
}

void swapPlanes3Row(const uint8_t* s, uint8_t* d, int32_t n) { swapPlanes3Loop(s, d, 0, n); }

using PixelsRowFn = void (*)(const uint8_t*, ptrdiff_t, uint8_t*, int32_t);

PixelsRowFn pixelsRowFor(int32_t planes) {
    switch (planes) {
        case 1: return copyPixelsRow<1>;
        case 2: return copyPixelsRow<2>;
        case 3: return copyPixelsRow<3>;
        case 4: return copyPixelsRow<4>;
        default: return nullptr;
    }
}

// Memory-order start of pixel (x, y) of an interleaved image.
const uint8_t* pixelStart(const MVImage* image, int32_t x, int32_t y) {
    return lineStart(image, y) + static_cast<ptrdiff_t>(x) * image->xInc;
}

// Where destination pixel (0, 0) comes from and how the source moves along a
// destination line (alongX) and from one destination line to the next (alongY).
struct SourceWalk {
    int32_t x0, y0;
    ptrdiff_t alongX, alongY;
};

SourceWalk walkFor(const MVImage* src, bool flipH, bool flipV, bool transpose) {
    const int32_t w = src->width, h = src->height;
    if (!transpose)
        return {flipH ? w - 1 : 0, flipV ? h - 1 : 0, flipH ? -ptrdiff_t{src->xInc} : src->xInc,
                flipV ? -ptrdiff_t{src->yInc} : src->yInc};
    // Destination column c is source line (flipH ? H-1-c : c); destination line
    // r is source column (flipV ? r : W-1-r).
    return {flipV ? 0 : w - 1, flipH ? h - 1 : 0, flipH ? -ptrdiff_t{src->yInc} : src->yInc,
            flipV ? ptrdiff_t{src->xInc} : -ptrdiff_t{src->xInc}};
}

#if defined(__SSE2__)
// Transposes an 8 x 8 byte block: rows[i] points at 8 consecutive source bytes
// that become column i of the destination; out[j] receives row j (reversed
// order of rows when `reverse`, for a source walked backwards).
inline void transpose8x8(const uint8_t* const rows[8], uint8_t* const out[8], bool reverse) {
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[i]));
    const __m128i t0 = _mm_unpacklo_epi8(r[0], r[1]), t1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i t2 = _mm_unpacklo_epi8(r[4], r[5]), t3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    const __m128i v[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2),
                          _mm_unpacklo_epi32(u1, u3), _mm_unpackhi_epi32(u1, u3)};
    for (int k = 0; k < 4; ++k) {
        const int j = 2 * k;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[reverse ? 7 - j : j]), v[k]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[reverse ? 6 - j : j + 1]), _mm_unpackhi_epi64(v[k], v[k]));
    }
}

// The transposing copies of a mono image whose pixels are consecutive bytes:
// 8 x 8 blocks through SSE2, the ragged edges through the scalar walk.
void transposeMono(const MVImage* src, MVImage* dst, const SourceWalk& walk) {
    const int32_t dw = dst->width, dh = dst->height;
    const uint8_t* origin = pixelAt(src, walk.x0, walk.y0, 0);
    const bool backwards = walk.alongY < 0;
    const int32_t fullW = dw / 8 * 8, fullH = dh / 8 * 8;
    constexpr int32_t kBlock = 64;
    for (int32_t rb = 0; rb < fullH; rb += kBlock)
        for (int32_t cb = 0; cb < fullW; cb += kBlock)
            for (int32_t c0 = cb; c0 < std::min(cb + kBlock, fullW); c0 += 8)
                for (int32_t r0 = rb; r0 < std::min(rb + kBlock, fullH); r0 += 8) {
                    const uint8_t* rows[8];
                    uint8_t* out[8];
                    for (int i = 0; i < 8; ++i) {
                        rows[i] = origin + (c0 + i) * walk.alongX + r0 * walk.alongY - (backwards ? 7 : 0);
                        out[i] = lineStart(dst, r0 + i) + c0;
                    }
                    transpose8x8(rows, out, backwards);
                }
    for (int32_t y = 0; y < dh; ++y) {
        const int32_t from = y < fullH ? fullW : 0;
        for (int32_t x = from; x < dw; ++x) lineStart(dst, y)[x] = origin[x * walk.alongX + y * walk.alongY];
    }
}
#endif

// Both records address the same bytes for every pixel (shapes already equal).
bool sameLayout(const MVImage* a, const MVImage* b) {
    return a->data == b->data && a->xInc == b->xInc && a->yInc == b->yInc &&
           (a->planes == 1 || a->planeInc == b->planeInc);
}

}  // namespace

// Tiles of a transposing copy, in destination columns (source lines) by
// destination lines (source columns): square in general; narrow and tall when
// the source line step is a multiple of 4 KiB, where every source line of a
// tile falls into the same cache set and a square tile would evict itself.
struct Tile {
    int32_t width, height;
};
Tile transposeTile(ptrdiff_t sourceLineStep) {
    return sourceLineStep % 4096 == 0 ? Tile{8, 128} : Tile{32, 32};
}

void copyImage(const MVImage* src, MVImage* dst, bool flipH, bool flipV, bool transpose) {
    const int32_t dw = dst->width, dh = dst->height, planes = src->planes;
    if (dw <= 0 || dh <= 0 || planes <= 0) return;
    const SourceWalk walk = walkFor(src, flipH, flipV, transpose);
    // A transposition reads the source a few cache lines at a time; plain and
    // mirrored copies take whole lines.
    const Tile tile = transpose ? transposeTile(walk.alongX) : Tile{dw, dw};
    const int32_t tileW = tile.width, tileH = tile.height;
    const PixelsRowFn pixelsRow = sameInterleave(src, dst) ? pixelsRowFor(planes) : nullptr;
#if defined(__SSE2__)
    if (transpose && pixelsRow != nullptr && planes == 1 && (walk.alongY == 1 || walk.alongY == -1)) {
        transposeMono(src, dst, walk);
        return;
    }
#endif
    if (pixelsRow != nullptr) {
        const uint8_t* origin = pixelStart(src, walk.x0, walk.y0);
        // Source column W-1 may end the buffer, so its pixels never take the
        // wide path: in a mirror it is the first pixel of each line, in a
        // transposition one whole destination line.
        const int32_t lastColumnLine = flipV ? src->width - 1 : 0;
        const auto copyColourPixels = [&](const uint8_t* s, ptrdiff_t step, uint8_t* d, int32_t n,
                                          int32_t x0, int32_t y) {
            if (transpose) {
                (y == lastColumnLine ? copyPixelsRow<3> : copyPixels3Wide)(s, step, d, n);
            } else if (flipH && x0 == 0) {
                copyPixelsRow<3>(s, step, d, 1);
                copyPixels3Wide(s + step, step, d + 3, n - 1);
            } else {
                copyPixelsRow<3>(s, step, d, n);
            }
        };
        for (int32_t y0 = 0; y0 < dh; y0 += tileH)
            for (int32_t x0 = 0; x0 < dw; x0 += tileW) {
                const int32_t n = std::min(tileW, dw - x0);
                for (int32_t y = y0; y < std::min(y0 + tileH, dh); ++y) {
                    const uint8_t* s = origin + y * walk.alongY + x0 * walk.alongX;
                    uint8_t* d = lineStart(dst, y) + static_cast<ptrdiff_t>(x0) * planes;
                    if (walk.alongX == planes)
                        std::memcpy(d, s, static_cast<size_t>(n) * planes);
                    else if (planes == 1 && walk.alongX == -1)
                        reverseBytesRow(s, d, n);
                    else if (planes == 3)
                        copyColourPixels(s, walk.alongX, d, n, x0, y);
                    else
                        pixelsRow(s, walk.alongX, d, n);
                }
            }
        return;
    }
    if (!transpose && planes == 3 && isInterleaved(src) && isInterleaved(dst) && src->planeInc == -dst->planeInc &&
        int64_t{dw} * 3 <= INT32_MAX) {
        // Three planes in the opposite byte order: a plain copy swaps the
        // bytes of each pixel; a mirrored one reverses the whole line.
        const uint8_t* origin = pixelStart(src, walk.x0, walk.y0);
        const SwapPlanes3Row swap = copyKernels().swapPlanes3;
        for (int32_t y = 0; y < dh; ++y) {
            const uint8_t* s = origin + y * walk.alongY;
            if (flipH)
                reverseBytesRow(s + 2, lineStart(dst, y), 3 * dw);
            else
                swap(s, lineStart(dst, y), dw);
        }
        return;
    }
    for (int32_t p = 0; p < planes; ++p) {
        const uint8_t* origin = pixelAt(src, walk.x0, walk.y0, p);
        const PlaneView d = planeView(dst, p);
        for (int32_t y0 = 0; y0 < dh; y0 += tileH)
            for (int32_t x0 = 0; x0 < dw; x0 += tileW) {
                const int32_t n = std::min(tileW, dw - x0);
                for (int32_t y = y0; y < std::min(y0 + tileH, dh); ++y)
                    copyStridedRow(origin + y * walk.alongY + x0 * walk.alongX, walk.alongX,
                                   d.at(x0, y), d.xStep, n);
            }
    }
}

const CopyKernels& portableCopyKernels() {
    static const CopyKernels kernels{swapPlanes3Row};
    return kernels;
}

const CopyKernels& copyKernels() {
    // The CPU is asked first: no code built for SSSE3 runs without it.
    static const CopyKernels* chosen = [] {
        const CopyKernels* ssse3 = cpuHasSsse3() ? ssse3CopyKernels() : nullptr;
        return ssse3 != nullptr ? ssse3 : &portableCopyKernels();
    }();
    return *chosen;
}

int32_t copyColourImage(const MVImage* src, MVImage* dst, bool flipH, bool flipV, bool transpose) {
    const int32_t w = transpose ? src->height : src->width;
    const int32_t h = transpose ? src->width : src->height;
    if (int32_t rc = prepareDest(dst, w, h, src->planes)) return rc;
    // A plain copy of an image onto its very own pixels has nothing to move.
    if (!flipH && !flipV && !transpose && sameLayout(src, dst)) return MV_OK;
    // The copy writes while it reads, so a destination over the source's pixels
    // (the image itself, an overlapping sub-image, memory wrapped over it) is
    // filled from a copy of the source.
    WorkingImage hold;
    copyImage(separateSource(src, dst, hold), dst, flipH, flipV, transpose);
    return MV_OK;
}

namespace {

int32_t copyArea(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, int32_t dx, int32_t dy) {
    // An existing destination of any size is used as it is.
    if (dst->data == nullptr)
        if (int32_t rc = allocateImage(dst, src->width, src->height, src->planes)) return rc;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    if (dx < 0 || int64_t{dx} + (right - left) >= dst->width || dy < 0 ||
        int64_t{dy} + (bottom - top) >= dst->height)
        return MV_ERR_PARAMETERS;
    // A mono destination takes plane 0 of a colour source; planes beyond the
    // source's are never read.
    const int32_t planes = std::min(src->planes, dst->planes);
    const int32_t n = right - left + 1, h = bottom - top + 1;
    // The source and destination rectangles as images of their own.
    const MVImage from{pixelAt(src, left, top, 0), n, h, planes, src->xInc, src->yInc, src->planeInc, 0, 0u, nullptr};
    const MVImage to{pixelAt(dst, dx, dy, 0), n, h, planes, dst->xInc, dst->yInc, dst->planeInc, 0, 0u, nullptr};
    // When the two share bytes (one image, or a sub-image and its parent) the
    // rectangle is read whole into a working copy before anything is written.
    WorkingImage held;
    const MVImage* source = &from;
    if (sharesPixels(&from, &to)) {
        if (int32_t rc = held.allocate(n, h, planes)) return rc;
        copyImage(&from, held.get(), false, false, false);
        source = held.get();
    }
    for (int32_t p = 0; p < planes; ++p) {
        const PlaneView s = planeView(source, p), d = planeView(&to, p);
        for (int32_t y = 0; y < h; ++y) copyStridedRow(s.row(y), s.xStep, d.row(y), d.xStep, n);
    }
    return MV_OK;
}

// The flags that mirror (optionally) and then turn clockwise by `angle`.
struct CopyFlags {
    bool flipH, flipV, transpose;
};

CopyFlags flagsForTurn(bool mirror, int32_t angle) {
    switch (angle) {
        case 90: return {true, !mirror, true};
        case 180: return {!mirror, true, false};
        case 270: return {false, mirror, true};
        default: return {mirror, false, false};
    }
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_CopyArea(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, int32_t destX, int32_t destY) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return copyArea(src, *dest, left, top, right, bottom, destX, destY);
    });
}

MV_API int32_t MV_CopyColourImage(MVImage* src, MVImage** dest, int32_t flipH, int32_t flipV,
                                  int32_t transpose) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return copyColourImage(src, *dest, truth(flipH), truth(flipV), truth(transpose));
    });
}

MV_API int32_t MV_CopyColourImage2(MVImage* src, MVImage** dest, int32_t mirror, int32_t angle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        const CopyFlags f = flagsForTurn(truth(mirror), angle);
        return copyColourImage(src, *dest, f.flipH, f.flipV, f.transpose);
    });
}

}  // extern "C"
