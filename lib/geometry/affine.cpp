// affine.cpp: the linear fixed-point warp engine, the transform record with its
// constructors, composition and point mapping, and the affine image warp.
#include "affine.h"

#include "frame/live_records.h"
#include "frame/rows.h"
#include "pixel/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace mv {
namespace {

// ---- Kernels: one run of destination pixels known to sample inside ----

// Packed interleaved images of P bytes a pixel (P = 0: `bytes` at run time);
// s is the lowest byte of source pixel (0, 0), d of the first output pixel.
template <int P>
void nearestPacked(const uint8_t* s, ptrdiff_t yInc, int64_t x, int64_t y, int64_t dx, int64_t dy,
                   uint8_t* d, int32_t n, int32_t bytes) {
    const ptrdiff_t b = P > 0 ? P : bytes;
    for (int32_t j = 0; j < n; ++j, x += dx, y += dy, d += b) {
        const uint8_t* p = s + (y >> 12) * yInc + (x >> 12) * b;
        if constexpr (P == 1)
            *d = *p;
        else
            for (ptrdiff_t k = 0; k < b; ++k) d[k] = p[k];
    }
}

// One plane with any steps.
void nearestStrided(const uint8_t* s, ptrdiff_t xStep, ptrdiff_t yStep, int64_t x, int64_t y,
                    int64_t dx, int64_t dy, uint8_t* d, ptrdiff_t dStep, int32_t n) {
    for (int32_t j = 0; j < n; ++j, x += dx, y += dy, d += dStep)
        *d = s[(y >> 12) * yStep + (x >> 12) * xStep];
}

template <int P>
void bilinearPacked(const uint8_t* s, ptrdiff_t yInc, int64_t x, int64_t y, int64_t dx,
                    int64_t dy, uint8_t* d, int32_t n, int32_t bytes) {
    const ptrdiff_t b = P > 0 ? P : bytes;
    for (int32_t j = 0; j < n; ++j, x += dx, y += dy, d += b)
        bilinearPixel<P>(s + (y >> 12) * yInc + (x >> 12) * b, b, yInc, fractionsAt(x, y), d);
}

void bilinearStrided(const uint8_t* s, ptrdiff_t xStep, ptrdiff_t yStep, int64_t x, int64_t y,
                     int64_t dx, int64_t dy, uint8_t* d, ptrdiff_t dStep, int32_t n) {
    for (int32_t j = 0; j < n; ++j, x += dx, y += dy, d += dStep)
        *d = bilinearAt(s + (y >> 12) * yStep + (x >> 12) * xStep, xStep, yStep, fractionsAt(x, y));
}

// ---- The inside run of a line ----

Wide floorDiv(Wide a, Wide b) {
    Wide q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}
Wide ceilDiv(Wide a, Wide b) { return -floorDiv(-a, b); }

// Narrows [first, last] to the j with lo <= v0 + step*j <= hi.
void narrow(Wide v0, int64_t step, Wide lo, Wide hi, Wide& first, Wide& last) {
    if (step == 0) {
        if (v0 < lo || v0 > hi) last = first - 1;
        return;
    }
    if (step > 0) {
        first = std::max(first, ceilDiv(lo - v0, step));
        last = std::min(last, floorDiv(hi - v0, step));
    } else {
        first = std::max(first, ceilDiv(hi - v0, step));
        last = std::min(last, floorDiv(lo - v0, step));
    }
}

// Sets columns [from, to) of line i to 0 in every plane.
void clearColumns(MVImage* dst, int32_t i, int32_t from, int32_t to) {
    if (from >= to) return;
    if (isInterleaved(dst)) {
        std::memset(lineStart(dst, i) + static_cast<ptrdiff_t>(from) * dst->planes, 0,
                    static_cast<size_t>(to - from) * static_cast<size_t>(dst->planes));
        return;
    }
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView d = planeView(dst, p);
        for (int32_t j = from; j < to; ++j) *d.at(j, i) = 0;
    }
}

