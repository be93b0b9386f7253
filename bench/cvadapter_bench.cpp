// cvadapter_bench.cpp: copies of Morvane images into SDK images (plain,
// mirrored, transposed) and into vision image objects, and an operation on
// SDK images, beside OpenCV and the library export on the same pixels.
#include "bench_support.h"

#include "morvanecv.h"

#include <cstring>
#include <vector>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;

// An SDK image of the shape, kept for the whole run.
VSImage* sdkImage(const Shape& shape, bool transposed, int index) {
    // One list for each pair of orientation and index. The index lets a caller hold two different
    // images of one shape, as the AddImageCV cases do with 0 and 1. The images are never deleted
    // here, so cases that ask for the same shape share one image and see what an earlier case left
    // in it.
    static std::vector<VSImage*> made[2][2];
    auto& list = made[transposed][index];
    for (VSImage* image : list)
        if (VS_ImagePlanes(image) == shape.planes &&
            VS_ImageWidth(image) == (transposed ? shape.height : shape.width))
            return image;
    VSImage* image = nullptr;
    // A transposed image swaps the sides: a shape 600 wide and 400 high gives an image 400 wide
    // and 600 high.
    VS_CreateImage(shape.planes, transposed ? shape.height : shape.width,
                   transposed ? shape.width : shape.height, 0, &image);
    list.push_back(image);
    return image;
}

// One way of copying. The flags go to MVToCVImage as they stand and also choose the OpenCV call of
// the peer.
struct CopyCase {
    const char* op;
    int32_t mirrorX, mirrorY, transpose;
};
// No row sets more than one flag. The peer picks its operation with an else-if chain, so a row
// with two flags would need a new branch there.
const CopyCase kCopies[] = {
    {"MVToCVImage.plain", 0, 0, 0},
    {"MVToCVImage.mirrorX", 1, 0, 0},
    {"MVToCVImage.mirrorY", 0, 1, 0},
    {"MVToCVImage.transpose", 0, 0, 1},
};

// Lines of the vision object the copy writes into.
struct ObjectTarget {
    // Must stay the first member: getPlane casts the address of base back to the whole
    // ObjectTarget.
    MVVisionImage base;
    // The tables build on each other: planes points into lines, and lines into pixels. None of the
    // three may be resized once the constructor is done, or the pointers would dangle.
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::vector<uint8_t*>> lines;
    std::vector<MVVisionPlane> planes;

    // Planes are numbered from 1 here. With three planes, 1 to 3 give an entry, while 0 and 4 give
    // null.
    static MVVisionPlane* getPlane(MVVisionImage* self, uint8_t n) {
        auto* t = reinterpret_cast<ObjectTarget*>(self);
        return n >= 1 && n <= t->planes.size() ? &t->planes[n - 1] : nullptr;
    }
    // Nothing to do before or after a copy, since the constructor has already made all the memory;
    // 0 is returned whatever the arguments.
    static int32_t finish(MVVisionImage*, int32_t, int32_t, int32_t) { return 0; }
    static int32_t begin(MVVisionImage*) { return 0; }
    // Filled by position, so the order must follow the members of MVVisionImageOps.
    static constexpr MVVisionImageOps kOps = {getPlane, finish, begin};

