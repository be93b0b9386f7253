// filter_bench.cpp: the smoothing, gradient, corner, binarisation, top-hat and
// median filters beside their nearest OpenCV counterparts.
#include "bench_support.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstring>
#include <functional>
#include <string>

namespace {

using mvbench::Impl;
using mvbench::Shape;

using Call = std::function<int32_t(MVImage* src, MVImage** dst)>;

// The library's side: a destination of the source's shape (or mono) made once,
// then the filter over the whole source in every iteration.
void addMorvane(const std::string& op, const Shape& shape, Call call, bool monoDest = false) {
    // The capture by value gives the benchmark its own copy of the call, which therefore outlives
    // this function's arguments.
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = mvbench::destination(shape.width, shape.height, monoDest ? 1 : shape.planes);
        for (auto _ : state) benchmark::DoNotOptimize(call(src, &dst));
        MV_DeleteImage(&dst);
    });
}

// Filters that make a new result image each call: the result is deleted in
// every iteration.
void addMorvaneFresh(const std::string& op, const Shape& shape, Call call) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        for (auto _ : state) {
            // Starting from null in every pass puts the making and the deletion of the result
            // inside the measured time, unlike in addMorvane.
            MVImage* dst = nullptr;
            benchmark::DoNotOptimize(call(src, &dst));
            MV_DeleteImage(&dst);
        }
    });
}

#ifdef MORVANE_HAVE_OPENCV
// |dx| + |dy| of the 3 x 3 Sobel in 16 bits, each made absolute to bytes.
void sobelChain(const cv::Mat& src, cv::Mat& dst) {
    // The scratch matrices survive between calls, so memory is allocated again only when the size
    // or type changes. Being thread_local, they are not shared between threads.
    static thread_local cv::Mat dx, dy, ax, ay;
    // Signed 16 bits are needed: on bytes the 3 x 3 Sobel reaches from -1020 to 1020 (4 * 255),
    // and a byte result would lose the negative half.
    cv::Sobel(src, dx, CV_16S, 1, 0, 3);
    cv::Sobel(src, dy, CV_16S, 0, 1, 3);
    // The absolute value saturates, so -300 becomes 255. The sum below saturates as well: 200 +
    // 100 gives 255.
    cv::convertScaleAbs(dx, ax);
    cv::convertScaleAbs(dy, ay);
    cv::add(ax, ay, dst);
}

