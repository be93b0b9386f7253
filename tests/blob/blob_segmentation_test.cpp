// blob_segmentation_test.cpp: linking, run and list order, limits, layouts,
// result codes and handles of the blob segmentation.
#include "blob/blob_reference.h"
#include "blob/run_kernels.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using blobref::Region;
using RefRun = blobref::Run;
using mvtest::Image;

// Everything is listed and no limit stops.
BlobParams openParams(int lower, int upper, int linkRadius) {
    BlobParams p;
    p.LowerThreshold = lower;
    p.UpperThreshold = upper;
    // Far above the pixel count of the small test images, so neither the count nor the area limits
    // take effect.
    p.MaxNumberBlobsInspected = 1 << 30;
    p.MaxTotalArea = 1 << 30;
    p.MinArea = 1;
    p.MaxArea = 1 << 30;
    p.LinkRadius = linkRadius;
    return p;
}

// An image from text rows: '#' is 255, anything else 0.
Image shape(std::initializer_list<const char*> rows) {
    const auto height = static_cast<int32_t>(rows.size());
    // The first row sets the width, so no later row may be shorter: its characters are read by
    // index up to that width.
    const auto width = static_cast<int32_t>(std::string(*rows.begin()).size());
    return mvtest::makeImage(width, height, 1, [&](int32_t x, int32_t y, int32_t) {
        return (*(rows.begin() + y))[x] == '#' ? 255 : 0;
    });
}

// The corners are inclusive, hence width - 1 and height - 1. The results are copied into plain
// regions before the temporary that owns them goes away.
std::vector<Region> engine(const MVImage* image, const BlobParams& p) {
    return blobref::regionsOf(*mv::segmentBlobsCore(image, 0, 0, image->width - 1, image->height - 1, p));
}

// Takes the same rectangle as engine, so the two lists can be compared directly.
std::vector<Region> literal(const MVImage* image, const BlobParams& p) {
    return blobref::literalSegmentation(image, 0, 0, image->width - 1, image->height - 1, p);
}

TEST(BlobLinking, UArmsMergeWithTheirRunsBeforeTheJoiningRow) {
    Image u = shape({"#.#", "#.#", "###"});
    const std::vector<Region> blobs = engine(u.get(), openParams(128, 255, 1));
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(blobs[0].minY, 0);
    EXPECT_EQ(blobs[0].area, 7);
    // The left arm opened first and takes the run of row 2; the right arm is then merged in, its
    // two runs placed before that run and behind the left arm's own.
    const std::vector<RefRun> order = {{0, 0, 0}, {0, 0, 1}, {2, 2, 0}, {2, 2, 1}, {0, 2, 2}};
    EXPECT_EQ(blobs[0].runs, order);
}

TEST(BlobLinking, LateMergesMatchTheLiteralStepsAndTheFloodFill) {
    struct Case {
        const char* what;
        Image image;
    };
    Case cases[] = {
        {"a U whose third arm meets one arm lower down while the other goes on",
         shape({"#...#...#", "#...#...#", "#...##..#", "#....#..#", "#....##.#", "#.....###",
                "#.......#", "#########"})},
        {"a W", shape({"#.....#.....#", ".#...#.#...#.", "..#.#...#.#..", "...#.....#..."})},
        {"a comb whose teeth join one by one from the right",
         shape({"#.#.#.#.#", "#.#.#.#.#", "#.#.#.###", "#.#.#####", "#.#######", "#########"})},
        {"nested arms joined in one row", shape({"#.#.#.#", "#.#.#.#", "#.###.#", "#..#..#", "#######"})},
        {"a spiral", shape({"#######", "......#", "####..#", "#..#..#", "#.....#", "#######"})},
    };
    for (Case& c : cases) {
        // Radius 0 links nothing, as a blob closes in the row that opened it; 2 and 3 also bridge
        // gaps.
        for (int radius : {0, 1, 2, 3}) {
            const BlobParams p = openParams(128, 255, radius);
            EXPECT_EQ(engine(c.image.get(), p), literal(c.image.get(), p)) << c.what << ", radius " << radius;
        }
        // Only radius 1 matches 8-connected neighbours, so the flood fill is compared with that
        // radius alone.
        const auto found = mv::segmentBlobsCore(c.image.get(), 0, 0, c.image->width - 1,
                                                c.image->height - 1, openParams(128, 255, 1));
        // Each shape is a single component, so a missed merge shows up as a higher count.
        EXPECT_EQ(found->count, 1) << c.what;
        EXPECT_EQ(blobref::partitionOf(*found),
                  blobref::floodFill(c.image.get(), 0, 0, c.image->width - 1, c.image->height - 1, 128, 255))
            << c.what;
    }
}