    explicit ObjectTarget(const Shape& s) : base{&kOps} {
        pixels.assign(s.planes, std::vector<uint8_t>(size_t(s.width) * s.height));
        lines.resize(s.planes);
        planes.resize(s.planes);
        for (int p = 0; p < s.planes; ++p) {
            // The table is filled completely before its data() is taken below, because push_back
            // may move it. Widening y first keeps the offset from overflowing an int.
            for (int y = 0; y < s.height; ++y) lines[p].push_back(pixels[p].data() + size_t(y) * s.width);
            // Width and height are narrowed to 16 bits, so neither side of a shape may exceed
            // 65535.
            planes[p] = {uint16_t(s.width), uint16_t(s.height), lines[p].data()};
        }
    }
};

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        for (const CopyCase& c : kCopies) {
            // The capture by value copies the CopyCase and the Shape, although both names are
            // references, so the body does not depend on the loop variables.
            mvbench::add(c.op, Impl::Morvane, shape, [=](benchmark::State& state) {
                MVImage* src = mvbench::sourceImage(shape);
                VSImage* cv = sdkImage(shape, c.transpose, 0);
                for (auto _ : state)
                    benchmark::DoNotOptimize(MVToCVImage(src, &cv, c.mirrorX, c.mirrorY, c.transpose));
            });
#ifdef MORVANE_HAVE_OPENCV
            for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
                mvbench::add(c.op, impl, shape, [=](benchmark::State& state) {
                    cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                    // Mat takes rows first, so a transposed result has src.cols rows. Both results
                    // are allocated before the loop with their final size and type, which lets
                    // OpenCV reuse them in the timed part.
                    cv::Mat dst(c.transpose ? src.cols : src.rows, c.transpose ? src.rows : src.cols,
                                src.type());
                    // The SDK stores plane 0 first in a pixel, the library last: the
                    // colour peer swaps the channels after its own copy.
                    cv::Mat swapped(dst.size(), dst.type());
                    for (auto _ : state) {
                        // A plain colour copy matches no branch here: the channel swap below reads
                        // src directly and does the copy in the same pass.
                        if (c.transpose)
                            cv::transpose(src, dst);
                        else if (c.mirrorX)
                            cv::flip(src, dst, 1);
                        else if (c.mirrorY)
                            cv::flip(src, dst, 0);
                        else if (shape.planes == 1)
                            src.copyTo(dst);
                        // Mirrored and transposed colour images take a second pass over dst; mono
                        // images need no swap and are finished.
                        if (shape.planes == 3) {
                            if (c.transpose || c.mirrorX || c.mirrorY)
                                cv::cvtColor(dst, swapped, cv::COLOR_BGR2RGB);
                            else
                                cv::cvtColor(src, swapped, cv::COLOR_BGR2RGB);
                        }
                        // The result is in dst for mono and in swapped for colour, so both are
                        // kept alive.
                        benchmark::DoNotOptimize(dst.data);
                        benchmark::DoNotOptimize(swapped.data);
                    }
                });
#endif
        }

        mvbench::add("MVToVisionImage", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            ObjectTarget target(shape);
            for (auto _ : state) benchmark::DoNotOptimize(MVToVisionImage(src, &target.base));
        });
#ifdef MORVANE_HAVE_OPENCV
        // The peer of a copy into separate line tables: a per-line memcpy
        // (mono) or a split into planes (colour).
        for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
            mvbench::add("MVToVisionImage", impl, shape, [=](benchmark::State& state) {
                MVImage* image = mvbench::sourceImage(shape);
                cv::Mat src = mvbench::asMat(image);
                ObjectTarget target(shape);
                std::vector<cv::Mat> planes;
                // These headers wrap the target's own pixels. Size and type match what split
                // produces, so it writes into them instead of allocating.
                for (int p = 0; p < shape.planes; ++p)
                    planes.emplace_back(shape.height, shape.width, CV_8UC1, target.pixels[p].data());
                for (auto _ : state) {
                    if (shape.planes == 1) {
                        // Source lines are found through ptr, which follows the Mat's step, while
                        // the target's lines lie exactly one width apart.
                        for (int y = 0; y < shape.height; ++y)
                            std::memcpy(target.lines[0][y], src.ptr(y), size_t(shape.width));
                    } else {
                        cv::split(src, planes);
                    }
                    benchmark::DoNotOptimize(target.pixels[0].data());
                }
            });
#endif

        // AddImageCV beside MV_AddImage on wrappings of the same pixels (the
        // ".direct" row): the adapter's cost is the three wrappings per call.
        mvbench::add("AddImageCV", Impl::Morvane, shape, [=](benchmark::State& state) {
            VSImage* a = sdkImage(shape, false, 0);
            VSImage* b = sdkImage(shape, false, 1);
            // Image a is both an operand and the result, so its pixels change from one iteration
            // to the next.
            for (auto _ : state) benchmark::DoNotOptimize(AddImageCV(a, b, a));
        });
        mvbench::add("AddImageCV.direct", Impl::Morvane, shape, [=](benchmark::State& state) {
            VSImage* a = sdkImage(shape, false, 0);
            VSImage* b = sdkImage(shape, false, 1);
            MVImage *wa = nullptr, *wb = nullptr;
            // The wrappings are made before the loop and deleted after it, so the timed part holds
            // the addition alone. The SDK images themselves stay in sdkImage's lists.
            CVToMV(a, &wa);
            CVToMV(b, &wb);
            for (auto _ : state) benchmark::DoNotOptimize(MV_AddImage(wa, wb, &wa));
            MV_DeleteImage(&wa);
            MV_DeleteImage(&wb);
        });
    }
});

}  // namespace