// The ring of the annulus benchmark as a mask: the ellipse of the whole
// image minus its inner quarter-height hole.
cv::Mat ringMask(const Shape& shape) {
    cv::Mat mask(shape.height, shape.width, CV_8U, cv::Scalar(0));
    const cv::Point centre(shape.width / 2, shape.height / 2);
    cv::ellipse(mask, centre, cv::Size(shape.width / 2, shape.height / 2), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    // Drawn second, because it clears the middle of the ellipse already filled. The sizes are
    // half-axes: at 640 x 480 the outer ones are 320 and 240, the hole's 160 and 120.
    cv::ellipse(mask, centre, cv::Size(shape.width / 4, shape.height / 4), 0, 0, 360, cv::Scalar(0), cv::FILLED);
    return mask;
}

// Takes the largest of the three channels at each pixel, so (10, 200, 30) gives 200. The source
// must have three channels, and dst gets one.
void channelMaximum(const cv::Mat& src, cv::Mat& dst) {
    static thread_local cv::Mat planes[3];
    cv::split(src, planes);
    cv::max(planes[0], planes[1], dst);
    cv::max(dst, planes[2], dst);
}
#endif

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        const bool mono = shape.planes == 1, large = shape.width > 1024;
        addMorvane("GaussianFilter", shape, [](MVImage* s, MVImage** d) { return MV_GaussianFilter(s, d); });
        // The OpenCV peer mirrors the 16 and the 8 with a 16 x 16 box and a reduction to one
        // eighth; change both sides together. The same holds for LocalContrast.
        addMorvaneFresh("SmoothedImage", shape,
                        [](MVImage* s, MVImage** d) { return MV_SmoothedImage(s, d, 0, 0, 0, 0, 16, 16, 8, 8); });
        addMorvane("LocalContrast", shape,
                   [](MVImage* s, MVImage** d) { return MV_LocalContrast(s, d, 0, 0, 0, 0, 16, 16, 8, 8); });
        addMorvane("SobelFilter", shape, [](MVImage* s, MVImage** d) { return MV_SobelFilter(s, d, 0, 0, 0, 0); });
        // The same height / 4 is the vertical half-axis of the hole in ringMask, so the two must
        // change together.
        const int32_t quarter = shape.height / 4;
        addMorvane("SobelFilterAnnulus", shape,
                   [=](MVImage* s, MVImage** d) { return MV_SobelFilterAnnulus(s, d, 0, 0, 0, 0, quarter); });
        if (!mono)
            addMorvane("SobelToMono", shape, [](MVImage* s, MVImage** d) { return MV_SobelToMono(s, d, 0, 0, 0, 0); },
                       true);
        addMorvane("SobelAngle", shape, [](MVImage* s, MVImage** d) { return MV_SobelAngle(s, d, 0, 0, 0, 0, 4); });
        addMorvane("SobelEmboss", shape, [](MVImage* s, MVImage** d) { return MV_SobelEmboss(s, d, 0, 0, 0, 0); });
        addMorvane("LaplacianFilter", shape, [](MVImage* s, MVImage** d) { return MV_LaplacianFilter(s, d, 0); });
        addMorvane("Corner", shape, [](MVImage* s, MVImage** d) { return MV_Corner(s, d, 8, 8); });
        addMorvane("SmartBinarise", shape, [](MVImage* s, MVImage** d) {
            return MV_SmartBinarise(s, d, 0, 0, 0, 0, 16, 16, 16, 0, 255);
        });
        // The peer turns r into a square of side 2r + 1: 3 x 3 for 1 and 11 x 11 for 5.
        for (int32_t r : {1, 5})
            addMorvane("TopHatFilter.r" + std::to_string(r), shape,
                       [=](MVImage* s, MVImage** d) { return MV_TopHatFilter(s, d, 0, 0, 0, 0, r, r); });
        // The median works in place: a fresh copy of the source each time.
        mvbench::add("MedianFilter", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            MVImage* work = mvbench::destination(shape.width, shape.height, shape.planes);
            for (auto _ : state) {
                // In a colour image data points at plane 0, the last byte of the first pixel, so
                // the copy starts planes - 1 bytes earlier: 2 for colour, 0 for mono. Both images
                // have the same shape, so the source's buffer size serves for both. The copy is
                // part of the measured time.
                std::memcpy(work->data - (shape.planes - 1), src->data - (shape.planes - 1),
                            static_cast<size_t>(src->bufferSize));
                benchmark::DoNotOptimize(MV_MedianFilter(work));
            }
            MV_DeleteImage(&work);
        });
        if (large)
            for (const char* op : {"GaussianFilter", "SobelFilter", "SobelEmboss", "LaplacianFilter", "MedianFilter"})
                mvbench::addMemcpy(op, shape);

