// measure_bench.cpp: histograms, statistics, ring contrast, projections and
// the gradient threshold beside their OpenCV counterparts; the correlations,
// the band search and the edge search timed alone.
#include "bench_support.h"

#include <algorithm>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;

// Selects the shapes that get memcpy rows beside the measures; the test is for this exact width,
// not for a minimum.
bool bandwidthShape(const Shape& shape) { return shape.width == 4096; }

// The 64 x 64 rectangle in the middle of an image.
struct Rect {
    // All four edges are inclusive, as the library's region arguments are, so the width is right -
    // left + 1.
    int32_t left, top, right, bottom;
};
// For 1024 x 768 this gives left 480, top 352, right 543 and bottom 415: 64 pixels each way, since
// both ends count. Both sides of the image must be at least 64, or the corner turns negative.
Rect middleSquare(const Shape& shape) {
    const int32_t left = shape.width / 2 - 32, top = shape.height / 2 - 32;
    return {left, top, left + 63, top + 63};
}
// Used both as the library's thickness argument and for the hole in regionMask, so the two sides
// stay comparable when it changes.
constexpr int32_t kRingThickness = 40;

// Registers a measure that needs nothing but the source image. The image is fetched before the
// loop and so is not timed. run is captured by value in a lambda that is not mutable, so it must
// be callable as const.
template <class Run>
void morvaneCase(const std::string& op, const Shape& shape, Run run) {
    mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
        MVImage* src = mvbench::sourceImage(shape);
        for (auto _ : state) benchmark::DoNotOptimize(run(src));
    });
}

#ifdef MORVANE_HAVE_OPENCV
// Registers one body under both OpenCV settings; the Impl passed to add is the only difference
// between the two rows.
template <class Fn>
void addOpenCV(const std::string& op, const Shape& shape, Fn body) {
    for (Impl impl : {Impl::OpenCV1, Impl::OpenCV}) mvbench::add(op, impl, shape, body);
}

// Plane 0 of the library's layout is the last byte of a colour pixel.
int planeZeroChannel(const Shape& shape) { return shape.planes - 1; }

// The upper end of the range is exclusive, so 0 to 256 in 256 bins gives one bin per byte value,
// with 255 in the last. The channel is picked out of the interleaved pixels without extracting it
// first. An empty mask counts every pixel; otherwise pixels where the mask is nonzero count.
cv::Mat calcHist256(const cv::Mat& image, int channel, const cv::Mat& mask = cv::Mat()) {
    const int channels[] = {channel};
    const int size[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&image, 1, channels, mask, hist, 1, size, ranges);
    return hist;
}

// The mask of the ring (thickness 0: the ellipse) that the library walks,
// painted through the library itself so that both sides count the same set.
cv::Mat regionMask(const Shape& shape, bool ring) {
    MVImage* mask = nullptr;
    MV_CreateImage(&mask, shape.width, shape.height, 1);
    // Four zero coordinates stand for the whole image. The ground has to be 0, because calcHist
    // takes any nonzero mask byte as inside.
    MV_SetImageArea(mask, 0, 0, 0, 0, 0);
    if (ring) {
        // The ring minus the hole: paint the outer ellipse, then clear a
        // smaller one; close enough in size for a cost comparison.
        MV_DrawStretchedCircle(mask, 0, 0, 0, 0, 255, 0);
        // At 1024 x 768 the cleared ellipse spans (40, 40) to (983, 727), which leaves a band 40
        // pixels wide at the ends of both axes. It must be drawn after the outer ellipse, which
        // would otherwise paint over it.
        MV_DrawStretchedCircle(mask, kRingThickness, kRingThickness, shape.width - 1 - kRingThickness,
                               shape.height - 1 - kRingThickness, 0, 0);
    } else {
        MV_DrawStretchedCircle(mask, 0, 0, 0, 0, 255, 0);
    }
    // The clone owns its pixels, so the mask remains valid after the library's image is deleted on
    // the next line.
    cv::Mat out = mvbench::asMat(mask).clone();
    MV_DeleteImage(&mask);
    return out;
}

// The 3 x 3 Sobel magnitude in 8 bits: |dx| / 4 + |dy| / 4 with 16-bit
// derivatives, the usual OpenCV way to a gradient magnitude byte.
void sobelChain(const cv::Mat& grey, cv::Mat& dx, cv::Mat& dy, cv::Mat& ax, cv::Mat& ay, cv::Mat& magnitude) {
    // A 3 x 3 Sobel derivative of bytes reaches from -1020 to 1020, so it needs a signed 16-bit
    // result. The caller owns all the work matrices, so their buffers are reused from the second
    // iteration on.
    cv::Sobel(grey, dx, CV_16S, 1, 0, 3);
    cv::Sobel(grey, dy, CV_16S, 0, 1, 3);
    // The factor brings the largest derivative, 1020, to exactly 255. With dx = -400 and dy = 200
    // the terms are 100 and 50 and the magnitude is 150; the addition below saturates at 255 where
    // both terms are large.
    cv::convertScaleAbs(dx, ax, 0.25);
    cv::convertScaleAbs(dy, ay, 0.25);
    cv::add(ax, ay, magnitude);
}

