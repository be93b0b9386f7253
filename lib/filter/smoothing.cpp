// smoothing.cpp: the separable 1-2-4-2-1 blur, the block means on a grid of
// window centres and the local contrast against those means.
#include "filter/smoothing.h"

#include "filter/neighbourhood.h"
#include "geometry/affine.h"
#include "geometry/shrink_expand.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mv {
namespace {

// ---- The 1-2-4-2-1 rule ----

constexpr int kTaps[5] = {1, 2, 4, 2, 1};

// Output i of a line of n values whose neighbours lie s bytes apart, with the
// taps that leave the line dropped and the divisor their weight sum.
inline uint8_t borderTap(const uint8_t* in, int32_t i, int32_t n, ptrdiff_t s) {
    int sum = 0, weight = 0;
    for (int k = -2; k <= 2; ++k) {
        if (i + k < 0 || i + k >= n) continue;
        sum += kTaps[k + 2] * in[(i + k) * s];
        weight += kTaps[k + 2];
    }
    return static_cast<uint8_t>(sum / weight);
}

// v / 10 for v <= 16388 (the sums reach 2550) as a multiply-high, so that the
// loops run in 16-bit lanes.
inline uint16_t tenth(uint32_t v) { return static_cast<uint16_t>((v * 6554u) >> 16); }

// The horizontal pass of one line of w pixels of s interleaved planes (w * s bytes).
void blurLine(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t w, int32_t s) {
    const ptrdiff_t s1 = s, s2 = 2 * ptrdiff_t{s};
    for (ptrdiff_t i = s2; i < (ptrdiff_t{w} - 2) * s; ++i) {
        const auto v = static_cast<uint16_t>(in[i - s2] + 2 * in[i - s1] + 4 * in[i] + 2 * in[i + s1] + in[i + s2]);
        out[i] = static_cast<uint8_t>(tenth(v));
    }
    auto border = [&](int32_t x) {
        for (int32_t p = 0; p < s; ++p) out[x * s1 + p] = borderTap(in + p, x, w, s1);
    };
    for (int32_t x = 0; x < std::min(2, w); ++x) border(x);
    for (int32_t x = std::max(2, w - 2); x < w; ++x) border(x);
}

// The vertical pass of output line y of h: n bytes from the horizontal
// results of lines y - 2 .. y + 2 (those inside the image).
void blurColumns(const uint8_t* const* lines, int32_t y, int32_t h, int32_t n, uint8_t* __restrict out) {
    if (y >= 2 && y < h - 2) {
        const uint8_t *a = lines[0], *b = lines[1], *c = lines[2], *d = lines[3], *e = lines[4];
        for (int32_t i = 0; i < n; ++i) {
            const auto v = static_cast<uint16_t>(a[i] + 2 * b[i] + 4 * c[i] + 2 * d[i] + e[i]);
            out[i] = static_cast<uint8_t>(tenth(v));
        }
        return;
    }
    int weight = 0;
    for (int k = -2; k <= 2; ++k)
        if (y + k >= 0 && y + k < h) weight += kTaps[k + 2];
    for (int32_t i = 0; i < n; ++i) {
        int sum = 0;
        for (int k = -2; k <= 2; ++k)
            if (y + k >= 0 && y + k < h) sum += kTaps[k + 2] * lines[k + 2][i];
        out[i] = static_cast<uint8_t>(sum / weight);
    }
}

// The two passes over lines of `bytes` bytes: line(y) gives source line y,
// emit(y, out) takes destination line y. Horizontal results live in a ring of
// five lines, so a destination line is written only after the source lines
// up to two below it were read.
template <class Line, class Emit>
void blurPlane(int32_t w, int32_t h, int32_t s, Line line, Emit emit) {
    const size_t bytes = static_cast<size_t>(w) * s;
    std::vector<uint8_t> ring(5 * bytes), out(bytes);
    auto slot = [&](int32_t y) { return ring.data() + static_cast<size_t>(y % 5) * bytes; };
    int32_t done = 0;  // horizontal results made for lines < done
    for (int32_t y = 0; y < h; ++y) {
        for (; done < h && done <= y + 2; ++done) blurLine(line(done), slot(done), w, s);
        const uint8_t* lines[5];
        for (int k = -2; k <= 2; ++k) lines[k + 2] = (y + k >= 0 && y + k < h) ? slot(y + k) : nullptr;
        blurColumns(lines, y, h, static_cast<int32_t>(bytes), out.data());
        emit(y, out.data());
    }
}

// A record whose lines of all planes hold distinct bytes and follow each
// other without overlap: filtering it into itself line by line is safe.
bool separateLines(const MVImage* image) {
    return isInterleaved(image) && std::abs(int64_t{image->yInc}) >= int64_t{image->width} * image->planes;
}

// ---- Block means ----

// Sum of quarter values (byte / 4) of lines y0 .. y1 - 1, columns l .. r - 1
// of one plane, column by column.
template <class Sum>
void quarterColumns(const PlaneView& v, int32_t l, int32_t r, int32_t y0, int32_t y1, Sum* sums) {
    std::fill(sums, sums + (r - l), Sum{0});
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* row = v.at(l, y);
        if (v.xStep == 1)
            for (int32_t i = 0; i < r - l; ++i) sums[i] += static_cast<Sum>(row[i] >> 2);
        else
            for (int32_t i = 0; i < r - l; ++i) sums[i] += static_cast<Sum>(row[i * v.xStep] >> 2);
    }
}

}  // namespace

