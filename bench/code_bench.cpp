// code_bench.cpp: code finding, code windows, boxes and points on pages of a
// few print rows over a textured ground, made at run time. Code finding is
// set against the sum of its own passes and the window against the histogram
// of the rectangle plus the top-hat of the window, both in the same run
// (counter "vs_parts"); every row reports its time per megapixel.
#include "bench_support.h"
#include "blob/blob_engine.h"
#include "filter/nonlinear.h"
#include "filter/sobel.h"
#include "geometry/shrink_expand.h"

#include <chrono>
#include <random>
#include <vector>

namespace {

using mvbench::Impl;
using mvbench::Shape;

// Paper of 200 with noise of +-6, and `rows` lines of characters: 10 x 20
// textured blocks 4 apart with a hole, like heavy digits.
MVImage* printPage(int32_t width, int32_t height, int32_t rows) {
    MVImage* image = nullptr;
    MV_CreateImage(&image, width, height, 1);
    std::mt19937 rng(3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->data[static_cast<ptrdiff_t>(y) * image->yInc + x] = static_cast<uint8_t>(194 + rng() % 13);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t top = height / (rows + 1) * (r + 1) - 10;
        for (int32_t c = 0; c < 24; ++c) {
            const int32_t left = width / 8 + c * 14;
            for (int32_t y = top; y < top + 20; ++y)
                for (int32_t x = left; x < left + 10; ++x) {
                    const bool hole = x >= left + 3 && x < left + 7 && y >= top + 5 && y < top + 15;
                    const bool texture = (x / 2 + y) % 2 == 0;
                    if (!hole && (c % 3 != 0 || texture))
                        image->data[static_cast<ptrdiff_t>(y) * image->yInc + x] = 40;
                }
        }
    }
    return image;
}

const std::vector<Shape>& monoShapes() {
    static const std::vector<Shape> shapes = {{1024, 768, 1}, {4096, 3072, 1}};
    return shapes;
}

MVImage* page(const Shape& s, int32_t rows) {
    static std::vector<std::pair<std::tuple<int32_t, int32_t, int32_t>, MVImage*>> cache;
    for (auto& [key, image] : cache)
        if (key == std::make_tuple(s.width, s.height, rows)) return image;
    cache.push_back({{s.width, s.height, rows}, printPage(s.width, s.height, rows)});
    return cache.back().second;
}

// Seconds per megapixel (shown with a unit prefix: 4.9m is 4.9 ms).
void perMegapixel(benchmark::State& state, const Shape& s) {
    state.counters["per_MP"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(s.width) * s.height / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Fn>
double secondsOf(Fn fn, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// The passes of code finding on the same page: grey copy and binarisation,
// minimum shrink, Sobel magnitude and segmentation.
void codePasses(MVImage* src) {
    mv::WorkingImage grey, shrunk, edge;
    grey.allocate(src->width, src->height, 1);
    for (int32_t y = 0; y < src->height; ++y)
        std::copy_n(src->data + static_cast<ptrdiff_t>(y) * src->yInc, src->width,
                    grey->data + static_cast<ptrdiff_t>(y) * grey->yInc);
    mv::smartBinarise(grey.get(), grey.get(), 0, 0, src->width - 1, src->height - 1, 16, 16, 32, 32, 128);
    mv::shrinkMin(grey.get(), shrunk.get(), 0, 0, 0, 0, 1);
    edge.allocate(src->width, src->height, 1);
    mv::sobelFilter(src, edge.get(), 0, 0, src->width - 1, src->height - 1);
    BlobParams p;
    p.LowerThreshold = 0;
    p.UpperThreshold = 128;
    p.MaxNumberBlobsInspected = 1000;
    p.MaxTotalArea = 100000;
    p.MinArea = 16;
    p.MaxArea = 2048;
    p.reserved1 = 255;
    mv::BlobResultsOwner out;
    mv::segmentBlobs(shrunk.get(), 0, 0, 0, 0, &p, out);
    benchmark::DoNotOptimize(out.get());
}

// A window export that also makes a list, run on the page of one print line.
template <class List, class Run, class Delete>
void addListed(const char* op, const Shape& s, Run run, Delete free) {
    mvbench::add(op, Impl::Morvane, s, [s, run, free](benchmark::State& state) {
        MVImage* src = page(s, 1);
        MVImage* dest = nullptr;
        for (auto _ : state) {
            List* list = nullptr;
            int32_t count = 0;
            MV_DeleteImage(&dest);
            run(src, &dest, 0, 0, 0, 0, &count, &list);
            free(&list);
        }
        perMegapixel(state, s);
        MV_DeleteImage(&dest);
    });
}

const bool registered = mvbench::registerCases([] {
    for (const Shape& s : monoShapes()) {
        mvbench::add("FindCodes", Impl::Morvane, s, [s](benchmark::State& state) {
            MVImage* src = page(s, 3);
            double total = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                CodeResults* codes = nullptr;
                int32_t count = 0;
                MV_FindCodes(src, 0, 0, 0, 0, 8, 16, 32, 32, 128, 1, 25, 1, &codes, &count);
                MV_DeleteCode(&codes);
                total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            const double passes = secondsOf([&] { codePasses(src); }, 3);
            state.counters["vs_parts"] = total / static_cast<double>(state.iterations()) / passes;
            perMegapixel(state, s);
        });
        mvbench::add("FindCodeWindow", Impl::Morvane, s, [s](benchmark::State& state) {
            MVImage* src = page(s, 1);
            MVImage* dest = nullptr;
            int32_t l = 0, t = 0, r = 0, b = 0;
            double total = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                l = t = r = b = 0;
                MV_DeleteImage(&dest);
                MV_FindCodeWindow(src, &dest, &l, &t, &r, &b);
                total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            // The parts: the rectangle's histogram and the window's top-hat.
            MVImage* hat = nullptr;
            MV_CreateImage(&hat, src->width, src->height, 1);
            int32_t hist[256];
            const int32_t radius = (b - t) / 40;
            const double parts = secondsOf([&] {
                MV_HistogramROI(src, 0, 0, 0, 0, hist);
                MV_TopHatFilter(src, &hat, l, t, r, b, radius, radius);
            }, 3);
            state.counters["vs_parts"] = total / static_cast<double>(state.iterations()) / parts;
            perMegapixel(state, s);
            MV_DeleteImage(&hat);
            MV_DeleteImage(&dest);
        });
        addListed<RectList>("AutoSegment", s, MV_AutoSegment, MV_RectListDeleteResults);
        addListed<PointList>("PointChecker", s, MV_PointChecker, MV_PointListDeleteResults);
    }
});

}  // namespace
