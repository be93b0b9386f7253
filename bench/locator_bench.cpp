// locator_bench.cpp: the locator's search and check beside single-threaded
// OpenCV doing the same work: column sums by cv::reduce and the edge profile
// matched by cv::matchTemplate (TM_SQDIFF), plus for UseShowGo a match of
// each pattern over its search window; the profile pass beside a memcpy of
// the rows it reads.
#include "bench_support.h"
#include "locator/locator.h"
#include "locator/locator_kernels.h"

#include <random>
#include <vector>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;

// A page of 200 with noise and a band of random dark and light stripes a
// quarter of the width wide over the middle half of the rows.
MVImage* bandPage(const Shape& s) {
    MVImage* image = nullptr;
    MV_CreateImage(&image, s.width, s.height, 1);
    std::mt19937 rng(9);
    std::vector<uint8_t> stripes;
    bool dark = true;
    while (stripes.size() < static_cast<size_t>(s.width / 4)) {
        const uint32_t run = 2 + rng() % 9;
        for (uint32_t i = 0; i < run; ++i) stripes.push_back(dark ? 40 : 190);
        dark = !dark;
    }
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            const int32_t bx = x - s.width / 3;
            const bool inBand = bx >= 0 && bx < s.width / 4 && y >= s.height / 4 && y < s.height * 3 / 4;
            image->data[static_cast<ptrdiff_t>(y) * image->yInc + x] =
                inBand ? stripes[static_cast<size_t>(bx)] : static_cast<uint8_t>(194 + rng() % 13);
        }
    return image;
}

const std::vector<Shape>& monoShapes() {
    static const std::vector<Shape> shapes = {{1024, 768, 1}, {4096, 3072, 1}};
    return shapes;
}

struct Taught {
    MVImage* image;
    int32_t left, right;
};

// The page, taught once per shape (the state is library-wide, so each
// benchmark teaches again before it runs).
Taught teach(const Shape& s) {
    static std::vector<std::pair<int32_t, MVImage*>> cache;
    MVImage* image = nullptr;
    for (auto& [w, im] : cache)
        if (w == s.width) image = im;
    if (image == nullptr) {
        image = bandPage(s);
        cache.push_back({s.width, image});
    }
    const int32_t left = s.width / 3 - 8, right = left + s.width / 4 + 16;
    TrainShowGo(image, left, 0, right, s.height, 0, 0);
    return {image, left, right};
}

#ifdef MORVANE_HAVE_OPENCV
// Column sums and the edge profile's squared differences at every offset.
void profileMatch(const cv::Mat& page, const cv::Mat& taughtEdges, cv::Mat& sums, cv::Mat& edges,
                  cv::Mat& scores) {
    cv::reduce(page, sums, 0, cv::REDUCE_SUM, CV_32F);
    cv::Mat left = sums(cv::Rect(0, 0, sums.cols - 2, 1)), right = sums(cv::Rect(2, 0, sums.cols - 2, 1));
    cv::absdiff(right, left, edges);
    cv::matchTemplate(edges, taughtEdges, scores, cv::TM_SQDIFF);
}

// The taught window's edge profile, as the search compares it.
cv::Mat taughtProfile(const cv::Mat& page, const Taught& t) {
    cv::Mat sums, edges;
    cv::reduce(page(cv::Rect(t.left, 0, t.right - t.left + 1, page.rows)), sums, 0, cv::REDUCE_SUM, CV_32F);
    cv::absdiff(sums(cv::Rect(2, 0, sums.cols - 2, 1)), sums(cv::Rect(0, 0, sums.cols - 2, 1)), edges);
    return edges;
}
#endif

const bool registered = mvbench::registerCases([] {
    for (const Shape& s : monoShapes()) {
        mvbench::add("FindLocator", Impl::Morvane, s, [s](benchmark::State& state) {
            const Taught t = teach(s);
            int32_t offset = 0, score = 0;
            for (auto _ : state) FindLocator(t.image, &offset, &score);
            benchmark::DoNotOptimize(offset);
        });
        mvbench::add("UseShowGo", Impl::Morvane, s, [s](benchmark::State& state) {
            const Taught t = teach(s);
            int32_t l, r, top, bottom, score;
            for (auto _ : state) UseShowGo(t.image, &l, &r, &top, &bottom, &score, 0);
            state.counters["patterns"] = static_cast<double>(mv::locatorPatternWindows().size());
            benchmark::DoNotOptimize(score);
        });
        mvbench::add("LocatorProfile", Impl::Morvane, s, [s](benchmark::State& state) {
            const Taught t = teach(s);
            std::vector<int64_t> sums(static_cast<size_t>(s.width));
            const mv::PlaneView v{t.image->data, 1, t.image->yInc, s.width, s.height};
            for (auto _ : state) {
                mv::columnSums(v, 0, s.width, 0, s.height, sums.data());
                benchmark::DoNotOptimize(sums.data());
            }
        });
        mvbench::addMemcpy("LocatorProfile", s);
#ifdef MORVANE_HAVE_OPENCV
        mvbench::add("FindLocator", Impl::OpenCV1, s, [s](benchmark::State& state) {
            const Taught t = teach(s);
            const cv::Mat page = mvbench::asMat(t.image);
            const cv::Mat taughtEdges = taughtProfile(page, t);
            cv::Mat sums, edges, scores;
            for (auto _ : state) profileMatch(page, taughtEdges, sums, edges, scores);
        });
        mvbench::add("UseShowGo", Impl::OpenCV1, s, [s](benchmark::State& state) {
            const Taught t = teach(s);
            int32_t l, r, top, bottom, score;
            UseShowGo(t.image, &l, &r, &top, &bottom, &score, 0);
            const std::vector<mv::PatternWindow> windows = mv::locatorPatternWindows();
            const cv::Mat page = mvbench::asMat(t.image);
            const cv::Mat taughtEdges = taughtProfile(page, t);
            cv::Mat sums, edges, scores, result;
            std::vector<cv::Mat> patterns;
            for (const mv::PatternWindow& w : windows)
                patterns.push_back(page(cv::Rect(w.searchLeft + 4, 0, w.width, w.height)).clone());
            for (auto _ : state) {
                profileMatch(page, taughtEdges, sums, edges, scores);
                for (size_t i = 0; i < windows.size(); ++i) {
                    const mv::PatternWindow& w = windows[i];
                    const cv::Mat search = page(cv::Rect(w.searchLeft, w.searchTop, w.searchRight - w.searchLeft + 1,
                                                         w.searchBottom - w.searchTop + 1));
                    if (search.cols >= w.width && search.rows >= w.height)
                        cv::matchTemplate(search, patterns[i], result, cv::TM_SQDIFF);
                }
            }
        });
#endif
    }
});

}  // namespace
