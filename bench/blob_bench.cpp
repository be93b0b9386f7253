// blob_bench.cpp: blob segmentation against OpenCV's connected components with
// statistics, and the rows without a peer: plane 0 of a colour image, a comb
// that merges one tooth a row, all features of a list, the comparison.
#include "bench_support.h"
#include "blob/blob_engine.h"
#include "blob/run_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;

// Gives a reference to the byte of plane 0, used for reading and writing. The widening to
// ptrdiff_t comes before the product so that the offset is computed in pointer width. x and y must
// lie inside the image.
uint8_t& at(MVImage* image, int32_t x, int32_t y) {
    return image->data[static_cast<ptrdiff_t>(y) * image->yInc + static_cast<ptrdiff_t>(x) * image->xInc];
}

// Plane 0 of a picture file, scaled bilinearly to width x height.
MVImage* scaledPicture(const char* file, int32_t width, int32_t height) {
    MVImage* picture = nullptr;
    if (MV_LoadImage((std::string(MORVANE_DATA_DIR) + "/images/" + file).c_str(), &picture) != MV_OK) {
        std::fprintf(stderr, "cannot load %s\n", file);
        std::exit(1);
    }
    MVImage* out = nullptr;
    MV_CreateImage(&out, width, height, 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * picture->width / width - 0.5, sy = (y + 0.5) * picture->height / height - 0.5;
            // Capped so that the neighbours x0 + 1 and y0 + 1 exist; the clamped fractions below
            // then hold the border value instead of extrapolating.
            const int32_t x0 = std::clamp(static_cast<int32_t>(std::floor(sx)), 0, picture->width - 2);
            const int32_t y0 = std::clamp(static_cast<int32_t>(std::floor(sy)), 0, picture->height - 2);
            const double fx = std::clamp(sx - x0, 0.0, 1.0), fy = std::clamp(sy - y0, 0.0, 1.0);
            const double top = at(picture, x0, y0) * (1 - fx) + at(picture, x0 + 1, y0) * fx;
            const double bottom = at(picture, x0, y0 + 1) * (1 - fx) + at(picture, x0 + 1, y0 + 1) * fx;
            at(out, x, y) = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
        }
    MV_DeleteImage(&picture);
    return out;
}

// 255 where lo <= value <= hi, else 0, in place.
void binarise(MVImage* image, int lo, int hi) {
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) at(image, x, y) = at(image, x, y) >= lo && at(image, x, y) <= hi ? 255 : 0;
}

// Otsu's threshold: the level that maximises the between-class variance.
int otsuLevel(MVImage* image) {
    std::vector<double> hist(256, 0);
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) hist[at(image, x, y)] += 1;
    const double total = static_cast<double>(image->width) * image->height;
    double sumAll = 0;
    for (int i = 0; i < 256; ++i) sumAll += i * hist[i];
    double weight = 0, sum = 0, best = -1;
    int level = 0;
    for (int t = 0; t < 256; ++t) {
        weight += hist[t];
        sum += t * hist[t];
        // One class is empty here and its mean would divide by zero. An image of a single value
        // skips every t and returns level 0.
        if (weight == 0 || weight == total) continue;
        const double m0 = sum / weight, m1 = (sumAll - sum) / (total - weight);
        // Left without the division by total squared, which is the same for each t and does not
        // move the maximum.
        const double between = weight * (total - weight) * (m0 - m1) * (m0 - m1);
        // Strictly greater keeps the lowest of equal levels: with 10 pixels of 50 and 10 of 200,
        // the levels from 50 to 199 tie and 50 is returned.
        if (between > best) {
            best = between;
            level = t;
        }
    }
    return level;
}

// The benchmark inputs, made once: binary images of 0 and 255.
struct Inputs {
    MVImage* coins = nullptr;       // 1024 x 768, Otsu-binarised
    MVImage* coinsColour = nullptr; // the same in plane 0 of a colour image
    MVImage* noisy = nullptr;       // 4096 x 3072 photograph with noise, binarised at 100..255
    MVImage* comb = nullptr;        // 1000 teeth that a bar joins one a row from the right
};