int32_t gaussianFilter(const MVImage* src, MVImage* dst) {
    WorkingImage hold;
    const bool inPlace = src == dst && separateLines(src);
    if (!inPlace) src = separateSource(src, dst, hold);
    const int32_t w = src->width, h = src->height;
    if (w <= 0 || h <= 0 || src->planes <= 0) return MV_OK;
    if (sameInterleave(src, dst) && int64_t{w} * src->planes <= INT32_MAX / 2) {
        const size_t bytes = static_cast<size_t>(w) * src->planes;
        blurPlane(w, h, src->planes, [&](int32_t y) { return lineStart(src, y); },
                  [&](int32_t y, const uint8_t* out) { std::copy(out, out + bytes, lineStart(dst, y)); });
        return MV_OK;
    }
    std::vector<uint8_t> in(static_cast<size_t>(w));
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        blurPlane(
            w, h, 1,
            [&](int32_t y) {
                for (int32_t x = 0; x < w; ++x) in[static_cast<size_t>(x)] = *s.at(x, y);
                return in.data();
            },
            [&](int32_t y, const uint8_t* out) {
                for (int32_t x = 0; x < w; ++x) *d.at(x, y) = out[x];
            });
    }
    return MV_OK;
}

int32_t checkMeanGrid(const MVImage* src, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                      int32_t xStep, int32_t yStep) {
    if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
    if (left == right || top == bottom || xStep < 1 || yStep < 1) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t blockMeans(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t xSize, int32_t ySize, int32_t xStep, int32_t yStep, MVImage* result) {
    const int32_t outWidth = (right - left + 1) / xStep, outHeight = (bottom - top + 1) / yStep;
    if (int32_t rc = allocateImage(result, outWidth, outHeight, src->planes)) return rc;
    const int64_t hx = xSize / 2, hy = ySize / 2;
    const int32_t planes = src->planes;
    const int32_t columns = right - left;  // the column `right` never enters a window
    // Interleaved planes are summed together, a line of all planes at a time.
    const bool together = isInterleaved(src) && planes > 1 && int64_t{columns} * planes <= INT32_MAX / 2;
    const int32_t lanes = together ? planes : 1;
    const ptrdiff_t low = src->planeInc < 0 ? ptrdiff_t{planes - 1} * src->planeInc : 0;
    std::vector<uint32_t> narrow(static_cast<size_t>(columns) * lanes);
    std::vector<uint64_t> wide, prefix(static_cast<size_t>(columns) + 1);

    // Result line k of plane p from column sums of its window lines; the sum
    // of column i is sums[i * lanes + offset].
    auto emit = [&](int32_t p, int32_t k, int64_t lines, const auto* sums, ptrdiff_t offset) {
        if (lines > 0)
            for (int32_t i = 0; i < columns; ++i)
                prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + sums[ptrdiff_t{i} * lanes + offset];
        const PlaneView d = planeView(result, p);
        for (int32_t j = 0; j < outWidth; ++j) {
            const int64_t cx = left + int64_t{j} * xStep - hx;
            const int64_t x0 = std::max<int64_t>(left, cx), x1 = std::min<int64_t>(cx + xSize, right);
            const int64_t n = x1 > x0 ? (x1 - x0) * lines : 0;
            uint8_t value = 128;
            if (n > 0) {
                const uint64_t sum = prefix[static_cast<size_t>(x1 - left)] - prefix[static_cast<size_t>(x0 - left)];
                value = static_cast<uint8_t>(4 * sum / static_cast<uint64_t>(n));
            }
            *d.at(j, k) = value;
        }
    };
    // The sums of one pass (all planes together, or plane p) into `sums`.
    auto sumPass = [&](int32_t p, int64_t y0, int64_t y1, auto* sums) {
        if (together) {
            const PlaneView band{lineStart(src, 0) + ptrdiff_t{left} * planes, 1, src->yInc, columns * planes, src->height};
            quarterColumns(band, 0, columns * planes, static_cast<int32_t>(y0), static_cast<int32_t>(y1), sums);
        } else {
            quarterColumns(planeView(src, p), left, right, static_cast<int32_t>(y0), static_cast<int32_t>(y1), sums);
        }
    };
    for (int32_t k = 0; k < outHeight; ++k) {
        const int64_t cy = top + int64_t{k} * yStep - hy;
        const int64_t y0 = std::max<int64_t>(top, cy), y1 = std::min<int64_t>(cy + ySize, bottom);
        const int64_t lines = std::max<int64_t>(y1 - y0, 0);
        // Quarter values reach 63: 32-bit column sums hold 2^26 lines.
        const bool small = lines < (int64_t{1} << 26);
        if (!small) wide.resize(narrow.size());
        for (int32_t pass = 0; pass < (together ? 1 : planes); ++pass) {
            if (lines > 0 && small) sumPass(pass, y0, y1, narrow.data());
            if (lines > 0 && !small) sumPass(pass, y0, y1, wide.data());
            for (int32_t p = together ? 0 : pass; p < (together ? planes : pass + 1); ++p) {
                const ptrdiff_t offset = together ? ptrdiff_t{p} * src->planeInc - low : 0;
                if (small)
                    emit(p, k, lines, narrow.data(), offset);
                else
                    emit(p, k, lines, wide.data(), offset);
            }
        }
    }
    return MV_OK;
}

int32_t localContrast(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t xSize, int32_t ySize, int32_t xStep, int32_t yStep) {
    if (int32_t rc = checkMeanGrid(src, left, top, right, bottom, xStep, yStep)) return rc;
    if (src->planes != 1 && src->planes != 3) return MV_ERR_DIMENSIONS;
    WorkingImage means, expanded;
    if (int32_t rc = blockMeans(src, left, top, right, bottom, xSize, ySize, xStep, yStep, means.get()))
        return rc;
    if (int32_t rc = expandImageHV(means.get(), expanded.get(), 0, 0, means->width - 1, means->height - 1,
                                   xStep, yStep))
        return rc;
    WorkingImage hold;
    if (src != dst) src = separateSource(src, dst, hold);
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(right, int64_t{left} + expanded->width - 1));
    const int32_t b = static_cast<int32_t>(std::min<int64_t>(bottom, int64_t{top} + expanded->height - 1));
    auto contrastRow = [](const uint8_t* __restrict s, const uint8_t* __restrict e, uint8_t* __restrict d,
                          int32_t n) {
        for (int32_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(std::clamp(s[i] - e[i] + 128, 0, 255));
    };
    if (r <= left) return MV_OK;
    if (sameInterleave(src, dst) && sameInterleave(src, expanded.get())) {
        const int32_t planes = src->planes;
        for (int32_t y = top; y < b; ++y)
            contrastRow(lineStart(src, y) + ptrdiff_t{left} * planes, lineStart(expanded.get(), y - top),
                        lineStart(dst, y) + ptrdiff_t{left} * planes, (r - left) * planes);
        return MV_OK;
    }
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView s = planeView(src, p), e = planeView(expanded.get(), p), d = planeView(dst, p);
        for (int32_t y = top; y < b; ++y)
            for (int32_t x = left; x < r; ++x) {
                const int diff = *s.at(x, y) - *e.at(x - left, y - top);
                *d.at(x, y) = static_cast<uint8_t>(std::clamp(diff + 128, 0, 255));
            }
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_GaussianFilter(MVImage* src, MVImage** dest) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        if (int32_t rc = prepareDest(*dest, src->width, src->height, src->planes)) return rc;
        return gaussianFilter(src, *dest);
    });
}