TEST(BlobLinking, RandomImagesMatchTheLiteralStepsForEveryRadius) {
    // The fixed seed gives the same images on every run, so the trial number in a failure message
    // is enough to find the image again.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 60; ++trial) {
        // Widths run from 2 to 41 and heights from 2 to 31; the density below is 20 to 79 percent
        // pixels in range.
        const int32_t w = 2 + static_cast<int32_t>(rng() % 40), h = 2 + static_cast<int32_t>(rng() % 30);
        const auto density = static_cast<unsigned>(20 + rng() % 60);
        Image image = mvtest::makeImage(w, h, 1, [&](int32_t, int32_t, int32_t) {
            return rng() % 100 < density ? 200 : 10;
        });
        // With -1 a run would have to lie below the current row to link, so every run is its own
        // blob. With 7 a link spans up to six empty rows or columns.
        for (int radius : {-1, 0, 1, 2, 3, 7}) {
            const BlobParams p = openParams(128, 255, radius);
            ASSERT_EQ(engine(image.get(), p), literal(image.get(), p))
                << "trial " << trial << ", radius " << radius;
        }
        const auto found = mv::segmentBlobsCore(image.get(), 0, 0, w - 1, h - 1, openParams(128, 255, 1));
        ASSERT_EQ(blobref::partitionOf(*found), blobref::floodFill(image.get(), 0, 0, w - 1, h - 1, 128, 255))
            << "trial " << trial;
    }
}

TEST(BlobLinking, LimitsStopTheClosingWalkAsTheStepsDo) {
    std::mt19937 rng(11);
    struct Limits {
        const char* what;
        int32_t maxCount, maxTotal, minArea, maxArea;
    };
    // The limits are exceeded, not reached: a total of 40 lets the rows go on and 41 stops them.
    // The last window keeps areas 3 to 8, since 9 is excluded.
    const Limits limits[] = {
        {"count limit 0: the first kept blob stops the rows", 0, 1 << 30, 1, 1 << 30},
        {"count limit 3", 3, 1 << 30, 1, 1 << 30},
        {"total area limit", 1 << 30, 40, 1, 1 << 30},
        {"area window", 1 << 30, 1 << 30, 3, 9},
    };
    for (int trial = 0; trial < 20; ++trial) {
        // One image serves all limits and both radii of a trial, so a difference between cases
        // comes from the parameters alone.
        Image image = mvtest::makeImage(30, 20, 1, [&](int32_t, int32_t, int32_t) { return rng() % 3 == 0 ? 255 : 0; });
        for (const Limits& l : limits)
            for (int radius : {1, 2}) {
                BlobParams p = openParams(128, 255, radius);
                p.MaxNumberBlobsInspected = l.maxCount;
                p.MaxTotalArea = l.maxTotal;
                p.MinArea = l.minArea;
                p.MaxArea = l.maxArea;
                ASSERT_EQ(engine(image.get(), p), literal(image.get(), p)) << l.what << ", radius " << radius;
            }
    }
}

TEST(BlobLinking, RowZeroNeverLinksButLaterRowsBridgeGaps) {
    Image image = shape({"#.#", "...", "#.#", "..."});
    // The first run of row 2, at x 0, already reaches both blobs: the right one starts at x 2,
    // which is within 0 + 2, and row 0 is within 2 - 2. It is taken by the left blob and the right
    // one is merged in.
    BlobParams p = openParams(128, 255, 2);
    // Row 0: two blobs, which a radius of 2 keeps open over the empty row;
    // row 2 bridges them.
    EXPECT_EQ(engine(image.get(), p).size(), 1u);
    // Without row 2 nothing joins the pair, although their gap of one pixel lies within the
    // radius: both runs are in row 0.
    auto onlyRowZero = mv::segmentBlobsCore(image.get(), 0, 0, 2, 1, p);
    EXPECT_EQ(onlyRowZero->count, 2);
    // The same two pixels in row 2 do link, because the exception goes by the image row and not by
    // the top of the rectangle.
    auto rowTwo = mv::segmentBlobsCore(image.get(), 0, 2, 2, 3, p);
    EXPECT_EQ(rowTwo->count, 1);
}

