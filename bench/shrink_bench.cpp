// shrink_bench.cpp: the shrinks and the expansion beside OpenCV's resize and
// its morphology with a sub-sampling.
#include "bench_support.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <string>

namespace {

using mvbench::Impl;
using mvbench::Shape;

using ShrinkFn = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, int32_t);

// The library's side: a destination of the produced size made once, then the
// whole source resampled by `factor` in every iteration. Each side runs once
// before the timing, so that neither counts the first touch of its
// destination's pages (hundreds of megabytes for the larger expansions).
void addMorvane(const std::string& op, const Shape& shape, ShrinkFn fn, int32_t factor, bool expand) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = nullptr;
        const int32_t w = expand ? shape.width * factor : shape.width / factor - 1;
        const int32_t h = expand ? shape.height * factor : shape.height / factor - 1;
        MV_CreateImage(&dst, w, h, shape.planes);
        fn(src, &dst, 0, 0, 0, 0, factor);
        for (auto _ : state) benchmark::DoNotOptimize(fn(src, &dst, 0, 0, 0, 0, factor));
        MV_DeleteImage(&dst);
    });
}

#ifdef MORVANE_HAVE_OPENCV
void resizeBy(const cv::Mat& src, cv::Mat& dst, double scale, int interpolation) {
    cv::resize(src, dst, cv::Size(), scale, scale, interpolation);
}

// The block extreme as OpenCV computes it: a factor x factor morphology
// anchored at the block's top-left pixel, then every factor-th pixel.
void blockExtreme(const cv::Mat& src, cv::Mat& dst, int factor, bool maximum) {
    static thread_local cv::Mat spread;
    const cv::Mat kernel = cv::Mat::ones(factor, factor, CV_8U);
    if (maximum)
        cv::dilate(src, spread, kernel, cv::Point(0, 0));
    else
        cv::erode(src, spread, kernel, cv::Point(0, 0));
    cv::resize(spread, dst, cv::Size(), 1.0 / factor, 1.0 / factor, cv::INTER_NEAREST);
}
#endif

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        for (int32_t factor : {2, 4}) {
            const std::string by = ".by" + std::to_string(factor);
            const double scale = 1.0 / factor;
            addMorvane("ShrinkImage" + by, shape, MV_ShrinkImage, factor, false);
            addMorvane("ShrinkImageSmoothed" + by, shape, MV_ShrinkImageSmoothed, factor, false);
            addMorvane("ShrinkMax" + by, shape, MV_ShrinkMax, factor, false);
            addMorvane("ShrinkMin" + by, shape, MV_ShrinkMin, factor, false);
#ifdef MORVANE_HAVE_OPENCV
            mvbench::addOpenCVPair("ShrinkImage" + by, shape, [=](const cv::Mat& s, cv::Mat& d) {
                resizeBy(s, d, scale, cv::INTER_NEAREST);
            });
            mvbench::addOpenCVPair("ShrinkImageSmoothed" + by, shape, [=](const cv::Mat& s, cv::Mat& d) {
                resizeBy(s, d, scale, cv::INTER_AREA);
            });
            mvbench::addOpenCVPair("ShrinkMax" + by, shape, [=](const cv::Mat& s, cv::Mat& d) { blockExtreme(s, d, factor, true); });
            mvbench::addOpenCVPair("ShrinkMin" + by, shape, [=](const cv::Mat& s, cv::Mat& d) { blockExtreme(s, d, factor, false); });
#endif
        }
        // Expansions whose destination stays within about 350 MB (4096 x 3072
        // colour by 4 and more, mono by 8, would need 600 MB and more).
        const size_t limit = size_t{350} << 20;
        for (int32_t factor : {2, 3, 4, 5, 8}) {
            if (mvbench::shapeBytes(shape) * factor * factor > limit) continue;
            const std::string op = "ExpandImage.by" + std::to_string(factor);
            addMorvane(op, shape, MV_ExpandImage, factor, true);
#ifdef MORVANE_HAVE_OPENCV
            mvbench::addOpenCVPair(op, shape, [=](const cv::Mat& s, cv::Mat& d) { resizeBy(s, d, factor, cv::INTER_LINEAR); });
#endif
        }
        mvbench::add("ExpandImageHV.3x2", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            MVImage* dst = mvbench::destination(shape.width * 3, shape.height * 2, shape.planes);
            MV_ExpandImageHV(src, &dst, 0, 0, 0, 0, 3, 2);
            for (auto _ : state) benchmark::DoNotOptimize(MV_ExpandImageHV(src, &dst, 0, 0, 0, 0, 3, 2));
            MV_DeleteImage(&dst);
        });
#ifdef MORVANE_HAVE_OPENCV
        mvbench::addOpenCVPair("ExpandImageHV.3x2", shape, [](const cv::Mat& s, cv::Mat& d) {
            cv::resize(s, d, cv::Size(), 3.0, 2.0, cv::INTER_LINEAR);
        });
#endif
    }
});

}  // namespace
