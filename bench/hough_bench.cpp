// hough_bench.cpp: the plain Hough transform on the pool and in one strip
// beside OpenCV's HoughLines on the same Canny edges, and time-only rows of
// the enhanced transform, the angle finders, the best plane and the pool.
#include "bench_support.h"
#include "measure/hough.h"
#include "search/worker_pool.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using mvbench::Impl;
using mvbench::Shape;

#ifdef MORVANE_HAVE_OPENCV
// Canny 50/150 edges (0 or 255) of the bundled grey photograph resized to the
// shape, made once and kept for the run; the library's copy is registered.
struct Edges {
    cv::Mat mat;
    MVImage* image = nullptr;
};

const Edges& cannyEdges(const Shape& shape) {
    static std::map<std::pair<int32_t, int32_t>, Edges> cache;
    Edges& e = cache[{shape.width, shape.height}];
    if (e.image == nullptr) {
        const cv::Mat photo = cv::imread(MORVANE_DATA_DIR "/images/camera.bmp", cv::IMREAD_GRAYSCALE);
        cv::Mat resized;
        cv::resize(photo, resized, cv::Size(shape.width, shape.height), 0, 0, cv::INTER_LINEAR);
        cv::Canny(resized, e.mat, 50, 150);
        MV_CreateImage(&e.image, shape.width, shape.height, 1);
        for (int32_t y = 0; y < shape.height; ++y)
            std::memcpy(e.image->data + static_cast<ptrdiff_t>(y) * e.image->yInc, e.mat.ptr(y),
                        static_cast<size_t>(shape.width));
    }
    return e;
}

// The plain transform of the whole edge image, threshold 128 and -90 ... 90,
// so that every edge pixel votes 255 into the 180 columns.
void addPlain(const std::string& op, const Shape& shape, int32_t strips) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = cannyEdges(shape).image;
        MVImage* dst = nullptr;
        MV_CreateEmptyImage(&dst);
        for (auto _ : state)
            benchmark::DoNotOptimize(mv::houghTransform(src, dst, 0, 0, 0, 0, 128, -90, 90, strips));
        state.counters["edgePixels"] = cv::countNonZero(cannyEdges(shape).mat);
        MV_DeleteImage(&dst);
    });
    // HoughLines votes the same pixels into 180 angles at one-pixel steps and
    // then picks its peaks; it runs on one thread.
    mvbench::add(op, Impl::OpenCV1, shape, [=](benchmark::State& state) {
        const cv::Mat& edges = cannyEdges(shape).mat;
        std::vector<cv::Vec2f> lines;
        for (auto _ : state) {
            cv::HoughLines(edges, lines, 1, CV_PI / 180, 150);
            benchmark::DoNotOptimize(lines.data());
        }
    });
}
#endif

// A library operation timed on the shape's random image.
template <class Body>
void addTimed(const std::string& op, const Shape& shape, Body body) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = nullptr;
        for (auto _ : state) benchmark::DoNotOptimize(body(src, &dst));
        MV_DeleteImage(&dst);
    });
}

void emptyJob(void*) {}

const bool registered = mvbench::registerCases([] {
#ifdef MORVANE_HAVE_OPENCV
    for (const Shape& shape : mvbench::standardShapes()) {
        if (shape.planes != 1) continue;
        addPlain("HoughTransform", shape, mv::kWorkerSlots);
        addPlain("HoughTransform.oneStrip", shape, 1);
    }
#endif
    for (const Shape& shape : mvbench::standardShapes()) {
        addTimed("HoughEnhancedTransform", shape, [](MVImage* src, MVImage** dst) {
            return MV_HoughEnhancedTransform(src, dst, 1, 1, src->width - 2, src->height - 2, 20, -90, 90);
        });
        addTimed("FindAngle", shape, [](MVImage* src, MVImage** dst) {
            int32_t angle = 0;
            return MV_FindAngle(src, dst, 0, 0, 0, 0, &angle, 20, -90, 90);
        });
        addTimed("FindAngleHough", shape, [](MVImage* src, MVImage** dst) {
            int32_t angle = 0;
            return MV_FindAngleHough(src, dst, 0, 0, 0, 0, 2, &angle, 128, -90, 90);
        });
        addTimed("FindBestPlane", shape, [](MVImage* src, MVImage**) {
            int32_t plane = 0;
            return MV_FindBestPlane(src, &plane);
        });
    }
    // The pool's hand-off and wait alone.
    benchmark::RegisterBenchmark("WorkerBatch/fourEmptyJobs", [](benchmark::State& state) {
        for (auto _ : state) {
            mv::WorkerBatch batch;
            for (int k = 0; k < 4; ++k) batch.queue(emptyJob, nullptr);
            benchmark::DoNotOptimize(batch.run());
        }
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
});

}  // namespace
