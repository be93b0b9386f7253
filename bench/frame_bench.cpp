// frame_bench.cpp: image copies with mirroring and transposition, colour to
// grey, image creation and single-pixel access.
#include "bench_support.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;
using mvbench::destination;

// Registers one kind of copy for the library, for OpenCV and as a memcpy, all under the same name.
// Unless transpose is set, at least one flip must be: with neither, the OpenCV side would still
// flip upside down.
void copyCase(const std::string& op, const Shape& shape, bool flipH, bool flipV, bool transpose) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        // A transposition swaps the sides, so the destination of a 600 x 400 image is 400 x 600.
        // It is made before the loop and reused in every iteration.
        MVImage* dst = transpose ? destination(shape.height, shape.width, shape.planes)
                                 : destination(shape.width, shape.height, shape.planes);
        for (auto _ : state) benchmark::DoNotOptimize(MV_CopyColourImage(src, &dst, flipH, flipV, transpose));
        MV_DeleteImage(&dst);
    });
#ifdef MORVANE_HAVE_OPENCV
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add(op, impl, shape, [=](benchmark::State& state) {
            // dst starts empty and is allocated by the first iteration; later ones find the right
            // size and type and reuse it.
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape)), dst;
            for (auto _ : state) {
                // Tested before the flips, which are ignored on this side once transpose is set.
                if (transpose)
                    cv::transpose(src, dst);  // the plain transposition: transpose with flipV
                else
                    cv::flip(src, dst, flipH && flipV ? -1 : flipH ? 1 : 0);
                // The flip code above is 1 for left to right, 0 for upside down and -1 for both at
                // once.
                benchmark::DoNotOptimize(dst.data);
            }
        });
#endif
    mvbench::addMemcpy(op, shape);
}

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        copyCase("CopyColourImage.flipH", shape, true, false, false);
        copyCase("CopyColourImage.flipV", shape, false, true, false);
        // flipV is set because the library's plain transposition is transpose together with flipV;
        // without it the two sides would produce different images.
        copyCase("CopyColourImage.transpose", shape, false, true, true);

        // Mono shapes are left out: there is nothing to convert, and COLOR_BGR2GRAY does not
        // accept a single-channel source.
        if (shape.planes == 3) {
            mvbench::add("ColourToMono", Impl::Morvane, shape, [=](benchmark::State& state) {
                MVImage* src = mvbench::sourceImage(shape);
                // One plane whatever the source has, as the result is grey.
                MVImage* dst = destination(shape.width, shape.height, 1);
                for (auto _ : state) benchmark::DoNotOptimize(MV_ColourToMono(src, &dst));
                MV_DeleteImage(&dst);
            });
#ifdef MORVANE_HAVE_OPENCV
            // cvtColor weights the planes; the library's equal-weight mean is the
            // nearest counterpart in cost.
            for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
                mvbench::add("ColourToMono", impl, shape, [=](benchmark::State& state) {
                    cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape)), dst;
                    for (auto _ : state) {
                        cv::cvtColor(src, dst, cv::COLOR_BGR2GRAY);
                        benchmark::DoNotOptimize(dst.data);
                    }
                });
#endif
        }

        mvbench::add("CreateCopyImage", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            // Null only for the first call. Later iterations hand over the image left by the one
            // before, and the last one is deleted after the loop.
            MVImage* dst = nullptr;
            for (auto _ : state) benchmark::DoNotOptimize(MV_CreateCopyImage(src, &dst));
            MV_DeleteImage(&dst);
        });
#ifdef MORVANE_HAVE_OPENCV
        for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
            mvbench::add("CreateCopyImage", impl, shape, [=](benchmark::State& state) {
                cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                for (auto _ : state) {
                    // A new matrix in each iteration, released at the closing brace, so allocation
                    // and release are both measured.
                    cv::Mat dst = src.clone();
                    benchmark::DoNotOptimize(dst.data);
                }
            });
#endif
        mvbench::addMemcpy("CreateCopyImage", shape);
    }

    // Single-pixel access through the exports, one whole image per iteration.
    for (const Shape& shape : mvbench::standardShapes()) {
        mvbench::add("GetSetImagePixel", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            MVImage* dst = destination(shape.width, shape.height, shape.planes);
            // One iteration makes width * height pairs of calls, 240000 for a 600 x 400 image, so
            // the reported time is that of a whole image and not of one pixel.
            for (auto _ : state)
                for (int32_t y = 0; y < shape.height; ++y)
                    for (int32_t x = 0; x < shape.width; ++x)
                        MV_SetImagePixel(dst, x, y, MV_GetImagePixel(src, x, y));
            MV_DeleteImage(&dst);
        });
#ifdef MORVANE_HAVE_OPENCV
        // The loop below is plain element access in the calling thread, with no OpenCV routine
        // doing the work, and a single row is registered for it.
        for (Impl impl : {Impl::OpenCV1})
            mvbench::add("GetSetImagePixel", impl, shape, [=](benchmark::State& state) {
                cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                cv::Mat dst(src.size(), src.type());
                for (auto _ : state)
                    for (int32_t y = 0; y < shape.height; ++y)
                        for (int32_t x = 0; x < shape.width; ++x) {
                            // The type given to at must match the Mat's element: one byte for
                            // mono, three for colour. The test sits in the innermost loop, so its
                            // cost is part of the measured time.
                            if (shape.planes == 1)
                                dst.at<uint8_t>(y, x) = src.at<uint8_t>(y, x);
                            else
                                dst.at<cv::Vec3b>(y, x) = src.at<cv::Vec3b>(y, x);
                        }
                benchmark::DoNotOptimize(dst.data);
            });
#endif
    }
});

}  // namespace