TEST(BlobSegmentation, ResultsAreInClosingOrder) {
    // The right-hand blob opens later but ends first.
    Image image = shape({"#.#", "#..", "#.."});
    // The right blob ends in row 0 and closes after row 1, while the left one is still open when
    // the rows run out and so is listed last.
    const std::vector<Region> blobs = engine(image.get(), openParams(128, 255, 1));
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].minX, 2);
    EXPECT_EQ(blobs[1].minX, 0);
}

TEST(BlobSegmentation, AreaWindowAndThresholdsAreInclusiveWhereTheySay) {
    // Light: column 0 (area 2) and columns 3..4 (area 4); dark: columns 0..2 (area 6).
    Image image = mvtest::monoImage({{128, 60, 60, 200, 200}, {128, 60, 60, 200, 200}});
    struct Case {
        const char* what;
        int32_t lower, upper, minArea, maxArea, expected;
    };
    // With 128 as lower threshold the areas are 2 and 4, so a MaxArea of 4 leaves one blob and 5
    // leaves both. With 128 as upper threshold columns 0 to 2 form one blob of 6, which the window
    // 6 to 7 just admits.
    const Case cases[] = {
        {"MaxArea is exclusive", 128, 255, 2, 4, 1},
        {"MinArea is inclusive", 128, 255, 2, 5, 2},
        {"below MinArea is dropped", 128, 255, 3, 5, 1},
        {"128 is dark as well as light", 0, 128, 6, 7, 1},
    };
    // Starts null, is passed again for every case and is deleted once after the loop.
    BlobParams* params = nullptr;
    for (const Case& c : cases) {
        ASSERT_EQ(MV_SetBlobParams(&params, c.lower, c.upper, 100, 100, c.minArea, c.maxArea), MV_OK);
        BlobResults* results = nullptr;
        int32_t count = -1;
        // Four zeros as the rectangle stand for the whole image.
        ASSERT_EQ(MV_BlobUseEx(params, image.get(), &results, 0, 0, 0, 0, &count), MV_OK);
        EXPECT_EQ(count, c.expected) << c.what;
        MV_DeleteBlobResults(&results);
    }
    MV_DeleteBlobParams(&params);
    BlobResults* results = nullptr;
    int32_t count = -1;
    ASSERT_EQ(MV_BlobUseLightBlobs(image.get(), &results, 0, 0, 0, 0, &count), MV_OK);
    EXPECT_EQ(count, 0) << "the default MinArea of 10";
    MV_DeleteBlobResults(&results);
}

TEST(BlobSegmentation, DiagonalNeighboursJoinOnlyWithRadiusOne) {
    Image image = shape({"#.", ".#"});
    // The run at x 1 in row 1 reaches the one at x 0 in row 0, as 0 is within 1 - 1 both across
    // and down.
    EXPECT_EQ(engine(image.get(), openParams(128, 255, 1)).size(), 1u);
    // With radius 0 the first blob closes at the end of row 0, before the second pixel is seen.
    EXPECT_EQ(engine(image.get(), openParams(128, 255, 0)).size(), 2u);
}

TEST(BlobSegmentation, ExtremeRadiiAndThresholdsNeitherOverflowNorFail) {
    Image image = mvtest::randomImage(23, 17, 1, 5);
    // At INT32_MIN no run links; at 1000 and INT32_MAX no blob closes before the last row, and
    // bounds plus radius no longer fit 32 bits for the largest value.
    for (int radius : {INT32_MIN, -5, 1000, INT32_MAX})
        for (auto [lo, hi] : {std::pair{INT32_MIN, INT32_MAX}, std::pair{100, 50}, std::pair{-7, 300}}) {
            const BlobParams p = openParams(lo, hi, radius);
            EXPECT_EQ(engine(image.get(), p), literal(image.get(), p)) << radius << " " << lo << " " << hi;
        }
}

