// rotation_bench.cpp: rotation (nearest and bilinear) at 30 degrees, the affine
// warp and the polar unwrapping, beside their OpenCV counterparts.
#include "bench_support.h"

#include <cmath>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;
using mvbench::destination;

// The affine case: a turn by 30 degrees with a scale of 0.8, as a record.
constexpr double kAngle = 30, kScale = 0.8;

// The flag smoothed picks both sides at once: MV_RotateImageSmoothed goes with INTER_LINEAR and
// MV_RotateImage with INTER_NEAREST, so a case compares like with like. Every lambda copies shape
// and smoothed, because its body runs after this function has returned.
void rotateCase(const char* op, const Shape& shape, bool smoothed) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = destination(shape.width, shape.height, shape.planes);
        const auto rotate = smoothed ? MV_RotateImageSmoothed : MV_RotateImage;
        for (auto _ : state)
            benchmark::DoNotOptimize(rotate(src, &dst, shape.width / 2, shape.height / 2, kAngle));
        MV_DeleteImage(&dst);
    });
#ifdef MORVANE_HAVE_OPENCV
    // Both entries run the same body; the Impl value given to add is all that tells them apart
    // here.
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add(op, impl, shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape)), dst;
            // Built once, outside the timed loop. It is the source-to-destination matrix at scale
            // 1, so warpAffine, called below without WARP_INVERSE_MAP, inverts it in every
            // iteration and that small cost is timed.
            const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(shape.width / 2.0f, shape.height / 2.0f), kAngle, 1);
            for (auto _ : state) {
                // The first pass allocates dst; later passes find the same size and type and reuse
                // it.
                cv::warpAffine(src, dst, m, src.size(), smoothed ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                               cv::BORDER_CONSTANT, cv::Scalar::all(0));
                benchmark::DoNotOptimize(dst.data);
            }
        });
#endif
    mvbench::addMemcpy(op, shape);
}

void affineCase(const Shape& shape) {
    // 30 degrees is about 0.5236 radians, so with the scale of 0.8 a is 0.8660 / 0.8 = 1.0825 and
    // b is 0.5 / 0.8 = 0.625. Dividing by the scale, not multiplying, follows from the map running
    // from destination to source.
    const double radians = kAngle * M_PI / 180;
    // Destination-to-source map: a = cos/s, b = sin/s, c = -sin/s, d = cos/s.
    const double a = std::cos(radians) / kScale, b = std::sin(radians) / kScale;
    mvbench::add("AffineTransform", Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = destination(shape.width, shape.height, shape.planes);
        TransformData* t = nullptr;
        // The four factors go in as a, b, c, d with c = -b and d = a. The offsets stay zero
        // because the centre is passed to MV_AffineTransform itself. The record is set up before
        // the loop, so only the warp is timed.
        MV_SetTransformData(&t, a, b, -b, a, 0, 0);
        for (auto _ : state)
            benchmark::DoNotOptimize(MV_AffineTransform(src, &dst, t, shape.width / 2, shape.height / 2));
        MV_DeleteTransformData(&t);
        MV_DeleteImage(&dst);
    });
#ifdef MORVANE_HAVE_OPENCV
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add("AffineTransform", impl, shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape)), dst;
            // The division is done in integers before the conversion, which gives the same centre
            // as the library call above even for an odd side: 5 gives 2, not 2.5. The offsets in
            // the matrix map this centre onto itself: a * cx + b * cy + (cx - a * cx - b * cy) =
            // cx.
            const double cx = shape.width / 2, cy = shape.height / 2;
            // The same destination-to-source map about the centre.
            const cv::Mat m = (cv::Mat_<double>(2, 3) << a, b, cx - a * cx - b * cy, -b, a, cy + b * cx - a * cy);
            for (auto _ : state) {
                // WARP_INVERSE_MAP tells OpenCV that m already runs from destination to source;
                // without it the matrix would be inverted and the turn and scale would go the
                // other way.
                cv::warpAffine(src, dst, m, src.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                               cv::BORDER_CONSTANT, cv::Scalar::all(0));
                benchmark::DoNotOptimize(dst.data);
            }
        });
#endif
    mvbench::addMemcpy("AffineTransform", shape);
}

// The ring from the centre out to just inside the shorter side, one full turn.
void polarCase(const Shape& shape) {
    // Taking the height as the shorter side, a height of 768 gives outer = 382, two pixels short
    // of the edge.
    const int32_t outer = shape.height / 2 - 2;
    // One row per whole radius from 0 to outer, both included: 383 rows for outer = 382. The
    // columns come to 6 * 382 + 1 = 2293, a little under the outer circumference of about 2400
    // pixels.
    const int32_t columns = 6 * outer + 1, rows = outer + 1;
    mvbench::add("PolarUnwrap", Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = destination(columns, rows, shape.planes);
        for (auto _ : state)
            benchmark::DoNotOptimize(
                MV_PolarUnwrap(src, &dst, shape.width / 2, shape.height / 2, 0, outer, 0, 360));
        MV_DeleteImage(&dst);
    });
#ifdef MORVANE_HAVE_OPENCV
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add("PolarUnwrap", impl, shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape)), dst;
            // warpPolar lays radii along x and angles along y: the same number of samples.
            for (auto _ : state) {
                // The size is given as (rows, columns), swapped against the library's destination,
                // to suit the axes of warpPolar.
                cv::warpPolar(src, dst, cv::Size(rows, columns), cv::Point2f(shape.width / 2.0f, shape.height / 2.0f),
                              outer, cv::INTER_LINEAR | cv::WARP_FILL_OUTLIERS);
                benchmark::DoNotOptimize(dst.data);
            }
        });
#endif
}

// The initialiser of this constant hands the cases over during static initialisation, so no other
// file has to call into this one.
const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        rotateCase("RotateImage.30deg", shape, false);
        rotateCase("RotateImageSmoothed.30deg", shape, true);
        affineCase(shape);
        polarCase(shape);
    }
});

}  // namespace
