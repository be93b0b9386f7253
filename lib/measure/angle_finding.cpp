// angle_finding.cpp: the dominant angle of a Hough accumulator, the colour
// plane with the most gradient energy and the angle conversions.
#include "filter/gradients.h"
#include "filter/sobel.h"
#include "frame/rows.h"
#include "geometry/shrink_expand.h"
#include "measure/angle.h"
#include "measure/angle_finding.h"
#include "measure/histogram.h"
#include "measure/hough.h"
#include "search/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mv {
namespace {

// Scores columns 1 ... 179 (90 excepted) of plane 0 over every row: each row
// adds v * |o - v|, o being the last non-zero value above (row 0 to start).
// The angle is 90 - l of the first largest score; MV_ERR_PARAMETERS and angle
// 0 when no score is positive.
int32_t angleOfAccumulator(const MVImage* acc, int32_t* angle) {
    const PlaneView v = planeView(acc, 0);
    int64_t best = 0;
    int32_t bestColumn = -1;
    for (int32_t l = 1; l < kHoughColumns; ++l) {
        if (l == 90) continue;
        int64_t o = *v.at(l, 0), score = 0;
        for (int32_t y = 1; y < v.height; ++y) {
            const int64_t value = *v.at(l, y);
            score += value * std::abs(o - value);
            if (value != 0) o = value;
        }
        if (score > best) {
            best = score;
            bestColumn = l;
        }
    }
    if (bestColumn < 0) {
        *angle = 0;
        return MV_ERR_PARAMETERS;
    }
    *angle = 90 - bestColumn;
    return MV_OK;
}

// 0, 0, 0, 0 becomes the whole image (of a source that passed the checks).
void wholeIfZero(const MVImage* src, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    if (left != 0 || top != 0 || right != 0 || bottom != 0) return;
    right = std::max(src->width, 0) - 1;
    bottom = std::max(src->height, 0) - 1;
}

int32_t findAngle(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t* angle, int32_t threshold, int32_t startAngle,
                  int32_t endAngle) {
    if (angle == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    wholeIfZero(src, left, top, right, bottom);
    if (int32_t rc = houghEnhancedTransform(src, *dest, left, top, right, bottom, threshold,
                                            startAngle, endAngle))
        return rc;
    return angleOfAccumulator(*dest, angle);
}

// The Sobel magnitude of the whole of src into an empty working image, with
// the checks of MV_SobelFilter (one plane) or MV_SobelToMono (several planes
// into one when `mono`).
int32_t wholeGradient(const MVImage* src, MVImage* gradient, bool mono) {
    const bool toMono = mono && src->planes != 1;
    if (int32_t rc = prepareDest(gradient, src->width, src->height, mono ? 1 : src->planes)) return rc;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
    return toMono ? sobelToMono(src, gradient, left, top, right, bottom)
                  : sobelFilter(src, gradient, left, top, right, bottom);
}

int32_t findAngleHough(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t factor, int32_t* angle, int32_t threshold,
                       int32_t startAngle, int32_t endAngle) {
    if (angle == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    wholeIfZero(src, left, top, right, bottom);
    WorkingImage gradient;
    {
        WorkingImage shrunk;
        if (int32_t rc = shrinkImage(src, shrunk.get(), left, top, right, bottom, factor)) return rc;
        if (int32_t rc = wholeGradient(shrunk.get(), gradient.get(), true)) return rc;
    }
    if (int32_t rc = houghTransform(gradient.get(), *dest, 0, 0, 0, 0, threshold, startAngle, endAngle,
                                    kWorkerSlots))
        return rc;
    return angleOfAccumulator(*dest, angle);
}

// Plane p of an image as a one-plane record of its own, sharing the pixels;
// it is neither registered nor linked to the image.
MVImage planeRecord(const MVImage* src, int32_t p) {
    MVImage view = *src;
    view.data = src->data + static_cast<ptrdiff_t>(p) * src->planeInc;
    view.planes = 1;
    view.flags = 0;
    view.parent = nullptr;
    return view;
}

}  // namespace

// Gradient energy of each plane: the mean Sobel magnitude byte over the
// image, in 64 bits; the first strictly largest wins, plane 0 when all are 0.
int32_t bestPlaneOf(const MVImage* src, int32_t& plane) {
    int64_t best = 0;
    int32_t bestPlane = 0;
    for (int32_t p = 0; p < src->planes && src->planes != 1; ++p) {
        const MVImage view = planeRecord(src, p);
        WorkingImage magnitude;
        if (int32_t rc = wholeGradient(&view, magnitude.get(), false)) return rc;
        int32_t hist[256];
        histogramRect(magnitude.get(), 0, 0, view.width - 1, view.height - 1, hist);
        int64_t sum = 0;
        for (int32_t k = 0; k < 256; ++k) sum += int64_t{k} * hist[k];
        const int64_t score = sum / (int64_t{view.width} * view.height);
        if (score > best) {
            best = score;
            bestPlane = p;
        }
    }
    plane = bestPlane;
    return MV_OK;
}

namespace {

int32_t findBestPlane(const MVImage* src, int32_t* plane) {
    if (plane == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = CheckImage(src)) return rc;
    return bestPlaneOf(src, *plane);
}

double arcCos(double x) {
    if (x >= 1) return 0;
    if (x <= -1) return 180;
    return radiansToDegrees(std::acos(x));
}

double arcSin(double x) {
    if (x >= 1) return 90;
    if (x <= -1) return -90;
    return radiansToDegrees(std::asin(x));
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_FindAngle(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t* angle, int32_t threshold,
                            int32_t startAngle, int32_t endAngle) {
    return guarded([&] {
        return findAngle(src, dest, left, top, right, bottom, angle, threshold, startAngle, endAngle);
    });
}

MV_API int32_t MV_FindAngleHough(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, int32_t factor, int32_t* angle,
                                 int32_t threshold, int32_t startAngle, int32_t endAngle) {
    return guarded([&] {
        return findAngleHough(src, dest, left, top, right, bottom, factor, angle, threshold, startAngle,
                              endAngle);
    });
}

MV_API int32_t MV_FindBestPlane(MVImage* src, int32_t* plane) {
    return guarded([&] { return findBestPlane(src, plane); });
}

MV_API double MV_ArcCos(double x) { return arcCos(x); }

MV_API double MV_ArcSin(double x) { return arcSin(x); }

MV_API double MV_RadiansToDegrees(double radians) { return radiansToDegrees(radians); }

MV_API double MV_DegreesToRadians(double degrees) { return degreesToRadians(degrees); }

MV_API double MV_AngleFromPoint(int32_t x, int32_t y) { return angleFromPoint(x, y); }

}  // extern "C"
