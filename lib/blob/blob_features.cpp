// blob_features.cpp: the features of one blob, computed from its runs on first
// request and cached in the record: centre, contour with hole area, longest
// chord, roundness, peak and painting; and their exports.
#include "blob_engine.h"
#include "blob_handles.h"

#include "frame/rows.h"
#include "measure/angle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mv {
namespace {

// A zeroed mono working image of the blob's box plus `frame` pixels on every
// side, with the blob's pixels painted 255.
void paintFramed(const Blob& blob, int32_t frame, WorkingImage& work) {
    const int64_t w = int64_t{blob.width()} + 2 * frame, h = int64_t{blob.height()} + 2 * frame;
    if (w > INT32_MAX || h > INT32_MAX ||
        work.allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 1) != MV_OK)
        throw std::bad_alloc();
    std::memset(work->data, 0, static_cast<size_t>(work->bufferSize));
    forEachRun(blob, [&](const BlobRun& r) {
        uint8_t* row = work->data + static_cast<ptrdiff_t>(r.y - blob.minY + frame) * work->yInc;
        std::memset(row + (r.x0 - blob.minX + frame), 255, static_cast<size_t>(r.x1 - r.x0 + 1));
    });
}

// The segmentation that finds the background regions (values 0 and 1) of a
// working image.
BlobResultsOwner backgroundRegions(const MVImage* work, int32_t limit, int32_t minArea,
                                   int32_t maxArea) {
    BlobParams p;
    p.LowerThreshold = 0;
    p.UpperThreshold = 1;
    p.MaxNumberBlobsInspected = limit;
    p.MaxTotalArea = limit;
    p.MinArea = minArea;
    p.MaxArea = maxArea;
    p.LinkRadius = 1;
    p.reserved1 = 255;
    return segmentBlobsCore(work, 0, 0, work->width - 1, work->height - 1, p);
}

constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

void computeCentre(Blob& blob) {
    int64_t sumX = 0, sumY = 0;
    forEachRun(blob, [&](const BlobRun& r) {
        const int64_t n = int64_t{r.x1} - r.x0 + 1;
        sumX += (int64_t{r.x0} + r.x1) * n / 2;
        sumY += n * r.y;
    });
    blob.centreX = static_cast<double>(sumX) / blob.area;
    blob.centreY = static_cast<double>(sumY) / blob.area;
}

}  // namespace

int64_t integerSqrt(int64_t v) {
    if (v <= 0) return 0;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r > 0 && (r > INT64_MAX / r || r * r > v)) --r;
    while ((r + 1) <= INT64_MAX / (r + 1) && (r + 1) * (r + 1) <= v) ++r;
    return r;
}

double blobCentreX(Blob& blob) {
    if (blob.centreX == 0) computeCentre(blob);
    return blob.centreX;
}

double blobCentreY(Blob& blob) {
    if (blob.centreY == 0) computeCentre(blob);
    return blob.centreY;
}