TEST(BlobSegmentation, EveryLayoutReadsPlaneZeroAlike) {
    Image mono = mvtest::randomImage(41, 19, 1, 3);
    const std::vector<Region> expected = blobref::regionsOf(*mv::segmentBlobsCore(mono.get(), 0, 0, 40, 18, openParams(100, 200, 1)));
    // Keeps the comparisons below from passing on two empty lists.
    ASSERT_FALSE(expected.empty());

    // Colour: plane 0 carries the pattern, the other planes are all in range.
    Image colour = mvtest::makeImage(41, 19, 3, [&](int32_t x, int32_t y, int32_t p) {
        // The value 150 lies within 100 to 200, so reading a wrong plane would put pixels in range
        // that plane 0 leaves out.
        return p == 0 ? mono->data[y * mono->yInc + x] : 150;
    });
    // Wrapped with two bytes a pixel and lines running upwards.
    mvtest::Wrapped wrapped = mvtest::wrapLayout(41, 19, 1, 2, -90, 1);
    mvtest::copyPixels(mono.get(), wrapped.image.get());
    // A sub-image at an odd offset of a larger image.
    Image big = mvtest::makeImage(50, 30, 1, [&](int32_t x, int32_t y, int32_t) {
        // The pattern fills x 5 to 45 and y 3 to 21; the 0 around it is out of range, so a read
        // outside the sub-image would lose pixels.
        return x >= 5 && y >= 3 && x < 46 && y < 22 ? mono->data[(y - 3) * mono->yInc + x - 5] : 0;
    });
    Image sub;
    // The corners are inclusive and give 41 x 19 pixels. Runs of the sub-image count from its own
    // origin, which is why they can equal the expected ones.
    ASSERT_EQ(MV_CreateMapImage(big.get(), sub.out(), 5, 3, 45, 21), MV_OK);
    for (const MVImage* image : {colour.get(), wrapped.image.get(), sub.get()})
        EXPECT_EQ(blobref::regionsOf(*mv::segmentBlobsCore(image, 0, 0, 40, 18, openParams(100, 200, 1))), expected);
}

TEST(BlobSegmentation, RectanglesGiveImageCoordinates) {
    Image image = mvtest::randomImage(30, 20, 1, 9);
    const BlobParams p = openParams(0, 90, 1);
    struct Case {
        const char* what;
        int32_t left, top, right, bottom;
    };
    // The exports refuse a rectangle of one column or one row, so those two cases can only be
    // reached through the core entry.
    const Case cases[] = {
        {"inner rectangle", 3, 4, 17, 15}, {"right and bottom edges", 12, 9, 29, 19},
        {"two columns", 28, 0, 29, 19},    {"one column (core entry only)", 7, 2, 7, 19},
        {"one row (core entry only)", 0, 5, 29, 5},
    };
    for (const Case& c : cases) {
        // The reference reports coordinates of the full image, so runs counted from the
        // rectangle's corner would differ wherever left or top is not 0.
        EXPECT_EQ(blobref::regionsOf(*mv::segmentBlobsCore(image.get(), c.left, c.top, c.right, c.bottom, p)),
                  blobref::literalSegmentation(image.get(), c.left, c.top, c.right, c.bottom, p))
            << c.what;
    }
}

TEST(BlobSegmentation, RunKernelsCutTheSameRuns) {
    std::mt19937 rng(2);
    // The lengths lie on and around multiples of 32, where a kernel working in blocks passes from
    // whole blocks to the remainder.
    for (int32_t n : {1, 3, 31, 32, 33, 64, 95, 641}) {
        std::vector<uint8_t> row(static_cast<size_t>(n));
        for (int pattern = 0; pattern < 20; ++pattern) {
            const auto runLength = static_cast<unsigned>(1 + rng() % 40);
            uint8_t value = 0;
            for (int32_t x = 0; x < n; ++x) {
                // The value is redrawn with a chance of 1 in runLength per pixel, so patterns
                // range from noise to long even stretches.
                if (rng() % runLength == 0) value = static_cast<uint8_t>(rng());
                row[static_cast<size_t>(x)] = value;
            }
            auto lo = static_cast<uint8_t>(rng() % 256), hi = static_cast<uint8_t>(rng() % 256);
            // The kernels are compared for ordered bounds only.
            if (lo > hi) std::swap(lo, hi);
            // Runs need a gap between them, so n pixels hold at most (n + 1) / 2 runs with two
            // entries each. For n = 3 that is two runs and four entries, exactly n + 1.
            std::vector<int32_t> a(static_cast<size_t>(n) + 1), b(static_cast<size_t>(n) + 1);
            const int32_t na = mv::cutRunsPortable(row.data(), n, lo, hi, a.data());
            const int32_t nb = mv::cutRunsKernel()(row.data(), n, lo, hi, b.data());
            ASSERT_EQ(na, nb) << n;
            // Cut to the entries that were reported, so what lies behind them does not enter the
            // comparison.
            a.resize(static_cast<size_t>(2 * na));
            b.resize(static_cast<size_t>(2 * nb));
            ASSERT_EQ(a, b) << n;
        }
    }
}

