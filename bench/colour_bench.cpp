// colour_bench.cpp: teaching colour profiles beside OpenCV's histogram,
// selection and mask beside its back projection with a threshold, and
// expansion and segmentation of a profile taught from a photograph.
#include "bench_support.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstring>
#include <string>

namespace {

using mvbench::Impl;
using mvbench::Shape;

// Every other cell, so that about half the pixels of a random image are in.
ColourProfile* halfProfile() {
    static ColourProfile* profile = [] {
        ColourProfile* made = nullptr;
        MV_AddColourRegionToProfile(&made, 0xF00000, 0, 0, 0);
        auto* counts = reinterpret_cast<int32_t*>(made);
        for (int32_t cell = 0; cell < 4096; ++cell) counts[cell] = cell % 2;
        return made;
    }();
    return profile;
}

// A profile taught from the whole of a colour photograph.
ColourProfile* photographProfile() {
    static ColourProfile* profile = [] {
        MVImage* image = nullptr;
        ColourProfile* made = nullptr;
        if (MV_LoadImage(MORVANE_DATA_DIR "/images/coffee.bmp", &image) == MV_OK)
            MV_GetColourProfile(image, 0, 0, image->width - 1, image->height - 1, &made);
        MV_DeleteImage(&image);
        return made;
    }();
    return profile;
}

using MarkFn = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, ColourProfile*);

void addMark(const std::string& op, MarkFn fn, const Shape& shape, int32_t dstPlanes) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        MVImage* dst = mvbench::destination(shape.width, shape.height, dstPlanes);
        for (auto _ : state)
            benchmark::DoNotOptimize(fn(src, &dst, 0, 0, shape.width - 1, shape.height - 1, halfProfile()));
        MV_DeleteImage(&dst);
    });
}

#ifdef MORVANE_HAVE_OPENCV
// calcHist and calcBackProject with 16 bins per plane over [0, 256).
struct Bins {
    int channels[3] = {0, 1, 2};
    int sizes[3] = {16, 16, 16};
    float range[2] = {0, 256};
    const float* ranges[3] = {range, range, range};
};

// The half profile as OpenCV's histogram. Its axes follow the Mat's channels,
// which hold plane 2, 1, 0 in the library's layout, so cell N0 N1 N2 sits at
// [N2][N1][N0]; for a mono image, at [N0].
cv::Mat halfHistogram(int planes) {
    if (planes == 1) {
        cv::Mat h(16, 1, CV_32F);
        for (int i = 0; i < 16; ++i) h.at<float>(i) = static_cast<float>(i % 2);
        return h;
    }
    const int sizes[3] = {16, 16, 16};
    cv::Mat h(3, sizes, CV_32F);
    for (int cell = 0; cell < 4096; ++cell) h.at<float>(cell & 15, (cell >> 4) & 15, cell >> 8) = static_cast<float>(cell % 2);
    return h;
}

void addOpenCVSide(const std::string& op, const Shape& shape, bool mask) {
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add(op, impl, shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            const cv::Mat hist = halfHistogram(shape.planes);
            Bins bins;
            cv::Mat back, marked;
            for (auto _ : state) {
                cv::calcBackProject(&src, 1, bins.channels, hist, back, bins.ranges, 255.0);
                cv::threshold(back, marked, 0, 255, cv::THRESH_BINARY);
                // The selection marks every plane, as a colour image.
                if (!mask && shape.planes == 3) cv::cvtColor(marked, marked, cv::COLOR_GRAY2BGR);
                benchmark::DoNotOptimize(marked.data);
            }
        });
}
#endif

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        mvbench::add("GetColourProfile", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            for (auto _ : state) {
                ColourProfile* profile = nullptr;
                benchmark::DoNotOptimize(MV_GetColourProfile(src, 0, 0, shape.width - 1, shape.height - 1, &profile));
                MV_DeleteColourProfile(&profile);
            }
        });
        addMark("CreateColourProfileMask", MV_CreateColourProfileMask, shape, 1);
        addMark("SelectColourProfile", MV_SelectColourProfile, shape, shape.planes);
#ifdef MORVANE_HAVE_OPENCV
        for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
            mvbench::add("GetColourProfile", impl, shape, [=](benchmark::State& state) {
                cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                Bins bins;
                cv::Mat hist;
                for (auto _ : state) {
                    cv::calcHist(&src, 1, bins.channels, cv::Mat(), hist, shape.planes, bins.sizes, bins.ranges);
                    benchmark::DoNotOptimize(hist.data);
                }
            });
        addOpenCVSide("CreateColourProfileMask", shape, true);
        addOpenCVSide("SelectColourProfile", shape, false);
#endif
    }
    // No peer: a photograph's profile (a few hundred occupied cells).
    const Shape photo{600, 400, 3};
    mvbench::add("ExpandColourProfile.coffee", Impl::Morvane, photo, [](benchmark::State& state) {
        ColourProfile* work = nullptr;
        for (auto _ : state) {
            MV_CopyColourProfile(photographProfile(), &work);
            benchmark::DoNotOptimize(MV_ExpandColourProfile(work, 10, 30));
        }
        MV_DeleteColourProfile(&work);
    });
    mvbench::add("SegmentProfile.coffee", Impl::Morvane, photo, [](benchmark::State& state) {
        for (auto _ : state) {
            ColourProfile* segment = nullptr;
            benchmark::DoNotOptimize(MV_SegmentProfile(photographProfile(), &segment, 10, 30));
            MV_DeleteColourProfile(&segment);
        }
    });
});

}  // namespace