#ifdef MORVANE_HAVE_OPENCV
        // With a sigma of 0 OpenCV derives it from the kernel size: 0.3 * ((5 - 1) * 0.5 - 1) +
        // 0.8 = 1.1.
        mvbench::addOpenCVPair("GaussianFilter", shape,
                  [](const cv::Mat& s, cv::Mat& d) { cv::GaussianBlur(s, d, cv::Size(5, 5), 0); });
        mvbench::addOpenCVPair("SmoothedImage", shape, [](const cv::Mat& s, cv::Mat& d) {
            static thread_local cv::Mat box;
            cv::boxFilter(s, box, -1, cv::Size(16, 16));
            // The empty size makes resize work from the factors: 1024 columns become 128, each
            // taking one of the box means.
            cv::resize(box, d, cv::Size(), 1.0 / 8, 1.0 / 8, cv::INTER_NEAREST);
        });
        mvbench::addOpenCVPair("LocalContrast", shape, [](const cv::Mat& s, cv::Mat& d) {
            static thread_local cv::Mat box, small, large;
            cv::boxFilter(s, box, -1, cv::Size(16, 16));
            cv::resize(box, small, cv::Size(), 1.0 / 8, 1.0 / 8, cv::INTER_NEAREST);
            // Enlarged to the size of s and not by a factor of 8, because the reduction rounds:
            // 1001 columns become 125, and 8 * 125 is 1000. addWeighted needs equal sizes.
            cv::resize(small, large, s.size(), 0, 0, cv::INTER_LINEAR);
            // Source minus local mean, around 128: a pixel of 140 where the mean is 100 gives 168.
            // Results outside a byte saturate.
            cv::addWeighted(s, 1.0, large, -1.0, 128.0, d);
        });
        mvbench::addOpenCVPair("SobelFilter", shape, sobelChain);
        // Built once, outside the timing. The lambda's copy of the Mat shares the pixels by
        // reference count and keeps them alive.
        const cv::Mat mask = ringMask(shape);
        mvbench::addOpenCVPair("SobelFilterAnnulus", shape, [mask](const cv::Mat& s, cv::Mat& d) {
            static thread_local cv::Mat full;
            sobelChain(s, full);
            d.create(s.size(), s.type());
            // copyTo with a mask leaves the pixels outside it untouched, so without this they
            // would keep whatever d held before.
            d.setTo(cv::Scalar::all(0));
            full.copyTo(d, mask);
        });
        if (!mono)
            mvbench::addOpenCVPair("SobelToMono", shape, [](const cv::Mat& s, cv::Mat& d) {
                static thread_local cv::Mat full;
                sobelChain(s, full);
                channelMaximum(full, d);
            });
        mvbench::addOpenCVPair("SobelAngle", shape, [](const cv::Mat& s, cv::Mat& d) {
            static thread_local cv::Mat dx, dy, fx, fy;
            cv::Scharr(s, dx, CV_16S, 1, 0);
            cv::Scharr(s, dy, CV_16S, 0, 1);
            // phase accepts floating-point input only, so the 16-bit gradients are converted
            // first. The angles come out as floats in radians.
            dx.convertTo(fx, CV_32F);
            dy.convertTo(fy, CV_32F);
            cv::phase(fx, fy, d);
        });
        mvbench::addOpenCVPair("SobelEmboss", shape, [](const cv::Mat& s, cv::Mat& d) {
            // The weights add up to 0, so a flat area gives exactly the offset of 128. Where the
            // upper left three neighbours are 40 brighter than the lower right three, the result
            // is 1.5 * 40 + 128 = 188.
            static const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0.5f, 0.5f, 0, 0.5f, 0, -0.5f, 0, -0.5f, -0.5f);
            cv::filter2D(s, d, -1, kernel, cv::Point(-1, -1), 128);
        });
        mvbench::addOpenCVPair("LaplacianFilter", shape, [](const cv::Mat& s, cv::Mat& d) {
            static thread_local cv::Mat lap;
            // The second derivative can be negative, so it is held in 16 bits until
            // convertScaleAbs turns it into bytes.
            cv::Laplacian(s, lap, CV_16S, 1);
            cv::convertScaleAbs(lap, d);
        });
        // cornerHarris and adaptiveThreshold take single-channel images only, so the colour shapes
        // get no peer for these two.
        if (mono) {
            mvbench::addOpenCVPair("Corner", shape, [](const cv::Mat& s, cv::Mat& d) { cv::cornerHarris(s, d, 8, 3, 0.04); });
            mvbench::addOpenCVPair("SmartBinarise", shape, [](const cv::Mat& s, cv::Mat& d) {
                // The block size must be odd, which 16 is not. A pixel turns white when it exceeds
                // the local mean minus 4: with a mean of 100, 97 gives 255 and 96 gives 0.
                cv::adaptiveThreshold(s, d, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 17, 4);
            });
        }
        for (int r : {1, 5})
            mvbench::addOpenCVPair("TopHatFilter.r" + std::to_string(r), shape, [r](const cv::Mat& s, cv::Mat& d) {
                const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1));
                cv::morphologyEx(s, d, cv::MORPH_TOPHAT, kernel);
            });
        mvbench::addOpenCVPair("MedianFilter", shape, [](const cv::Mat& s, cv::Mat& d) {
            static thread_local cv::Mat copy;
            // Matches the copy that the library's side makes in each iteration before its median
            // in place.
            s.copyTo(copy);
            cv::medianBlur(copy, d, 3);
        });
#endif
    }
});

}  // namespace