TEST(BlobSegmentation, PlaneGatherKernelsCopyTheSameBytes) {
    std::mt19937 rng(8);
    for (int32_t n : {1, 2, 16, 17, 18, 33, 34, 100, 641}) {
        // Exactly the bytes up to src[3(n - 1)], so a read past them shows
        // under the address sanitizer.
        std::vector<uint8_t> src(static_cast<size_t>(3 * (n - 1) + 1));
        for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
        mv::gatherThirdsPortable(src.data(), n, a.data());
        mv::gatherThirdsKernel()(src.data(), n, b.data());
        ASSERT_EQ(a, b) << n;
        // Agreement alone would miss an error common to both kernels, so the result is also
        // checked against the source bytes.
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(a[static_cast<size_t>(i)], src[static_cast<size_t>(3 * i)]);
    }
}

TEST(BlobSegmentation, ResultCodesOfTheSegmentationExports) {
    Image image = mvtest::randomImage(20, 10, 1, 4);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    // A plain struct on the stack that the library never made, so it must be refused as a handle
    // although its address is valid.
    MVImage fake{};
    struct Case {
        const char* what;
        MVImage* image;
        int32_t left, top, right, bottom;
        bool noResults, noCount;
        int32_t expected;
    };
    // Corners are inclusive, so on this 20 x 10 image right may be 19 at most and bottom 9. A left
    // equal to right is refused, yet four zeros are accepted as the whole image.
    const Case cases[] = {
        {"whole image", image.get(), 0, 0, 0, 0, false, false, MV_OK},
        {"none image", nullptr, 0, 0, 0, 0, false, false, MV_ERR_INTERNAL},
        {"unregistered image", &fake, 0, 0, 0, 0, false, false, MV_ERR_INTERNAL},
        {"image without pixels", empty.get(), 0, 0, 0, 0, false, false, MV_ERR_PARAMETERS},
        {"negative left", image.get(), -1, 0, 5, 5, false, false, MV_ERR_PARAMETERS},
        {"left at width", image.get(), 20, 0, 25, 5, false, false, MV_ERR_PARAMETERS},
        {"one column", image.get(), 3, 0, 3, 5, false, false, MV_ERR_PARAMETERS},
        {"negative top", image.get(), 0, -1, 5, 5, false, false, MV_ERR_PARAMETERS},
        {"top at height", image.get(), 0, 10, 5, 12, false, false, MV_ERR_PARAMETERS},
        {"one row", image.get(), 0, 4, 5, 4, false, false, MV_ERR_PARAMETERS},
        {"right at width", image.get(), 0, 0, 20, 5, false, false, MV_ERR_PARAMETERS},
        {"bottom at height", image.get(), 0, 0, 5, 10, false, false, MV_ERR_PARAMETERS},
        {"no results variable", image.get(), 0, 0, 0, 0, true, false, MV_ERR_PARAMETERS},
        {"no count variable", image.get(), 0, 0, 0, 0, false, true, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        BlobResults* results = nullptr;
        // A value no call would deliver, so the check below can tell that a failed call left the
        // count alone.
        int32_t count = -5;
        const int32_t rc = MV_BlobUse(c.image, c.noResults ? nullptr : &results, 100, 200, c.left,
                                      c.top, c.right, c.bottom, c.noCount ? nullptr : &count);
        EXPECT_EQ(rc, c.expected) << c.what;
        if (rc != MV_OK) {
            // This also covers the case without a count variable: the call may not hand out
            // results and then fail.
            EXPECT_EQ(results, nullptr) << c.what;
            EXPECT_EQ(count, -5) << c.what;
        }
        // Runs for failed cases too, where the handle is still null and deleting it is no error.
        MV_DeleteBlobResults(&results);
    }
}

TEST(BlobSegmentation, WrappedLinesThatOverlapMayNotDescribeTooManyPixels) {
    std::vector<uint8_t> memory(70000, 0);
    Image huge;
    // 65536 x 65536 pixels over one line of memory.
    ASSERT_EQ(MV_WrapImage(huge.out(), memory.data(), 70000, 65536, 65536, 1, 1, 0, 1), MV_ERR_DIMENSIONS);
    ASSERT_EQ(MV_WrapImage(huge.out(), memory.data(), 70000, 65536, 65536, 1, 1, 1, 1), MV_OK);
    BlobResults* results = nullptr;
    int32_t count = 0;
    // The whole image would be 2^32 pixels, more than a 32-bit number holds.
    EXPECT_EQ(MV_BlobUse(huge.get(), &results, 0, 0, 0, 0, 0, 0, &count), MV_ERR_PARAMETERS);
    // The same image is accepted for a small rectangle, so the limit is on the pixels asked for
    // and not on the image's size. Corners 0 to 4 give 5 x 5 pixels, all 0 and so one blob.
    EXPECT_EQ(MV_BlobUse(huge.get(), &results, 0, 0, 0, 0, 4, 4, &count), MV_OK);
    EXPECT_EQ(count, 1) << "25 pixels of value 0";
    MV_DeleteBlobResults(&results);
}

TEST(BlobSegmentation, SegmentationsOnSeveralThreadsGiveWhatOneThreadGives) {
    // Working images and the core entry only, as worker jobs use them.
    std::vector<mv::WorkingImage> images(4);
    for (size_t i = 0; i < images.size(); ++i) {
        // One and three planes alternate, so both layouts are segmented at the same time.
        ASSERT_EQ(images[i].allocate(97, 61, i % 2 == 0 ? 1 : 3), MV_OK);
        std::mt19937 rng(static_cast<uint32_t>(40 + i));
        uint8_t* bytes = mv::bufferStart(images[i].get());
        // Fills the whole buffer, all planes included, without regard to the layout.
        for (int32_t b = 0; b < images[i]->bufferSize; ++b) bytes[b] = rng() % 3 == 0 ? 255 : 0;
    }
    // Each job reads only its own image and has its own parameters; the radius is 1, 2, 3 and
    // again 1.
    auto run = [&](size_t i) {
        auto results = mv::segmentBlobsCore(images[i].get(), 0, 0, 96, 60, openParams(128, 255, 1 + int(i % 3)));
        // The measurements run in the same job, so the comparison below covers them as well as the
        // segmentation.
        for (Blob& b : results->blobs) {
            mv::blobRoundness(b);
            mv::blobMaxDiameter(b);
        }
        return results;
    };
    // The list for the threads has its full size from the start, because each thread assigns its
    // own element and the vector must not grow meanwhile.
    std::vector<mv::BlobResultsOwner> alone, together(images.size());
    for (size_t i = 0; i < images.size(); ++i) alone.push_back(run(i));
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes it while the threads run.
    for (size_t i = 0; i < images.size(); ++i) threads.emplace_back([&, i] { together[i] = run(i); });
    // All threads must be joined before their results are read.
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(blobref::regionsOf(*together[i]), blobref::regionsOf(*alone[i])) << i;
        for (size_t k = 0; k < alone[i]->blobs.size(); ++k) {
            // Compared without tolerance: the same image must give exactly the same measurements.
            EXPECT_EQ(together[i]->blobs[k].perimeterX, alone[i]->blobs[k].perimeterX);
            EXPECT_EQ(together[i]->blobs[k].maxDiameter, alone[i]->blobs[k].maxDiameter);
            EXPECT_EQ(together[i]->blobs[k].holeArea, alone[i]->blobs[k].holeArea);
        }
    }
}

