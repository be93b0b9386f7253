// display_bench.cpp: drawing into a 32-bit raster and making pictures, beside
// OpenCV's nearest-neighbour resize followed by the conversion to four bytes
// a pixel (the conversion alone where nothing is resized).
#include "bench_support.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <string>
#include <vector>

namespace {

using mvbench::Impl;
using mvbench::Shape;

// The library's side: the whole source drawn into a BGRX raster of w x h,
// made and touched once before the timing.
void addDraw(const std::string& op, const Shape& shape, int32_t w, int32_t h) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
        MVRaster raster{pixels.data(), w, h, 4 * w, MV_RASTER_BGRX};
        for (auto _ : state) {
            if (MV_ImageTohDC(src, &raster, 0, 0, w, h) != MV_OK) state.SkipWithError("draw failed");
            benchmark::DoNotOptimize(pixels.data());
            benchmark::ClobberMemory();
        }
    });
#ifdef MORVANE_HAVE_OPENCV
    const int code = shape.planes == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA;
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add(op, impl, shape, [=](benchmark::State& state) {
            const cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            cv::Mat resized, dst(h, w, CV_8UC4, cv::Scalar::all(0));
            const bool sameSize = w == shape.width && h == shape.height;
            for (auto _ : state) {
                if (sameSize) {
                    cv::cvtColor(src, dst, code);
                } else {
                    cv::resize(src, resized, cv::Size(w, h), 0, 0, cv::INTER_NEAREST);
                    cv::cvtColor(resized, dst, code);
                }
                benchmark::DoNotOptimize(dst.data);
            }
        });
#endif
}

// A new picture every time against a conversion into a new matrix.
void addPicture(const Shape& shape) {
    mvbench::add("ImageToPicture", Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        for (auto _ : state) {
            MVPicture* picture = nullptr;
            if (MV_ImageToPicture(src, &picture) != MV_OK) state.SkipWithError("picture failed");
            MV_ReleasePicture(&picture);
        }
    });
#ifdef MORVANE_HAVE_OPENCV
    const int code = shape.planes == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA;
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add("ImageToPicture", impl, shape, [=](benchmark::State& state) {
            const cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            for (auto _ : state) {
                cv::Mat dst;
                cv::cvtColor(src, dst, code);
                benchmark::DoNotOptimize(dst.data);
            }
        });
#endif
}

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        addDraw("ImageTohDC.1to1", shape, shape.width, shape.height);
        addDraw("ImageTohDC.up2", shape, 2 * shape.width, 2 * shape.height);
        if (shape.width == 4096)
            addDraw("ImageTohDC.to1024x768", shape, 1024, 768);
        else
            addDraw("ImageTohDC.to1000x700", shape, 1000, 700);
        addPicture(shape);
    }
});

}  // namespace
