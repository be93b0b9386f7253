// bench_support.h: shared pieces of the benchmarks: the standard image shapes,
// cached source images, side-by-side registration and OpenCV views.
#pragma once

#include "morvane.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace mvbench {

struct Shape {
    int32_t width, height, planes;
};

// 1024 x 768 and 4096 x 3072, mono and colour.
const std::vector<Shape>& standardShapes();
// "1024x768/mono" or "4096x3072/colour".
std::string shapeName(const Shape& shape);
// Number of pixel bytes of a shape (width * height * planes).
size_t shapeBytes(const Shape& shape);

// A registered random image of the library's layout, made once per shape and
// index and kept for the whole run (index tells apart the second source).
MVImage* sourceImage(const Shape& shape, int index = 0);

// A registered destination image of the library's layout; the benchmark
// deletes it when done.
MVImage* destination(int32_t width, int32_t height, int32_t planes);

// The sides of a comparison. OpenCV1 runs with one thread, OpenCV with the
// library's default thread count.
enum class Impl { Morvane, OpenCV1, OpenCV, Memcpy };

// Registers one side of a comparison as "<op>/<impl>/<shape>"; the run ends
// with a table of Morvane / other ratios for every op and shape.
void add(const std::string& op, Impl impl, const Shape& shape,
         std::function<void(benchmark::State&)> body);
// Registers a memcpy of the shape's bytes as the bandwidth limit for `op`.
void addMemcpy(const std::string& op, const Shape& shape);

// Runs `registrar` before the benchmarks are listed; use as
//   static const bool registered = mvbench::registerCases([] { ... });
bool registerCases(std::function<void()> registrar);

#ifdef MORVANE_HAVE_OPENCV
// A view of a library image as a cv::Mat without copying: CV_8UC<planes> rows
// at the image's line step, bytes in memory order (blue, green, red for the
// library's colour layout). Requires an interleaved image.
cv::Mat asMat(const MVImage* image);

// Registers OpenCV's side of `op` with one thread and with its default count:
// `body(src, dst)` on a view of the shape's source, run once before timing so
// that the first touch of the result's pages is not timed.
template <class Body>
void addOpenCVPair(const std::string& op, const Shape& shape, Body body) {
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        add(op, impl, shape, [=](benchmark::State& state) {
            cv::Mat src = asMat(sourceImage(shape)), dst;
            body(src, dst);
            for (auto _ : state) {
                body(src, dst);
                benchmark::DoNotOptimize(dst.data);
            }
        });
}
#endif

}  // namespace mvbench