TEST(BlobHandles, ParameterSetsResultsAndBlobsAreCheckedAgainstWhatTheLibraryMade) {
    // Two blobs of three pixels each. The one in row 0 closes first and is therefore first in the
    // list.
    Image image = shape({"###.", "....", ".###"});
    BlobParams* params = nullptr;
    EXPECT_EQ(MV_SetBlobParams(nullptr, 1, 2, 3, 4, 5, 6), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_SetBlobParamsEx(&params, 128, 255, 100, 1000, 1, 100, 1, 0, 0, 0), MV_OK);
    BlobResults* results = nullptr;
    int32_t count = 0;
    ASSERT_EQ(MV_BlobUseEx(params, image.get(), &results, 0, 0, 0, 0, &count), MV_OK);
    ASSERT_EQ(count, 2);
    // The call fails with valid results still in the variable, and the lines below go on using
    // them.
    EXPECT_EQ(MV_BlobUseEx(nullptr, image.get(), &results, 0, 0, 0, 0, &count), MV_ERR_PARAMETERS);

    Blob* first = nullptr;
    Blob* blob = nullptr;
    // List positions start at 1, and 0 gives the first blob as well.
    ASSERT_EQ(MV_BlobGet(results, 0, &first), MV_OK);
    ASSERT_EQ(MV_BlobGet(results, 1, &blob), MV_OK);
    EXPECT_EQ(blob, first);
    ASSERT_EQ(MV_BlobGet(results, 2, &blob), MV_OK);
    EXPECT_EQ(MV_BlobMinY(blob), 2);
    Blob* next = first;
    ASSERT_EQ(MV_BlobNext(first, &next), MV_OK);
    EXPECT_EQ(next, blob);
    // Reaching the end of the list is reported as success with a null blob, not as an error.
    ASSERT_EQ(MV_BlobNext(blob, &next), MV_OK);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(MV_BlobGet(results, 3, &blob), MV_ERR_PARAMETERS) << "an index past the list";
    EXPECT_EQ(MV_BlobMinY(blob), 2) << "the variable is unchanged";
    ASSERT_EQ(MV_BlobLargest(results, &blob), MV_OK);
    EXPECT_EQ(blob, first) << "the first of equal areas";

    // Deleting clears the variable, so a copy is needed to try the old handle afterwards.
    BlobResults* stale = results;
    ASSERT_EQ(MV_DeleteBlobResults(&results), MV_OK);
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(MV_DeleteBlobResults(&results), MV_OK) << "an empty handle is no error";
    // A handle whose object is gone gives MV_ERR_INTERNAL, while a null handle in the calls
    // further down gives MV_ERR_PARAMETERS.
    EXPECT_EQ(MV_BlobGet(stale, 1, &blob), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_BlobLargest(stale, &blob), MV_ERR_INTERNAL);
    // Blobs belong to their results: deleting the results makes each blob handle taken from them
    // stale too.
    EXPECT_EQ(MV_BlobNext(first, &next), MV_ERR_INTERNAL);
    // Getters that return the value itself have no result code, so they answer -99 for a stale
    // blob and -1 for a null one.
    EXPECT_EQ(MV_BlobArea(first), -99);
    EXPECT_EQ(MV_BlobCentreX(first), -99.0);
    EXPECT_EQ(MV_DeleteBlobResults(&stale), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_BlobGet(nullptr, 1, &blob), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_BlobNext(nullptr, &next), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_BlobLargest(nullptr, &blob), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_BlobArea(nullptr), -1);
    EXPECT_EQ(MV_BlobCentreY(nullptr), -1.0);

    BlobParams* staleParams = params;
    ASSERT_EQ(MV_DeleteBlobParams(&params), MV_OK);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(MV_BlobUseEx(staleParams, image.get(), &results, 0, 0, 0, 0, &count), MV_ERR_INTERNAL);
    // A stale handle is refused; it is not treated like an empty variable that is to receive a new
    // set.
    EXPECT_EQ(MV_SetBlobParams(&staleParams, 1, 2, 3, 4, 5, 6), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_DeleteBlobParams(&staleParams), MV_ERR_INTERNAL);
    // A null address is an error, whereas the address of an empty variable on the next line is
    // accepted.
    EXPECT_EQ(MV_DeleteBlobParams(nullptr), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_DeleteBlobParams(&params), MV_OK);
}

TEST(BlobHandles, EmptyListsDeliverNoBlob) {
    Image image = mvtest::monoImage({{0, 0, 0}, {0, 0, 0}});
    BlobResults* results = nullptr;
    int32_t count = -1;
    ASSERT_EQ(MV_BlobUse(image.get(), &results, 1, 255, 0, 0, 0, 0, &count), MV_OK);
    EXPECT_EQ(count, 0);
    // Any address other than null will do: it is never followed, and only shows that the call
    // really wrote null.
    Blob* blob = reinterpret_cast<Blob*>(&count);
    // Position 1 of an empty list succeeds with no blob, unlike a position past the end of a
    // filled list.
    EXPECT_EQ(MV_BlobGet(results, 1, &blob), MV_OK);
    EXPECT_EQ(blob, nullptr);
    blob = reinterpret_cast<Blob*>(&count);
    EXPECT_EQ(MV_BlobLargest(results, &blob), MV_OK);
    EXPECT_EQ(blob, nullptr);
    MV_DeleteBlobResults(&results);
}

}  // namespace
