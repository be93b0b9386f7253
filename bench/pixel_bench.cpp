// pixel_bench.cpp: two-image arithmetic, point maps and Bayer demosaicing,
// side by side with their OpenCV counterparts and a plain memcpy.
#include "bench_support.h"

#include <random>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;
using mvbench::destination;

// The benchmark bodies keep the returned pointer, so the table must be static. The fixed seed
// makes a repeated call write the same values again. The cast keeps the low 8 bits of each random
// number, so entries may repeat and the map is not a permutation.
const uint8_t* randomTable() {
    static uint8_t table[256];
    std::mt19937 rng(42);
    for (uint8_t& entry : table) entry = static_cast<uint8_t>(rng());
    return table;
}

// Decides which shapes get memcpy rows for the cases that do not already have one at every shape.
bool bandwidthShape(const Shape& shape) { return shape.width == 4096; }

#ifdef MORVANE_HAVE_OPENCV
// OpenCV works on the bytes of all planes alike when a colour image is seen
// as a one-channel matrix of width * planes columns.
cv::Mat bytesOf(const MVImage* image) { return mvbench::asMat(image).reshape(1); }

// The same body is registered for both OpenCV settings.
template <class Fn>
void addOpenCV(const std::string& op, const Shape& shape, Fn body) {
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV}) mvbench::add(op, impl, shape, body);
}
#endif

using TwoImageExport = int32_t (*)(MVImage*, MVImage*, MVImage**);

// Times an operation on two different images of one shape. The destination is created before the
// loop with the shape of the result. Its address is passed, so the operation may replace it; the
// deletion frees whatever the last iteration left there.
void twoImageCase(const std::string& op, TwoImageExport run, const Shape& shape) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* a = mvbench::sourceImage(shape, 0);
        MVImage* b = mvbench::sourceImage(shape, 1);
        MVImage* dst = destination(shape.width, shape.height, shape.planes);
        for (auto _ : state) benchmark::DoNotOptimize(run(a, b, &dst));
        MV_DeleteImage(&dst);
    });
}

#ifdef MORVANE_HAVE_OPENCV
// The destination already has the size and type of the result, so OpenCV keeps its buffer and no
// allocation falls into the timing.
template <class Fn>
void twoImageOpenCV(const std::string& op, const Shape& shape, Fn cvOp) {
    addOpenCV(op, shape, [=](benchmark::State& state) {
        cv::Mat a = mvbench::asMat(mvbench::sourceImage(shape, 0));
        cv::Mat b = mvbench::asMat(mvbench::sourceImage(shape, 1));
        cv::Mat dst(a.size(), a.type());
        for (auto _ : state) {
            cvOp(a, b, dst);
            benchmark::DoNotOptimize(dst.data);
        }
    });
}
#endif

// run receives the source and the address of the destination, and its return value is passed to
// DoNotOptimize.
template <class Fn>
void pointMapCase(const std::string& op, const Shape& shape, Fn run) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = destination(shape.width, shape.height, shape.planes);
        for (auto _ : state) benchmark::DoNotOptimize(run(src, &dst));
        MV_DeleteImage(&dst);
    });
}

#ifdef MORVANE_HAVE_OPENCV
// Viewing the image as single bytes matters for inRange, which on a three-channel matrix would
// give one result per pixel, set only if all channels pass. Through bytesOf a 1024-wide colour
// image becomes 3072 columns, each tested by itself.
template <class Fn>
void pointMapOpenCV(const std::string& op, const Shape& shape, Fn cvOp) {
    addOpenCV(op, shape, [=](benchmark::State& state) {
        cv::Mat src = bytesOf(mvbench::sourceImage(shape));
        cv::Mat dst(src.size(), src.type());
        for (auto _ : state) {
            cvOp(src, dst);
            benchmark::DoNotOptimize(dst.data);
        }
    });
}
#endif