// Plane 0 as a one-channel matrix (a view for mono, extracted for colour, as
// OpenCV's gradient functions work on all channels).
cv::Mat planeZero(const Shape& shape, const cv::Mat& image, cv::Mat& scratch) {
    // Returning the matrix copies its header and shares the pixels, so mono shapes pay nothing
    // here, while colour shapes pay for an extraction on each call.
    if (shape.planes == 1) return image;
    cv::extractChannel(image, scratch, planeZeroChannel(shape));
    return scratch;
}
#endif

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        // The benchmark bodies below capture this by value, so the library and OpenCV read the
        // same square.
        const Rect square = middleSquare(shape);
        morvaneCase("HistogramROI", shape, [](MVImage* src) {
            int32_t hist[256];
            return MV_HistogramROI(src, 0, 0, 0, 0, hist);
        });
        morvaneCase("HistogramROI.64x64", shape, [=](MVImage* src) {
            int32_t hist[256];
            return MV_HistogramROI(src, square.left, square.top, square.right, square.bottom, hist);
        });
        morvaneCase("HistogramEllipse", shape, [](MVImage* src) {
            int32_t hist[256];
            return MV_HistogramEllipse(src, 0, 0, 0, 0, hist);
        });
        morvaneCase("HistogramAnnulus", shape, [](MVImage* src) {
            int32_t hist[256];
            return MV_HistogramAnnulus(src, 0, 0, 0, 0, kRingThickness, hist);
        });
        // The same library call is registered under two names, so that each of the two OpenCV ways
        // below, histogram with mean and Otsu's threshold, has a row to stand beside.
        for (const char* op : {"HistogramInfoROI", "HistogramInfoROI.otsu"})
            morvaneCase(op, shape, [](MVImage* src) {
                int32_t l, r, mean, median, energy;
                return MV_HistogramInfoROI(src, 0, 0, 0, 0, 5, 95, &l, &r, &mean, &median, &energy);
            });
        morvaneCase("AnnularContrast", shape, [](MVImage* src) {
            int32_t contrast;
            return MV_AnnularContrast(src, 0, 0, 0, 0, kRingThickness, &contrast);
        });
        morvaneCase("FindThreshold", shape, [](MVImage* src) {
            int32_t threshold;
            return MV_FindThreshold(src, 0, 0, 0, 0, &threshold);
        });
        using ProjectExport = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t);
        // The alias gives both entries one pair type, which the braced list needs. The function
        // pointer is copied into the body, and a single dst serves all iterations and is deleted
        // after the loop.
        for (auto [op, project] : {std::pair<const char*, ProjectExport>{"ProjectH", MV_ProjectH},
                                   std::pair<const char*, ProjectExport>{"ProjectV", MV_ProjectV}})
            mvbench::add(op, Impl::Morvane, shape, [=](benchmark::State& state) {
                MVImage* src = mvbench::sourceImage(shape);
                MVImage* dst = nullptr;
                for (auto _ : state) benchmark::DoNotOptimize(project(src, &dst, 0, 0, 0, 0));
                MV_DeleteImage(&dst);
            });

        // Timed alone: no OpenCV operation computes these measures.
        mvbench::add("LinearCorrelation.row", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* first = mvbench::sourceImage(shape);
            // Index 1 asks for a second source image of the same shape, so the correlation does
            // not compare an image with itself.
            MVImage* second = mvbench::sourceImage(shape, 1);
            int32_t shift;
            double ratio;
            for (auto _ : state) benchmark::DoNotOptimize(MV_LinearCorrelation(first, second, &shift, &ratio));
        });
        mvbench::add("Correlate1", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* first = mvbench::sourceImage(shape);
            MVImage* second = mvbench::sourceImage(shape, 1);
            double result;
            for (auto _ : state) benchmark::DoNotOptimize(MV_Correlate1(first, second, &result));
        });
        mvbench::add("Correlate3.1500", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            MVImage* second = nullptr;
            // The right edge is inclusive, so 1499 means 1500 columns of row 0. A width of 1024
            // gives right edge 1023, so the second operand is then narrower than the name says. It
            // is set up before the loop and not timed.
            MV_CreateMapImage(mvbench::sourceImage(shape, 1), &second, 0, 0, std::min(1499, shape.width - 1), 0);
            double result;
            for (auto _ : state) benchmark::DoNotOptimize(MV_Correlate3(src, second, &result));
            MV_DeleteImage(&second);
        });
        morvaneCase("AutoBand.64", shape, [](MVImage* src) {
            int32_t index;
            return MV_AutoBand(src, 64, &index);
        });
        // A flat row with its only edge at the far end: the scan crosses the row.
        mvbench::add("FindEdge.row", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* row = nullptr;
            MV_CreateImage(&row, shape.width, 1, shape.planes);
            MV_SetImageArea(row, 0, 0, 0, 0, 0);
            // The bright part covers the last three columns, for example 1021 to 1023 at width
            // 1024, so the one step lies between 1020 and 1021. The fill with 0 above must come
            // first, as it covers the whole row.
            MV_SetImageArea(row, shape.width - 3, 0, shape.width - 1, 0, 0xFFFFFF);
            int32_t position, contrast;
            for (auto _ : state)
                benchmark::DoNotOptimize(MV_FindEdge(row, 0, 0, shape.width - 1, 20, 3, &position, &contrast));
            MV_DeleteImage(&row);
        });

        // The memcpy rows carry the same names as the measures, so that they line up in the
        // results.
        if (bandwidthShape(shape))
            for (const char* op : {"HistogramROI", "HistogramEllipse", "HistogramAnnulus", "HistogramInfoROI",
                                   "AnnularContrast", "FindThreshold", "ProjectH", "ProjectV"})
                mvbench::addMemcpy(op, shape);