const Inputs& inputs() {
    // Runs on the first call, from the registrar, so the pictures load whichever benchmarks are
    // selected. The images are shared by the cases and kept to the end, so no case may change or
    // delete them.
    static const Inputs made = [] {
        Inputs in;
        in.coins = scaledPicture("coins.bmp", 1024, 768);
        // The level itself belongs to the dark class, so the bright one starts one above it.
        binarise(in.coins, otsuLevel(in.coins) + 1, 255);
        MV_MonoToColour(in.coins, &in.coinsColour);
        // Overwrites plane 1 with a ramp that wraps at 256, so it no longer matches plane 0 and a
        // segmentation that read it would find other blobs.
        for (int32_t y = 0; y < 768; ++y)
            for (int32_t x = 0; x < 1024; ++x)
                in.coinsColour->data[y * in.coinsColour->yInc + x * 3 + in.coinsColour->planeInc] =
                    static_cast<uint8_t>(x * 7 + y);
        in.noisy = scaledPicture("astronaut.bmp", 4096, 3072);
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0, 3);
        // The noise goes in before the threshold and so roughens the edges: 99 with +2 turns
        // white, 101 with -2 turns black.
        for (int32_t y = 0; y < 3072; ++y)
            for (int32_t x = 0; x < 4096; ++x)
                at(in.noisy, x, y) = static_cast<uint8_t>(std::clamp(at(in.noisy, x, y) + noise(rng), 0.0, 255.0));
        binarise(in.noisy, 100, 255);
        MV_CreateImage(&in.comb, 2000, 1100, 1);
        // Even columns are the teeth. Row 100 sets columns 1998 and 1999, row 101 starts at 1996
        // and joins the first two teeth, and row 1099 starts at 0, so 1000 separate teeth end as
        // one blob after 999 joins.
        for (int32_t y = 0; y < 1100; ++y)
            for (int32_t x = 0; x < 2000; ++x)
                at(in.comb, x, y) = x % 2 == 0 || (y >= 100 && x >= 1998 - 2 * (y - 100)) ? 255 : 0;
        return in;
    }();
    return made;
}

Shape shapeOf(const MVImage* image) { return {image->width, image->height, image->planes}; }

// The number of runs of values 128..255 in plane 0.
double runsOf(const MVImage* image) {
    // The plane 0 bytes of a colour image lie xInc apart, so each row is gathered here into
    // adjacent bytes before its runs are cut.
    std::vector<uint8_t> line(static_cast<size_t>(image->width));
    std::vector<int32_t> bounds(static_cast<size_t>(image->width) + 1);
    double runs = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        for (int32_t x = 0; x < image->width; ++x)
            line[static_cast<size_t>(x)] = image->data[y * image->yInc + x * image->xInc];
        runs += mv::cutRunsPortable(line.data(), image->width, 128, 255, bounds.data());
    }
    return runs;
}

// One segmentation with its deletion; with `peer`, OpenCV's connected
// components with statistics run beside it.
void segmentCase(const std::string& op, MVImage* image, bool peer) {
    const double runs = runsOf(image);
    mvbench::add(op, Impl::Morvane, shapeOf(image), [=](benchmark::State& state) {
        int32_t count = 0;
        for (auto _ : state) {
            BlobResults* results = nullptr;
            MV_BlobUse(image, &results, 128, 255, 0, 0, 0, 0, &count);
            // Deleting inside the loop makes the release part of the measured time and keeps
            // results from piling up.
            MV_DeleteBlobResults(&results);
        }
        state.counters["blobs"] = count;
        // Time per run of pixels: an iteration of 2 ms over 100000 runs shows as 20n.
        state.counters["per_run"] = benchmark::Counter(runs, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    });
#ifdef MORVANE_HAVE_OPENCV
    if (!peer) return;
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV})
        mvbench::add(op, impl, shapeOf(image), [=](benchmark::State& state) {
            const cv::Mat src = mvbench::asMat(image);
            // Declared outside the loop, so OpenCV can reuse their memory from the second
            // iteration on, while the Morvane side makes and deletes its results each time.
            cv::Mat labels, stats, centroids;
            int count = 0;
            for (auto _ : state) {
                count = cv::connectedComponentsWithStats(src, labels, stats, centroids, 8, CV_32S);
                benchmark::DoNotOptimize(stats.data);
            }
            // Label 0 is the background, which the blob count leaves out.
            state.counters["blobs"] = count - 1;
        });
#endif
}