void traceContour(Blob& blob) {
    if (blob.contourTraced) return;
    WorkingImage work;
    paintFramed(blob, 1, work);
    const uint8_t* pixels = work->data;
    const ptrdiff_t stride = work->yInc;
    auto set = [&](int64_t x, int64_t y) { return pixels[y * stride + x] != 0; };

    int64_t sx = 0;
    {
        const BlobRun& first = blob.results->runs[static_cast<size_t>(blob.firstRun)];
        sx = (int64_t{first.x0} + first.x1) / 2 - blob.minX + 1;
    }
    int64_t sy = 1;
    while (!set(sx, sy)) ++sy;

    std::vector<int32_t> xs{static_cast<int32_t>(sx - 1)}, ys{static_cast<int32_t>(sy - 1)};
    // The step taken from (x, y) when the last test began after direction d,
    // or -1 for a pixel without neighbours.
    auto stepFrom = [&](int64_t x, int64_t y, int d) {
        for (int k = 1; k <= 8; ++k) {
            const int e = (d + k) & 7;
            if (set(x + kStepX[e], y + kStepY[e])) return e;
        }
        return -1;
    };
    const int firstStep = stepFrom(sx, sy, 0);
    if (firstStep >= 0) {
        // The outline ends when, standing on the start, the next step would
        // repeat the first one; a start passed on the way is an ordinary
        // point. Every state repeats within 8 x pixels steps, so the bound
        // only guards against a walk that never comes back.
        const int64_t bound = int64_t{8} * work->width * work->height + 8;
        int64_t x = sx, y = sy;
        int e = firstStep;
        for (int64_t steps = 0; steps < bound; ++steps) {
            x += kStepX[e];
            y += kStepY[e];
            const int d = (e + 4) & 7;
            e = stepFrom(x, y, d);
            if (x == sx && y == sy && e == firstStep) break;
            xs.push_back(static_cast<int32_t>(x - 1));
            ys.push_back(static_cast<int32_t>(y - 1));
        }
    }

    // The background regions of the framed image: the last listed one is the
    // outer background when it reaches the bottom row, the frame's.
    const int64_t minArea = std::min<int64_t>(2 * (int64_t{work->width} + work->height), INT32_MAX);
    BlobResultsOwner regions = backgroundRegions(work.get(), work->bufferSize,
                                                 static_cast<int32_t>(minArea), work->bufferSize);
    if (regions->count > 0 && regions->blobs.back().maxY == work->height - 1)
        blob.holeArea = static_cast<int32_t>(int64_t{work->width} * work->height -
                                             regions->blobs.back().area - blob.area);

    blob.perimeterLength = static_cast<int32_t>(xs.size());
    blob.perimeterX = std::move(xs);
    blob.perimeterY = std::move(ys);
    blob.contourTraced = true;
}

int32_t blobHoleArea(Blob& blob) {
    traceContour(blob);
    return blob.holeArea;
}

int32_t blobMaxDiameter(Blob& blob) {
    if (blob.maxDiameter != 0) return blob.maxDiameter;
    traceContour(blob);
    const std::vector<int32_t>& xs = blob.perimeterX;
    const std::vector<int32_t>& ys = blob.perimeterY;
    const int64_t points = blob.perimeterLength;
    if (points <= 1) return 0;
    // Partners closer along the contour than the skip cannot beat the best
    // chord so far; the search keeps that rule exactly.
    int64_t best = 0, skip = 0, limit = points - 1, i = 0;
    for (;;) {
        int64_t partner = -1;
        for (int64_t j = i + skip + 1; j <= limit - 1; ++j) {
            const int64_t dx = int64_t{xs[static_cast<size_t>(j)]} - xs[static_cast<size_t>(i)];
            const int64_t dy = int64_t{ys[static_cast<size_t>(j)]} - ys[static_cast<size_t>(i)];
            const int64_t d2 = dx * dx + dy * dy;
            if (d2 > best) {
                best = d2;
                partner = j;
            }
        }
        if (partner >= 0) {
            blob.angle = angleFromPoint(xs[static_cast<size_t>(i)] - xs[static_cast<size_t>(partner)],
                                        ys[static_cast<size_t>(i)] - ys[static_cast<size_t>(partner)]);
            blob.maxDiameter = static_cast<int32_t>(integerSqrt(best));
            skip = 2 * int64_t{blob.maxDiameter} / 3;
            limit = points - skip - 1;
        }
        if (i > limit) break;
        if (++i >= points - 1) break;
    }
    return blob.maxDiameter;
}

double blobAngle(Blob& blob) {
    blobMaxDiameter(blob);
    return blob.angle;
}

double blobRoundness(Blob& blob) {
    traceContour(blob);
    const double filled = static_cast<double>(blob.area) + blob.holeArea;
    double r;
    if (blob.maxDiameter > 0) {
        const double d = blob.maxDiameter;
        r = 400 * filled / (kPi * d * d);
    } else {
        const double p = blob.perimeterLength;
        r = 400 * kPi * filled / (p * p);
    }
    if (!(r >= 0)) r = 0;
    if (r > 100) r = 100;
    blob.roundness = r;
    return r;
}

namespace {

// The footprint fits the image with its top-left corner at (x, y).
bool roomFor(const Blob& blob, const MVImage* image, int32_t x, int32_t y) {
    return image->data != nullptr && x >= 0 && y >= 0 &&
           int64_t{image->width} - x >= blob.width() && int64_t{image->height} - y >= blob.height();
}

}  // namespace