#ifdef MORVANE_HAVE_OPENCV
        const int channel = planeZeroChannel(shape);
        addOpenCV("HistogramROI", shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            for (auto _ : state) benchmark::DoNotOptimize(calcHist256(src, channel).data);
        });
        addOpenCV("HistogramROI.64x64", shape, [=](benchmark::State& state) {
            // cv::Rect takes a width and height where the library takes inclusive corners, hence
            // 64 and not 63. The result is a header into the full image, so rows keep the full
            // image's stride.
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape))(cv::Rect(square.left, square.top, 64, 64));
            for (auto _ : state) benchmark::DoNotOptimize(calcHist256(src, channel).data);
        });
        for (auto [op, ring] : {std::pair<const char*, bool>{"HistogramEllipse", false},
                                 std::pair<const char*, bool>{"HistogramAnnulus", true}})
            addOpenCV(op, shape, [=](benchmark::State& state) {
                cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                // Painted before the loop, so just the masked histogram is timed.
                const cv::Mat mask = regionMask(shape, ring);
                for (auto _ : state) benchmark::DoNotOptimize(calcHist256(src, channel, mask).data);
            });
        addOpenCV("HistogramInfoROI", shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            cv::Mat scratch;
            for (auto _ : state) {
                // OpenCV needs two passes over the image, one for the histogram and one for the
                // mean. For colour shapes the extraction inside planeZero is timed as well.
                cv::Mat hist = calcHist256(src, channel);
                cv::Scalar mean, stddev;
                cv::meanStdDev(planeZero(shape, src, scratch), mean, stddev);
                benchmark::DoNotOptimize(hist.data);
                benchmark::DoNotOptimize(mean[0]);
            }
        });
        // With THRESH_OTSU the threshold argument 0 is ignored and the computed one is returned.
        // Otsu's method takes a one-channel image, so colour goes through planeZero, and its
        // extraction is part of the time.
        addOpenCV("HistogramInfoROI.otsu", shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            cv::Mat scratch, binary;
            for (auto _ : state)
                benchmark::DoNotOptimize(
                    cv::threshold(planeZero(shape, src, scratch), binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU));
        });
        addOpenCV("AnnularContrast", shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            const cv::Mat mask = regionMask(shape, true);
            cv::Mat scratch, dx, dy, ax, ay, magnitude;
            for (auto _ : state) {
                sobelChain(planeZero(shape, src, scratch), dx, dy, ax, ay, magnitude);
                // The magnitude has one channel, so the index here is 0 and not the source's plane
                // 0 channel.
                benchmark::DoNotOptimize(calcHist256(magnitude, 0, mask).data);
            }
        });
        addOpenCV("FindThreshold", shape, [=](benchmark::State& state) {
            cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
            cv::Mat scratch, dx, dy, ax, ay, magnitude;
            for (auto _ : state) {
                sobelChain(planeZero(shape, src, scratch), dx, dy, ax, ay, magnitude);
                double best;
                cv::Point where;
                // The strongest gradient is searched over the whole magnitude image. Asking for a
                // position requires a one-channel matrix, which sobelChain delivers here; the null
                // pointers leave out the minimum.
                cv::minMaxLoc(magnitude, nullptr, &best, nullptr, &where);
                benchmark::DoNotOptimize(best);
            }
        });
        // Dimension 0 collapses the rows into one row of column sums, and dimension 1 collapses
        // the columns into one column of row sums: 1024 x 768 gives 1024 or 768 sums per channel.
        // Colour images are summed in all channels. A row of 4096 bytes sums to at most 1044480,
        // far within 32 bits.
        for (auto [op, dim] : {std::pair<const char*, int>{"ProjectH", 0}, std::pair<const char*, int>{"ProjectV", 1}})
            addOpenCV(op, shape, [=](benchmark::State& state) {
                cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                cv::Mat sums;
                for (auto _ : state) {
                    cv::reduce(src, sums, dim, cv::REDUCE_SUM, CV_32S);
                    benchmark::DoNotOptimize(sums.data);
                }
            });
#endif
    }
});

}  // namespace
