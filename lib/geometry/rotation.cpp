// rotation.cpp: rotation of a whole image about a source point, nearest-pixel
// and bilinear, and the turning of a disc inside a copy of the image.
#include "affine.h"

#include "pixel/conversions.h"

#include <algorithm>
#include <cmath>

namespace mv {
namespace {

// Destination pixel (j, i) of an n x h destination samples
//   X = cx*4096 + C*j - S*i + S*(h div 2) - (n*C) div 2
//   Y = cy*4096 + S*j + C*i - C*(h div 2) - (n*S) div 2
// so that the destination's centre shows the source point (cx, cy).
LinearMap rotationMap(int32_t centreX, int32_t centreY, int32_t s, int32_t c, int32_t n,
                      int32_t h) {
    const int64_t halfH = h / 2;
    return {Wide{centreX} * 4096 + s * halfH - (int64_t{n} * c) / 2,
            Wide{centreY} * 4096 - c * halfH - (int64_t{n} * s) / 2, c, s, -s, c};
}

int32_t rotateImage(const MVImage* src, MVImage* dst, int32_t centreX, int32_t centreY,
                    double angle, Sampling sampling) {
    // The destination may have any size; a new one gets the source's.
    if (dst->data == nullptr)
        if (int32_t rc = allocateImage(dst, src->width, src->height, src->planes)) return rc;
    if (dst->planes != src->planes) return MV_ERR_DIMENSIONS;
    int32_t s, c;
    if (!fixedSinCos(angle, s, c)) return MV_ERR_PARAMETERS;
    WorkingImage hold;
    warpImage(separateSource(src, dst, hold), dst,
              rotationMap(centreX, centreY, s, c, dst->width, dst->height), sampling);
    return MV_OK;
}

int32_t rotateCircleSmoothed(const MVImage* src, MVImage* dst, int32_t centreX, int32_t centreY,
                             int32_t radius, double angle) {
    // A size whose buffer does not fit 32 bits leaves the destination empty,
    // and the copy into it fails below.
    if (dst->data == nullptr) allocateImage(dst, src->width, src->height, src->planes);
    // The whole-image copy to the origin refuses a source without pixels and a
    // destination smaller than the source; both tests come before any write.
    if (src->width <= 0 || src->height <= 0 || dst->width < src->width ||
        dst->height < src->height)
        return MV_ERR_PARAMETERS;
    if (!sameShape(dst, src)) return MV_ERR_DIMENSIONS;
    int32_t s, c;
    if (!fixedSinCos(angle, s, c)) return MV_ERR_PARAMETERS;
    WorkingImage hold;
    const MVImage* in = separateSource(src, dst, hold);
    if (dst != src) copyImage(in, dst, false, false, false);

    // Rotation about (cx, cy) without re-centring:
    //   X = cx*4096 + C*(x - cx) - S*(i - cy),  Y = cy*4096 + S*(x - cx) + C*(i - cy).
    const Wide cx = centreX, cy = centreY;
    const LinearMap map{cx * 4096 - c * cx + s * cy, cy * 4096 - s * cx - c * cy, c, s, -s, c};
    const int64_t r = radius;
    const int64_t firstRow = std::max<int64_t>(0, centreY - r);
    const int64_t lastRow = std::min<int64_t>(src->height - 1, centreY + r);
    for (int64_t i = firstRow; i <= lastRow; ++i) {
        const int64_t dy = i - centreY;
        const auto halfWidth = static_cast<int64_t>(std::sqrt(static_cast<double>(r * r - dy * dy)));
        // The right end is excluded, as is the image's last column.
        const int64_t from = std::max<int64_t>(0, centreX - halfWidth);
        const int64_t to = std::min<int64_t>(src->width - 1, centreX + halfWidth);
        if (from < to)
            warpLine(in, dst, map, Sampling::BilinearInner, static_cast<int32_t>(i),
                     static_cast<int32_t>(from), static_cast<int32_t>(to));
    }
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_RotateImage(MVImage* src, MVImage** dest, int32_t centreX, int32_t centreY,
                              double angle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return rotateImage(src, *dest, centreX, centreY, angle, Sampling::Nearest);
    });
}

MV_API int32_t MV_RotateImageSmoothed(MVImage* src, MVImage** dest, int32_t centreX,
                                      int32_t centreY, double angle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return rotateImage(src, *dest, centreX, centreY, angle, Sampling::BilinearInner);
    });
}

MV_API int32_t MV_RotateCircleSmoothed(MVImage* src, MVImage** dest, int32_t centreX,
                                       int32_t centreY, int32_t radius, double angle) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return rotateCircleSmoothed(src, *dest, centreX, centreY, radius, angle);
    });
}

}  // extern "C"