void sampleRun(const MVImage* src, MVImage* dst, Sampling sampling, int32_t i, int32_t j,
               int32_t n, int64_t x, int64_t y, int64_t dx, int64_t dy) {
    const bool nearest = sampling == Sampling::Nearest;
    if (sameInterleave(src, dst)) {
        const uint8_t* s = lineStart(src, 0);
        uint8_t* d = lineStart(dst, i) + static_cast<ptrdiff_t>(j) * dst->planes;
        const ptrdiff_t yInc = src->yInc;
        const int32_t b = src->planes;
        if (nearest) {
            if (b == 1) nearestPacked<1>(s, yInc, x, y, dx, dy, d, n, b);
            else if (b == 3) nearestPacked<3>(s, yInc, x, y, dx, dy, d, n, b);
            else nearestPacked<0>(s, yInc, x, y, dx, dy, d, n, b);
        } else {
            if (b == 1) bilinearPacked<1>(s, yInc, x, y, dx, dy, d, n, b);
            else if (b == 3) bilinearPacked<3>(s, yInc, x, y, dx, dy, d, n, b);
            else bilinearPacked<0>(s, yInc, x, y, dx, dy, d, n, b);
        }
        return;
    }
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        if (nearest)
            nearestStrided(s.p, s.xStep, s.yStep, x, y, dx, dy, d.at(j, i), d.xStep, n);
        else
            bilinearStrided(s.p, s.xStep, s.yStep, x, y, dx, dy, d.at(j, i), d.xStep, n);
    }
}

// The columns [first, last) of [from, to) on line i whose positions lie in
// the allowed part of the source: [margin, size - 1 - margin] in pixels, as
// positions [margin*4096, (size - margin)*4096 - 1].
struct Run {
    int32_t first, last;
};
Run insideRun(const MVImage* src, const LinearMap& map, Sampling sampling, int32_t i,
              int32_t from, int32_t to) {
    const int64_t margin = sampling == Sampling::Nearest ? 0 : 1;
    const Wide x0 = map.x0 + Wide{map.xPerRow} * i, y0 = map.y0 + Wide{map.yPerRow} * i;
    Wide first = from, last = to - 1;
    narrow(x0, map.xPerCol, margin * 4096, (src->width - margin) * int64_t{4096} - 1, first, last);
    narrow(y0, map.yPerCol, margin * 4096, (src->height - margin) * int64_t{4096} - 1, first, last);
    if (first > last) return {from, from};
    return {static_cast<int32_t>(first), static_cast<int32_t>(last) + 1};
}

// Writes columns [from, to) of line i, sampling inside `run` and 0 elsewhere.
void fillLine(const MVImage* src, MVImage* dst, const LinearMap& map, Sampling sampling, int32_t i,
              int32_t from, int32_t to, Run run) {
    const int32_t a = std::max(from, run.first), b = std::min(to, run.last);
    if (a >= b) {
        clearColumns(dst, i, from, to);
        return;
    }
    clearColumns(dst, i, from, a);
    // Inside the run every position lies in the source, so it fits 64 bits.
    const Wide x = map.x0 + Wide{map.xPerRow} * i + Wide{map.xPerCol} * a;
    const Wide y = map.y0 + Wide{map.yPerRow} * i + Wide{map.yPerCol} * a;
    sampleRun(src, dst, sampling, i, a, b - a, static_cast<int64_t>(x), static_cast<int64_t>(y),
              map.xPerCol, map.yPerCol);
    clearColumns(dst, i, b, to);
}

}  // namespace

void warpLine(const MVImage* src, MVImage* dst, const LinearMap& map, Sampling sampling,
              int32_t i, int32_t from, int32_t to) {
    if (from >= to || dst->planes <= 0) return;
    fillLine(src, dst, map, sampling, i, from, to, insideRun(src, map, sampling, i, from, to));
}

void warpImage(const MVImage* src, MVImage* dst, const LinearMap& map, Sampling sampling) {
    const int32_t w = dst->width, h = dst->height;
    if (w <= 0 || h <= 0 || dst->planes <= 0) return;
    std::vector<Run> runs(static_cast<size_t>(h));
    for (int32_t i = 0; i < h; ++i) runs[static_cast<size_t>(i)] = insideRun(src, map, sampling, i, 0, w);
    // In tiles, so that a turned or scaled line reads the source a compact
    // area at a time rather than across all its lines.
    constexpr int32_t kTileColumns = 64, kTileLines = 64;
    for (int32_t i0 = 0; i0 < h; i0 += kTileLines) {
        const int32_t i1 = std::min(h, i0 + kTileLines);
        for (int32_t j0 = 0; j0 < w; j0 += kTileColumns) {
            const int32_t j1 = std::min(w, j0 + kTileColumns);
            for (int32_t i = i0; i < i1; ++i)
                fillLine(src, dst, map, sampling, i, j0, j1, runs[static_cast<size_t>(i)]);
        }
    }
}