// Every feature of every blob of a fresh segmentation.
void featuresCase(MVImage* image) {
    mvbench::add("BlobAllFeatures", Impl::Morvane, shapeOf(image), [=](benchmark::State& state) {
        for (auto _ : state) {
            BlobResults* results = nullptr;
            int32_t count = 0, i = 0, x = 0, y = 0;
            double d = 0;
            MV_BlobUse(image, &results, 128, 255, 0, 0, 0, 0, &count);
            Blob* blob = nullptr;
            // Starts from blob 1 and follows the chain until it yields null. The outputs go to
            // shared scratch variables, since only the cost of the calls matters.
            for (MV_BlobGet(results, 1, &blob); blob != nullptr; MV_BlobNext(blob, &blob)) {
                MV_BlobBasicInfo(blob, &i, &d, &d);
                MV_BlobPerimeterLength(blob, &i);
                MV_BlobHoleArea(blob, &i);
                MV_BlobMaxDiameter(blob, &i);
                MV_BlobAngle(blob, &d);
                MV_BlobRoundness(blob, &d);
                MV_BlobPeak(blob, image, MV_BlobMinX(blob), MV_BlobMinY(blob), &i, &x, &y);
            }
            MV_DeleteBlobResults(&results);
        }
    });
}

// Discs of random sizes at random places, compared with a shifted copy.
void compareCase(int32_t blobs) {
    auto draw = [blobs](int32_t dx, int32_t dy) {
        // A fixed seed gives both calls the same discs, so the two images differ in dx and dy
        // alone.
        std::mt19937 rng(17);
        struct Disc {
            int32_t x, y, r;
        };
        std::vector<Disc> discs;
        while (static_cast<int32_t>(discs.size()) < blobs) {
            // Centres from 40 to 979 and 40 to 719 with radii of 3 to 14 stay inside the 1024 x
            // 768 image even after the shift by 5 and -4.
            const Disc d{40 + static_cast<int32_t>(rng() % 940), 40 + static_cast<int32_t>(rng() % 680),
                         3 + static_cast<int32_t>(rng() % 12)};
            // Discs keep a gap of at least 6 pixels, so no two touch and each is a blob of its
            // own.
            bool clear = true;
            for (const Disc& o : discs)
                if (std::hypot(d.x - o.x, d.y - o.y) < d.r + o.r + 6) clear = false;
            if (clear) discs.push_back(d);
        }
        MVImage* image = nullptr;
        MV_CreateImage(&image, 1024, 768, 1);
        for (int32_t y = 0; y < 768; ++y)
            for (int32_t x = 0; x < 1024; ++x) {
                at(image, x, y) = 0;
                for (const Disc& d : discs)
                    if ((x - d.x - dx) * (x - d.x - dx) + (y - d.y - dy) * (y - d.y - dy) <= d.r * d.r) at(image, x, y) = 255;
            }
        return image;
    };
    mvbench::add("BlobCompareResults." + std::to_string(blobs), Impl::Morvane, {1024, 768, 1},
                 [=](benchmark::State& state) {
                     MVImage* a = draw(0, 0);
                     MVImage* b = draw(5, -4);
                     BlobResults *ra = nullptr, *rb = nullptr;
                     int32_t count = 0, score = 0, rotation = 0, sx = 0, sy = 0;
                     MV_BlobUse(a, &ra, 128, 255, 0, 0, 0, 0, &count);
                     MV_BlobUse(b, &rb, 128, 255, 0, 0, 0, 0, &count);
                     // The drawing and both segmentations are done by now, so only the comparison
                     // is timed.
                     for (auto _ : state)
                         benchmark::DoNotOptimize(MV_BlobCompareResults(ra, rb, 10, 5, 5.0, &score, &rotation, &sx, &sy));
                     state.counters["blobs"] = count;
                     state.counters["score"] = score;
                     MV_DeleteBlobResults(&ra);
                     MV_DeleteBlobResults(&rb);
                     MV_DeleteImage(&a);
                     MV_DeleteImage(&b);
                 });
}

const bool registered = mvbench::registerCases([] {
    const Inputs& in = inputs();
    segmentCase("BlobUse.coins", in.coins, true);
    // Same op as the mono case; the shape part of the name, /mono or /colour, keeps the two apart
    // in the ratio table.
    segmentCase("BlobUse.coins", in.coinsColour, false);
    segmentCase("BlobUse.noisy", in.noisy, true);
    segmentCase("BlobUse.comb", in.comb, false);
    featuresCase(in.coins);
    compareCase(20);
    compareCase(100);
});

}  // namespace