int32_t blobPeak(const Blob& blob, const MVImage* image, int32_t x, int32_t y, int32_t& peak,
                 int32_t& peakX, int32_t& peakY) {
    peak = 0;
    peakX = x;
    peakY = y;
    if (!roomFor(blob, image, x, y)) return MV_ERR_PARAMETERS;
    const PlaneView plane = planeView(image, 0);
    const int32_t dx = x - blob.minX, dy = y - blob.minY;
    forEachRun(blob, [&](const BlobRun& r) {
        for (int32_t c = r.x0; c <= r.x1; ++c) {
            const int32_t v = *plane.at(c + dx, r.y + dy);
            if (v > peak) {
                peak = v;
                peakX = c + dx;
                peakY = r.y + dy;
            }
        }
    });
    return MV_OK;
}

int32_t blobPaint(const Blob& blob, MVImage* image, int32_t x, int32_t y, bool fill) {
    if (!roomFor(blob, image, x, y)) return MV_ERR_PARAMETERS;
    const PlaneView plane = planeView(image, 0);
    if (!fill) {
        const int32_t dx = x - blob.minX, dy = y - blob.minY;
        forEachRun(blob, [&](const BlobRun& r) {
            for (int32_t c = r.x0; c <= r.x1; ++c) *plane.at(c + dx, r.y + dy) = 255;
        });
        return MV_OK;
    }
    WorkingImage work;
    paintFramed(blob, 2, work);
    const int32_t w = work->width, h = work->height;
    // Background regions clear of the frame are holes; a region at or above
    // the blob's own area is left open. The limits can stop a pass early, so
    // passes repeat while they fill something.
    for (bool painted = true; painted;) {
        painted = false;
        BlobResultsOwner regions = backgroundRegions(work.get(), blob.area / 2, 1, blob.area);
        for (const Blob& region : regions->blobs) {
            if (region.minX > 2 && region.minY > 2 && region.maxX < w - 2 && region.maxY < h - 2) {
                forEachRun(region, [&](const BlobRun& r) {
                    std::memset(work->data + static_cast<ptrdiff_t>(r.y) * work->yInc + r.x0, 255,
                                static_cast<size_t>(r.x1 - r.x0 + 1));
                });
                painted = true;
            }
        }
    }
    for (int32_t py = 2; py < h - 2; ++py) {
        const uint8_t* row = work->data + static_cast<ptrdiff_t>(py) * work->yInc;
        for (int32_t px = 2; px < w - 2; ++px)
            if (row[px] != 0) *plane.at(x + px - 2, y + py - 2) = 255;
    }
    return MV_OK;
}