bool fixedSinCos(double angle, int32_t& sinFixed, int32_t& cosFixed) {
    if (!std::isfinite(angle)) return false;
    const double radians = angle * (1.0 / 180) * std::numbers::pi;
    sinFixed = static_cast<int32_t>(4096 * std::sin(radians));
    cosFixed = static_cast<int32_t>(4096 * std::cos(radians));
    return true;
}


const MVImage* separateSource(const MVImage* src, const MVImage* dst, WorkingImage& hold) {
    if (!sharesPixels(src, dst)) return src;
    if (hold.allocate(src->width, src->height, src->planes) != MV_OK) throw std::bad_alloc();
    copyImage(src, hold.get(), false, false, false);
    return hold.get();
}

namespace {
// trunc(4096 * v) when it fits the 32-bit fixed point.
bool toFixed(double v, int64_t& out) {
    const double scaled = 4096 * v;
    if (!(std::fabs(scaled) < 2147483648.0)) return false;
    out = static_cast<int64_t>(scaled);
    return true;
}
}  // namespace

int32_t affineTransform(const MVImage* src, MVImage* dst, const TransformData& t, int32_t centreX,
                        int32_t centreY) {
    if (dst->data == nullptr)
        if (int32_t rc = allocateImage(dst, src->width, src->height, src->planes)) return rc;
    if (dst->planes != src->planes) return MV_ERR_DIMENSIONS;
    int64_t u, v, a, b, e, f;
    if (!toFixed(t.a, u) || !toFixed(t.b, v) || !toFixed(t.c, a) || !toFixed(t.d, b) ||
        !toFixed(t.e, e) || !toFixed(t.f, f))
        return MV_ERR_PARAMETERS;
    // X = 4096*cx + U*(j - cx) + V*(i - cy) + E, and Y alike with A, B, F.
    const Wide cx = centreX, cy = centreY;
    const LinearMap map{4096 * cx - u * cx - v * cy + e, 4096 * cy - a * cx - b * cy + f, u, a, v, b};
    WorkingImage hold;
    warpImage(separateSource(src, dst, hold), dst, map, Sampling::Nearest);
    return MV_OK;
}