const bool registered = mvbench::registerCases([] {
    // The library and cv::LUT below use this one table, so both sides perform the same mapping.
    const uint8_t* table = randomTable();
    for (const Shape& shape : mvbench::standardShapes()) {
        twoImageCase("AddImage", MV_AddImage, shape);
        twoImageCase("DifferenceImage", MV_DifferenceImage, shape);
        // The floor of the mean has no bit-identical OpenCV operation
        // (addWeighted rounds and works in floating point); memcpy is its measure.
        twoImageCase("MeanImage", MV_MeanImage, shape);
        mvbench::addMemcpy("MeanImage", shape);
        pointMapCase("PixelMap", shape, [=](MVImage* s, MVImage** d) { return MV_PixelMap(s, d, table); });
        pointMapCase("Binarise", shape, [](MVImage* s, MVImage** d) { return MV_Binarise(s, d, 64, 192); });
#ifdef MORVANE_HAVE_OPENCV
        twoImageOpenCV("AddImage", shape, [](const cv::Mat& a, const cv::Mat& b, cv::Mat& d) { cv::add(a, b, d); });
        twoImageOpenCV("DifferenceImage", shape,
                       [](const cv::Mat& a, const cv::Mat& b, cv::Mat& d) { cv::absdiff(a, b, d); });
        // A header over the static table, without a copy; capturing it by value copies just the
        // header. A one-channel table of 256 entries applies to every byte alike.
        const cv::Mat lut(1, 256, CV_8U, const_cast<uint8_t*>(table));
        pointMapOpenCV("PixelMap", shape, [lut](const cv::Mat& s, cv::Mat& d) { cv::LUT(s, lut, d); });
        // Both bounds are inclusive: 64 and 192 give 255, while 63 and 193 give 0.
        pointMapOpenCV("Binarise", shape, [](const cv::Mat& s, cv::Mat& d) { cv::inRange(s, 64, 192, d); });
#endif
        // MeanImage is left out here because it has its memcpy row at every shape.
        if (bandwidthShape(shape))
            for (const char* op : {"AddImage", "DifferenceImage", "PixelMap", "Binarise"})
                mvbench::addMemcpy(op, shape);

        // A raw Bayer image holds one sample per pixel, so colour shapes cannot serve as input.
        if (shape.planes == 1) {
            // A raw mono image to full-size colour, full-size grey and
            // half-size colour. OpenCV's grey conversion of raw images weighs
            // the neighbours differently but does the same kind of work; the
            // half-size conversion has no OpenCV counterpart, memcpy is its measure.
            struct BayerCase {
                const char* op;
                int32_t (*run)(MVImage*, MVImage**, int32_t);
                // The destination's sides are the source's divided by divisor: 1024 x 768 becomes
                // 512 x 384 with 3 planes for the half-size case.
                int32_t divisor, planes;
            };
            const BayerCase bayerCases[] = {
                {"BayerToColourFull", MV_BayerToColourFull, 1, 3},
                {"BayerToMono", MV_BayerToMono, 1, 1},
                {"BayerToColourHalf", MV_BayerToColourHalf, 2, 3},
            };
            // The body captures the case by value, which copies the whole struct; bayerCases is a
            // local array and is gone once registration returns.
            for (const BayerCase& c : bayerCases)
                mvbench::add(c.op, Impl::Morvane, shape, [=](benchmark::State& state) {
                    MVImage* src = mvbench::sourceImage(shape);
                    MVImage* dst = destination(shape.width / c.divisor, shape.height / c.divisor, c.planes);
                    for (auto _ : state) benchmark::DoNotOptimize(c.run(src, &dst, 0));
                    MV_DeleteImage(&dst);
                });
            mvbench::addMemcpy("BayerToColourHalf", shape);
#ifdef MORVANE_HAVE_OPENCV
            struct CvBayer {
                const char* op;
                int code, planes;
            };
            for (const CvBayer& c : {CvBayer{"BayerToColourFull", cv::COLOR_BayerRG2BGR, 3},
                                     CvBayer{"BayerToMono", cv::COLOR_BayerRG2GRAY, 1}})
                addOpenCV(c.op, shape, [=](benchmark::State& state) {
                    cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                    // The channel count has to match what the conversion code produces, so that
                    // cvtColor writes into this buffer instead of allocating another.
                    cv::Mat dst(src.size(), CV_8UC(c.planes));
                    for (auto _ : state) {
                        cv::cvtColor(src, dst, c.code);
                        benchmark::DoNotOptimize(dst.data);
                    }
                });
#endif
        }
    }
});

}  // namespace