namespace {

// The checks of the getters: the blob's value, -1 for none, -99 for a handle
// that is not live.
template <class T, class Fn>
T blobValue(Blob* blob, Fn fn) {
    if (blob == nullptr) return T(-1);
    if (!isLiveBlob(blob)) return T(-99);
    return fn(*blob);
}

// The checks of the feature operations: MV_ERR_PARAMETERS for none or a none
// out-address, MV_ERR_INTERNAL for a handle that is not live.
template <class Fn>
int32_t blobFeature(Blob* blob, bool outsGiven, Fn fn) {
    if (blob == nullptr) return MV_ERR_PARAMETERS;
    if (!isLiveBlob(blob)) return MV_ERR_INTERNAL;
    if (!outsGiven) return MV_ERR_PARAMETERS;
    fn(*blob);
    return MV_OK;
}

// Peak and paint: the image first (registered, else MV_ERR_INTERNAL), then
// the blob.
template <class Fn>
int32_t blobOnImage(Blob* blob, const MVImage* image, Fn fn) {
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    if (blob == nullptr) return MV_ERR_PARAMETERS;
    if (!isLiveBlob(blob)) return MV_ERR_INTERNAL;
    return fn(*blob);
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_BlobArea(Blob* blob) {
    return guarded([&] { return blobValue<int32_t>(blob, [](Blob& b) { return b.area; }); }, -99);
}

MV_API int32_t MV_BlobMinX(Blob* blob) {
    return guarded([&] { return blobValue<int32_t>(blob, [](Blob& b) { return b.minX; }); }, -99);
}

MV_API int32_t MV_BlobMinY(Blob* blob) {
    return guarded([&] { return blobValue<int32_t>(blob, [](Blob& b) { return b.minY; }); }, -99);
}

MV_API int32_t MV_BlobMaxX(Blob* blob) {
    return guarded([&] { return blobValue<int32_t>(blob, [](Blob& b) { return b.maxX; }); }, -99);
}

MV_API int32_t MV_BlobMaxY(Blob* blob) {
    return guarded([&] { return blobValue<int32_t>(blob, [](Blob& b) { return b.maxY; }); }, -99);
}

MV_API double MV_BlobCentreX(Blob* blob) {
    try {
        return blobValue<double>(blob, [](Blob& b) { return blobCentreX(b); });
    } catch (...) {
        return -99.0;
    }
}

MV_API double MV_BlobCentreY(Blob* blob) {
    try {
        return blobValue<double>(blob, [](Blob& b) { return blobCentreY(b); });
    } catch (...) {
        return -99.0;
    }
}

MV_API int32_t MV_BlobBasicInfo(Blob* blob, int32_t* area, double* centreX, double* centreY) {
    return guarded([&] {
        return blobFeature(blob, area && centreX && centreY, [&](Blob& b) {
            *area = b.area;
            *centreX = blobCentreX(b);
            *centreY = blobCentreY(b);
        });
    });
}

MV_API int32_t MV_BlobPerimeterLength(Blob* blob, int32_t* length) {
    return guarded([&] {
        return blobFeature(blob, length != nullptr, [&](Blob& b) {
            traceContour(b);
            *length = b.perimeterLength;
        });
    });
}

MV_API int32_t MV_BlobPerimeterPoint(Blob* blob, int32_t index, int32_t* x, int32_t* y) {
    return guarded([&] {
        return blobFeature(blob, x && y, [&](Blob& b) {
            traceContour(b);
            const bool inside = index >= 1 && index <= b.perimeterLength;
            *x = inside ? b.perimeterX[static_cast<size_t>(index - 1)] : 0;
            *y = inside ? b.perimeterY[static_cast<size_t>(index - 1)] : 0;
        });
    });
}

MV_API int32_t MV_BlobHoleArea(Blob* blob, int32_t* holeArea) {
    return guarded([&] {
        return blobFeature(blob, holeArea != nullptr, [&](Blob& b) { *holeArea = blobHoleArea(b); });
    });
}

MV_API int32_t MV_BlobMaxDiameter(Blob* blob, int32_t* diameter) {
    return guarded([&] {
        return blobFeature(blob, diameter != nullptr, [&](Blob& b) { *diameter = blobMaxDiameter(b); });
    });
}

MV_API int32_t MV_BlobAngle(Blob* blob, double* angle) {
    return guarded([&] {
        return blobFeature(blob, angle != nullptr, [&](Blob& b) { *angle = blobAngle(b); });
    });
}

MV_API int32_t MV_BlobRoundness(Blob* blob, double* roundness) {
    return guarded([&] {
        return blobFeature(blob, roundness != nullptr, [&](Blob& b) { *roundness = blobRoundness(b); });
    });
}

MV_API int32_t MV_BlobPeak(Blob* blob, MVImage* image, int32_t x, int32_t y, int32_t* peak,
                           int32_t* peakX, int32_t* peakY) {
    return guarded([&] {
        return blobOnImage(blob, image, [&](Blob& b) {
            if (peak == nullptr || peakX == nullptr || peakY == nullptr) return MV_ERR_PARAMETERS;
            return blobPeak(b, image, x, y, *peak, *peakX, *peakY);
        });
    });
}

MV_API int32_t MV_BlobPaint(Blob* blob, MVImage* image, int32_t x, int32_t y, int32_t fill) {
    return guarded([&] {
        return blobOnImage(blob, image, [&](Blob& b) { return blobPaint(b, image, x, y, truth(fill)); });
    });
}

}  // extern "C"