namespace {

using LiveTransforms = LiveRecords<TransformData>;

bool isRecord(const TransformData* t) { return LiveTransforms::contains(t); }

TransformData* newRecord() {
    auto record = std::make_unique<TransformData>();
    LiveTransforms::add(record.get());
    return record.release();
}

// Runs fill on the record in *handle, creating it when the handle is empty.
template <class Fill>
int32_t construct(TransformData** handle, Fill fill) {
    if (handle == nullptr) return MV_ERR_INTERNAL;
    if (*handle == nullptr)
        *handle = newRecord();
    else if (!isRecord(*handle))
        return MV_ERR_INTERNAL;
    return fill(**handle);
}

int32_t setValues(TransformData** handle, const TransformData& values) {
    return construct(handle, [&](TransformData& t) {
        t = values;
        return MV_OK;
    });
}

double radiansOf(double degrees) { return degrees * (1.0 / 180) * std::numbers::pi; }

// T2(T1(p)): the first record applied, then the second.
TransformData compose(const TransformData& t1, const TransformData& t2) {
    return {t2.a * t1.a + t2.b * t1.c, t2.a * t1.b + t2.b * t1.d,
            t2.c * t1.a + t2.d * t1.c, t2.c * t1.b + t2.d * t1.d,
            t2.a * t1.e + t2.b * t1.f + t2.e, t2.c * t1.e + t2.d * t1.f + t2.f};
}

int32_t transformMerge(const TransformData* first, const TransformData* second,
                       TransformData** result) {
    if (first == nullptr || second == nullptr) return MV_ERR_PARAMETERS;
    if (!isRecord(first) || !isRecord(second)) return MV_ERR_INTERNAL;
    // Composed first, so that the result may be one of the two inputs.
    const TransformData merged = compose(*first, *second);
    return setValues(result, merged);
}

int32_t transformPoint(const TransformData* t, double x, double y, double* xOut, double* yOut) {
    if (!isRecord(t) || xOut == nullptr || yOut == nullptr) return MV_ERR_INTERNAL;
    *xOut = t->a * x + t->b * y + t->e;
    *yOut = t->c * x + t->d * y + t->f;
    return MV_OK;
}

int32_t inverseTransformPoint(const TransformData* t, double x, double y, double* xOut,
                              double* yOut) {
    if (t == nullptr) return MV_ERR_PARAMETERS;
    if (!isRecord(t) || xOut == nullptr || yOut == nullptr) return MV_ERR_INTERNAL;
    const double det = t->a * t->d - t->b * t->c;
    if (det == 0) return MV_ERR_PARAMETERS;
    *xOut = (t->d * (x - t->e) - t->b * (y - t->f)) / det;
    *yOut = (t->a * (y - t->f) - t->c * (x - t->e)) / det;
    return MV_OK;
}

int32_t deleteTransformData(TransformData** handle) {
    if (handle == nullptr) return MV_ERR_INTERNAL;
    if (*handle == nullptr) return MV_ERR_PARAMETERS;
    TransformData* record = *handle;
    *handle = nullptr;
    // A record the library did not make (or has freed) is never freed again.
    if (!LiveTransforms::remove(record)) return MV_ERR_INTERNAL;
    delete record;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_SetTransformData(TransformData** transform, double a, double b, double c,
                                   double d, double e, double f) {
    return guarded([&] { return setValues(transform, {a, b, c, d, e, f}); });
}

MV_API int32_t MV_CreateShearTransform(TransformData** transform, double hAngle, double vAngle) {
    return guarded([&] {
        return setValues(transform,
                         {1, std::sin(radiansOf(hAngle)), std::sin(radiansOf(vAngle)), 1, 0, 0});
    });
}

MV_API int32_t MV_CreateRotateTransform(TransformData** transform, double angle) {
    return guarded([&] {
        const double s = std::sin(radiansOf(angle)), c = std::cos(radiansOf(angle));
        return setValues(transform, {c, s, -s, c, 0, 0});
    });
}

MV_API int32_t MV_CreateRescaleTransform(TransformData** transform, double hScale, double vScale) {
    return guarded([&] {
        // The record is made before the scales are tested; a refused call
        // leaves its values as they were (zero for a new record).
        return construct(transform, [&](TransformData& t) {
            if (hScale == 0 || vScale == 0) return MV_ERR_PARAMETERS;
            t = {1 / hScale, 0, 0, 1 / vScale, 0, 0};
            return MV_OK;
        });
    });
}

MV_API int32_t MV_CreateTranslateTransform(TransformData** transform, double dx, double dy) {
    return guarded([&] { return setValues(transform, {1, 0, 0, 1, dx, dy}); });
}

MV_API int32_t MV_TransformMerge(TransformData* first, TransformData* second,
                                 TransformData** result) {
    return guarded([&] { return transformMerge(first, second, result); });
}

MV_API int32_t MV_TransformPoint(TransformData* transform, double x, double y, double* xOut,
                                 double* yOut) {
    return guarded([&] { return transformPoint(transform, x, y, xOut, yOut); });
}

MV_API int32_t MV_InverseTransformPoint(TransformData* transform, double x, double y,
                                        double* xOut, double* yOut) {
    return guarded([&] { return inverseTransformPoint(transform, x, y, xOut, yOut); });
}

MV_API int32_t MV_DeleteTransformData(TransformData** transform) {
    return guarded([&] { return deleteTransformData(transform); });
}

MV_API int32_t MV_AffineTransform(MVImage* src, MVImage** dest, TransformData* transform,
                                  int32_t centreX, int32_t centreY) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        if (transform == nullptr) return MV_ERR_PARAMETERS;
        if (!isRecord(transform)) return MV_ERR_INTERNAL;
        return affineTransform(src, *dest, *transform, centreX, centreY);
    });
}

}  // extern "C"