MV_API int32_t MV_SmoothedImage(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t XSize, int32_t YSize, int32_t XStep, int32_t YStep) {
    return guarded([&] {
        const bool heldNone = dest != nullptr && *dest == nullptr;
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        MVImage* probe = *dest;
        if (int32_t rc = allocateIfEmpty(probe, src, src->planes)) return rc;
        if (int32_t rc = checkMeanGrid(src, left, top, right, bottom, XStep, YStep)) return rc;
        if (probe->width != src->width || probe->height != src->height) return MV_ERR_DIMENSIONS;
        if (probe->planes != 1 && probe->planes != 3) return MV_ERR_DIMENSIONS;
        MVImage* result = createEmptyImage();
        *dest = result;
        // The destination made by the check has no other holder: it goes.
        if (heldNone) {
            deallocateImage(probe);
            unregisterImage(probe);
            delete probe;
        }
        return blockMeans(src, left, top, right, bottom, XSize, YSize, XStep, YStep, result);
    });
}

MV_API int32_t MV_LocalContrast(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t XSize, int32_t YSize, int32_t XStep, int32_t YStep) {
    return guarded([&] {
        if (int32_t rc = checkRectangleFirst(src, dest, left, top, right, bottom)) return rc;
        return localContrast(src, *dest, left, top, right, bottom, XSize, YSize, XStep, YStep);
    });
}

}  // extern "C"
