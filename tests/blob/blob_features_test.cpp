// blob_features_test.cpp: contour, hole area, chord, roundness, centre, peak
// and painting of single blobs, with their result codes.
#include "support/images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using mvtest::Image;

// An image from text rows: '#' is 255, anything else 0, with `margin` zero
// pixels on every side.
Image shape(const std::vector<std::string>& rows, int32_t margin = 2) {
    const auto height = static_cast<int32_t>(rows.size());
    // The first row sets the width, so there must be at least one row and the others must not be
    // shorter.
    const auto width = static_cast<int32_t>(rows[0].size());
    return mvtest::makeImage(width + 2 * margin, height + 2 * margin, 1, [&](int32_t x, int32_t y, int32_t) {
        x -= margin;
        y -= margin;
        // The range checks come before the lookup and stop at the first failure, so margin pixels,
        // now negative or too large, do not index the text.
        return x >= 0 && y >= 0 && x < width && y < height && rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? 255 : 0;
    });
}

// A square ring of the given outer size and thickness.
std::vector<std::string> ring(int size, int thickness) {
    std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '#'));
    // What stays open is a square of size - 2 * thickness: 3 x 3 for ring(5, 1), and 16 x 16 = 256
    // pixels for ring(20, 2).
    for (int y = thickness; y < size - thickness; ++y)
        for (int x = thickness; x < size - thickness; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
    return rows;
}

// The segmentation of a whole image (values 128..255, every blob listed);
// the results go when it does.
class Blobs {
public:
    explicit Blobs(const MVImage* image, int32_t minArea = 1) {
        BlobParams* params = nullptr;
        MV_SetBlobParams(&params, 128, 255, 100000, 1 << 30, minArea, 1 << 30);
        MV_BlobUseEx(params, const_cast<MVImage*>(image), &results_, 0, 0, 0, 0, &count_);
        // The parameters are needed only for the segmentation call and go at once; the results
        // live on until the destructor.
        MV_DeleteBlobParams(&params);
    }
    Blobs(const Blobs&) = delete;
    Blobs& operator=(const Blobs&) = delete;
    ~Blobs() { MV_DeleteBlobResults(&results_); }
    int32_t count() const { return count_; }
    // Blobs are numbered from 1 to count(). The pointer belongs to the result list and turns stale
    // when this object is destroyed.
    Blob* at(int32_t index) const {
        Blob* blob = nullptr;
        MV_BlobGet(results_, index, &blob);
        return blob;
    }
    BlobResults* results() const { return results_; }

private:
    BlobResults* results_ = nullptr;
    int32_t count_ = 0;
};

std::vector<std::pair<int32_t, int32_t>> contour(Blob* blob) {
    int32_t length = 0;
    EXPECT_EQ(MV_BlobPerimeterLength(blob, &length), MV_OK);
    std::vector<std::pair<int32_t, int32_t>> points;
    // Contour points are numbered from 1, and the last valid index is the length itself.
    for (int32_t i = 1; i <= length; ++i) {
        int32_t x = -1, y = -1;
        EXPECT_EQ(MV_BlobPerimeterPoint(blob, i, &x, &y), MV_OK);
        points.push_back({x, y});
    }
    return points;
}

// A feature through its export, which must succeed.
template <class T>
T measured(int32_t (*op)(Blob*, T*), Blob* blob) {
    // The -1 is what a caller sees if the export fails to write its output, so such a result does
    // not pass for a measured 0.
    T value = T(-1);
    EXPECT_EQ(op(blob, &value), MV_OK);
    return value;
}
int32_t holeArea(Blob* blob) { return measured(MV_BlobHoleArea, blob); }
int32_t diameter(Blob* blob) { return measured(MV_BlobMaxDiameter, blob); }
double angle(Blob* blob) { return measured(MV_BlobAngle, blob); }
double roundness(Blob* blob) { return measured(MV_BlobRoundness, blob); }

using Points = std::vector<std::pair<int32_t, int32_t>>;

TEST(BlobContour, OutlinesOfSmallShapes) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Points points;
        int32_t diameter;
        double angle;
    };
    // Points are relative to the corner of the blob's box, which is why the margin of 2 added by
    // shape() does not show in them. The square's diameter is its diagonal cut to a whole number:
    // the root of 8 is 2.83 and gives 2.
    const Case cases[] = {
        {"a single pixel", {"#"}, {{0, 0}}, 0, 0},
        {"a 3 x 3 square, clockwise from the top middle",
         {"###", "###", "###"},
         {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}},
         2, 315},
        {"a line of 5 passes its start twice",
         {"#####"},
         {{2, 0}, {3, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}},
         3, 0},
        {"two pixels: the last point is no partner", {"##"}, {{0, 0}, {1, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        Image image = shape(c.rows);
        Blobs blobs(image.get());
        ASSERT_EQ(blobs.count(), 1) << c.what;
        EXPECT_EQ(contour(blobs.at(1)), c.points) << c.what;
        EXPECT_EQ(diameter(blobs.at(1)), c.diameter) << c.what;
        EXPECT_EQ(angle(blobs.at(1)), c.angle) << c.what;
        EXPECT_EQ(holeArea(blobs.at(1)), 0) << c.what;
    }
}

TEST(BlobContour, PerimeterPointsOutsideTheListAreOrigin) {
    Image image = shape({"###", "###"});
    Blobs blobs(image.get());
    int32_t length = 0;
    ASSERT_EQ(MV_BlobPerimeterLength(blobs.at(1), &length), MV_OK);
    // An index outside 1 to length still returns MV_OK. The point (0, 0) can also be a real
    // contour point, as in the 3 x 3 square above, so a caller has to check the index against the
    // length and cannot tell from the result.
    for (int32_t index : {0, -3, length + 1}) {
        int32_t x = 9, y = 9;
        EXPECT_EQ(MV_BlobPerimeterPoint(blobs.at(1), index, &x, &y), MV_OK);
        EXPECT_EQ(std::pair(x, y), std::pair(0, 0)) << index;
    }
}

TEST(BlobHoles, HoleAreaCountsHolesOnlyWhenTheOuterBackgroundIsListed) {
    std::vector<std::string> notched = ring(20, 2);
    // The full ring fills its box, so no background outside the ring lies within it. Cutting the
    // four corner pixels puts some there, and the same hole of 256 pixels is then counted.
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}})
        notched[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int32_t expected;
    };
    const Case cases[] = {
        {"a 5 x 5 ring: neither region reaches MinArea", ring(5, 1), 0},
        {"a 20 x 20 ring: only the hole is listed, and it is no outer background", ring(20, 2), 0},
        {"the same ring without its corners lists its outer background", notched, 256},
        {"a solid block", {"####", "####", "####"}, 0},
    };
    for (const Case& c : cases) {
        Image image = shape(c.rows);
        Blobs blobs(image.get());
        ASSERT_EQ(blobs.count(), 1) << c.what;
        EXPECT_EQ(holeArea(blobs.at(1)), c.expected) << c.what;
    }
}

TEST(BlobFeatures, RoundnessFollowsTheDiameterOnceItIsKnown) {
    std::vector<std::string> disc;
    for (int y = -6; y <= 6; ++y) {
        std::string row;
        // Row and column both run from -6 to 6, so the text is 13 x 13 and the disc includes
        // pixels at exactly distance 6.
        for (int x = -6; x <= 6; ++x) row += x * x + y * y <= 36 ? '#' : '.';
        disc.push_back(row);
    }
    Image image = shape(disc);
    Blobs blobs(image.get());
    Blob* blob = blobs.at(1);
    int32_t length = 0;
    ASSERT_EQ(MV_BlobPerimeterLength(blob, &length), MV_OK);
    const double area = MV_BlobArea(blob);
    // This is 100 times 4 pi area / perimeter squared, which is 100 for an ideal circle; the cap
    // is there because a pixel contour can come out shorter than the true outline.
    const double byPerimeter = std::min(100.0, 400 * 3.141592653589793 * area / (double(length) * length));
    EXPECT_NEAR(roundness(blob), byPerimeter, 1e-9);
    // Asking for the diameter changes what roundness returns afterwards, so the perimeter form
    // must be checked before this call. From here on the area is compared with a circle of
    // diameter d: 113 pixels and d = 12 give 45200 / 452.4, about 99.9.
    const int32_t d = diameter(blob);
    EXPECT_EQ(d, 12);
    EXPECT_NEAR(roundness(blob), std::min(100.0, 400 * area / (3.141592653589793 * d * d)), 1e-9);
}

TEST(BlobFeatures, CentreOfGravityIsRecomputedWhileZero) {
    // A margin of 0 keeps the column at x = 0; with the usual margin its centre would not be 0 and
    // the case would be lost.
    Image image = shape({"#...", "#...", "...#"}, 0);
    Blobs blobs(image.get());
    ASSERT_EQ(blobs.count(), 2);
    // The column at x = 0 has a true centre x of 0, asked for again and again.
    Blob* column = blobs.at(1);
    // Confirms that blob 1 is the column, which ends in row 1, and not the single pixel in row 2.
    ASSERT_EQ(MV_BlobMaxY(column), 1);
    EXPECT_EQ(MV_BlobCentreX(column), 0.0);
    EXPECT_EQ(MV_BlobCentreY(column), 0.5);
    EXPECT_EQ(MV_BlobCentreX(column), 0.0);
    int32_t area = 0;
    double cx = -1, cy = -1;
    ASSERT_EQ(MV_BlobBasicInfo(blobs.at(2), &area, &cx, &cy), MV_OK);
    EXPECT_EQ(area, 1);
    EXPECT_EQ(cx, 3.0);
    EXPECT_EQ(cy, 2.0);
}

TEST(BlobFeatures, FeaturesAgreeInAnyOrder) {
    std::mt19937 rng(21);
    Image image = mvtest::makeImage(60, 40, 1, [&](int32_t, int32_t, int32_t) { return rng() % 100 < 40 ? 200 : 0; });
    // Two separate segmentations of one image, so that a feature already worked out for a blob of
    // the first cannot influence its twin in the second.
    Blobs first(image.get(), 5), second(image.get(), 5);
    ASSERT_GT(first.count(), 10);
    for (int32_t i = 1; i <= first.count(); ++i) {
        Blob* a = first.at(i);
        Blob* b = second.at(i);
        // The order of these calls is the point of the test: a is asked for roundness first and
        // for its contour last, while b starts with the angle. ra is therefore taken before the
        // diameter of a is known.
        const double ra = roundness(a);
        const int32_t ha = holeArea(a), da = diameter(a);
        const double aa = angle(a), cya = MV_BlobCentreY(a), cxa = MV_BlobCentreX(a);
        const Points pa = contour(a);

        const double aa2 = angle(b);
        const Points pb = contour(b);
        const double cxb = MV_BlobCentreX(b), cyb = MV_BlobCentreY(b);
        const int32_t db = diameter(b), hb = holeArea(b);
        EXPECT_EQ(pa, pb);
        EXPECT_EQ(ha, hb);
        EXPECT_EQ(da, db);
        EXPECT_EQ(aa, aa2);
        EXPECT_EQ(cxa, cxb);
        EXPECT_EQ(cya, cyb);
        // Roundness depends on whether the diameter has been asked for, so it is compared only
        // now, when that has happened for both blobs.
        EXPECT_EQ(roundness(a), roundness(b)) << "both after the diameter";
        if (da > 0) {
            EXPECT_NE(ra, 0.0);
        }
    }
}

TEST(BlobPeak, HighestValueUnderTheFootprintFirstInRunOrder) {
    Image image = shape({"##.", ".##"}, 1);
    Blobs blobs(image.get());
    ASSERT_EQ(blobs.count(), 1);
    Blob* blob = blobs.at(1);
    // Values to read: a copy of the image with grey levels at the blob.
    Image values = mvtest::makeImage(6, 6, 1, [](int32_t x, int32_t y, int32_t) { return (x * 7 + y * 3) % 11 * 10; });
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t rc, peak, px, py;
    };
    // Footprint pixels relative to the box corner: (0,0) (1,0) (1,1) (2,1).
    const Case cases[] = {
        {"over the blob's own place", 1, 1, MV_OK, 100, 1, 1},
        {"moved right", 2, 0, MV_OK, 100, 3, 0},
        {"touching the right and bottom edges", 3, 4, MV_OK, 100, 4, 5},
        {"one column too far right", 4, 0, MV_ERR_PARAMETERS, 0, 4, 0},
        {"one row too low", 0, 5, MV_ERR_PARAMETERS, 0, 0, 5},
        {"negative x", -1, 0, MV_ERR_PARAMETERS, 0, -1, 0},
        {"negative y", 0, -2, MV_ERR_PARAMETERS, 0, 0, -2},
    };
    for (const Case& c : cases) {
        // The -7 shows that a refused call still writes its outputs: the peak becomes 0 and the
        // place becomes the requested corner. The box is 3 x 2 in a 6 x 6 image, so x may go up to
        // 3 and y up to 4.
        int32_t peak = -7, px = -7, py = -7;
        EXPECT_EQ(MV_BlobPeak(blob, values.get(), c.x, c.y, &peak, &px, &py), c.rc) << c.what;
        EXPECT_EQ(peak, c.peak) << c.what;
        EXPECT_EQ(std::pair(px, py), std::pair(c.px, c.py)) << c.what;
    }
    // Ties: the first pixel in run order keeps the place.
    Image flat = mvtest::makeImage(6, 6, 1, [](int32_t, int32_t, int32_t) { return 50; });
    int32_t peak = 0, px = 0, py = 0;
    ASSERT_EQ(MV_BlobPeak(blob, flat.get(), 2, 3, &peak, &px, &py), MV_OK);
    // With equal levels everywhere the place is the first footprint pixel, which here is the box
    // corner (2, 3) itself.
    EXPECT_EQ(std::tuple(peak, px, py), std::tuple(50, 2, 3));
}

TEST(BlobPaint, FootprintAndFilledHoles) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool fill;
        std::vector<std::string> expected;
    };
    // Whether a hole is filled depends on its size against the blob's area: the 3 x 3 ring has a
    // hole of 1 against 8 pixels, while ring(8, 1) has 36 against 28 and stays open. In the
    // diagonal case the open corner (0, 0) touches the inner pixel (1, 1), which joins the inside
    // to the outside.
    const Case cases[] = {
        {"without fill the hole stays", {"###", "#.#", "###"}, false, {"###", "#.#", "###"}},
        {"a small hole is filled", {"###", "#.#", "###"}, true, {"###", "###", "###"}},
        {"a hole at least the ring's area stays open", ring(8, 1), true, ring(8, 1)},
        {"a hole touching the outside diagonally is outside",
         {".###", "#..#", "#..#", "###."},
         true,
         {".###", "#..#", "#..#", "###."}},
        {"two holes, both filled",
         {"#######", "#.###.#", "#######"},
         true,
         {"#######", "#######", "#######"}},
    };
    for (const Case& c : cases) {
        Image image = shape(c.rows, 0);
        Blobs blobs(image.get());
        ASSERT_EQ(blobs.count(), 1) << c.what;
        // The canvas is larger by exactly the paint offset (3, 2), so a shape that fills its image
        // ends in the last column and row. The level 7 tells untouched pixels from painted ones
        // and from 0.
        Image canvas = mvtest::makeImage(image->width + 3, image->height + 2, 1, [](int32_t, int32_t, int32_t) { return 7; });
        // The fill argument is 257, so a value other than 1 has to switch filling on as well.
        ASSERT_EQ(MV_BlobPaint(blobs.at(1), canvas.get(), 3, 2, c.fill ? 256 + 1 : 0), MV_OK) << c.what;
        Image expected = mvtest::makeImage(canvas->width, canvas->height, 1, [&](int32_t x, int32_t y, int32_t) {
            x -= 3;
            y -= 2;
            const int32_t w = MV_BlobMaxX(blobs.at(1)) - MV_BlobMinX(blobs.at(1)) + 1;
            const int32_t h = MV_BlobMaxY(blobs.at(1)) - MV_BlobMinY(blobs.at(1)) + 1;
            const int32_t ox = MV_BlobMinX(blobs.at(1)), oy = MV_BlobMinY(blobs.at(1));
            if (x < 0 || y < 0 || x >= w || y >= h) return 7;
            // x and y are relative to the blob's box here, while the expected text is in image
            // coordinates, so the box corner is added back.
            return c.expected[static_cast<size_t>(y + oy)][static_cast<size_t>(x + ox)] == '#' ? 255 : 7;
        });
        EXPECT_EQ(mvtest::plane(canvas.get(), 0), mvtest::plane(expected.get(), 0)) << c.what;
    }
}

TEST(BlobPaint, RoomAndHandlesAreCheckedBeforeAnyPixelIsWritten) {
    Image image = shape({"##", "##"}, 0);
    Blobs blobs(image.get());
    Blob* blob = blobs.at(1);
    Image canvas = mvtest::makeImage(4, 4, 1, [](int32_t, int32_t, int32_t) { return 0; });
    Image empty;
    MV_CreateEmptyImage(empty.out());
    // fake is a zeroed structure that was not created through the library. It must be refused as
    // an unknown handle with MV_ERR_INTERNAL, unlike the created image without pixels, which gives
    // MV_ERR_PARAMETERS.
    MVImage fake{};
    // The address of an image structure passed as a blob must be recognised as no blob, not read
    // as one.
    Blob* fakeBlob = reinterpret_cast<Blob*>(&fake);
    struct Case {
        const char* what;
        Blob* blob;
        MVImage* image;
        int32_t x, y;
        int32_t expected;
    };
    const Case cases[] = {
        {"last place that fits", blob, canvas.get(), 2, 2, MV_OK},
        {"one past the right edge", blob, canvas.get(), 3, 0, MV_ERR_PARAMETERS},
        {"one past the bottom", blob, canvas.get(), 0, 3, MV_ERR_PARAMETERS},
        {"negative x", blob, canvas.get(), -1, 0, MV_ERR_PARAMETERS},
        {"negative y", blob, canvas.get(), 0, -1, MV_ERR_PARAMETERS},
        {"image without pixels", blob, empty.get(), 0, 0, MV_ERR_PARAMETERS},
        {"none image", blob, nullptr, 0, 0, MV_ERR_INTERNAL},
        {"unregistered image", blob, &fake, 0, 0, MV_ERR_INTERNAL},
        {"none blob", nullptr, canvas.get(), 0, 0, MV_ERR_PARAMETERS},
        {"not a blob", fakeBlob, canvas.get(), 0, 0, MV_ERR_INTERNAL},
    };
    for (const Case& c : cases)
        for (int32_t fill : {0, 1}) {
            // Taken again for each call, because the first case does paint and leaves the canvas
            // changed for the later ones.
            const std::vector<uint8_t> before = mvtest::plane(canvas.get(), 0);
            EXPECT_EQ(MV_BlobPaint(c.blob, c.image, c.x, c.y, fill), c.expected) << c.what;
            if (c.expected != MV_OK) {
                EXPECT_EQ(mvtest::plane(canvas.get(), 0), before) << c.what;
            }
            int32_t peak = 0, px = 0, py = 0;
            // Reading a peak has to accept and refuse the same handles and places as painting.
            EXPECT_EQ(MV_BlobPeak(c.blob, c.image, c.x, c.y, &peak, &px, &py), c.expected) << c.what;
        }
    int32_t peak = 0;
    EXPECT_EQ(MV_BlobPeak(blob, canvas.get(), 0, 0, &peak, nullptr, &peak), MV_ERR_PARAMETERS);
}

TEST(BlobFeatures, ResultCodesOfTheFeatureOperations) {
    Image image = shape({"#"});
    auto blobs = std::make_unique<Blobs>(image.get());
    Blob* stale = blobs->at(1);
    int32_t i = 0;
    double d = 0;
    // Missing output addresses are tested while the blob is still alive; after the reset below the
    // handle itself would be at fault.
    EXPECT_EQ(MV_BlobPerimeterLength(stale, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_BlobBasicInfo(stale, &i, &d, nullptr), MV_ERR_PARAMETERS);
    blobs.reset();
    struct Case {
        Blob* blob;
        int32_t expected, value;
    };
    // The simple getters return their value directly and have no separate result code, so errors
    // come back as the value: -1 for a null blob and -99 for a deleted one. The other operations
    // report the same two cases through their codes.
    for (const Case& c : {Case{nullptr, MV_ERR_PARAMETERS, -1}, Case{stale, MV_ERR_INTERNAL, -99}}) {
        EXPECT_EQ(MV_BlobPerimeterLength(c.blob, &i), c.expected);
        EXPECT_EQ(MV_BlobPerimeterPoint(c.blob, 1, &i, &i), c.expected);
        EXPECT_EQ(MV_BlobHoleArea(c.blob, &i), c.expected);
        EXPECT_EQ(MV_BlobMaxDiameter(c.blob, &i), c.expected);
        EXPECT_EQ(MV_BlobAngle(c.blob, &d), c.expected);
        EXPECT_EQ(MV_BlobRoundness(c.blob, &d), c.expected);
        EXPECT_EQ(MV_BlobBasicInfo(c.blob, &i, &d, &d), c.expected);
        for (auto getter : {MV_BlobArea, MV_BlobMinX, MV_BlobMinY, MV_BlobMaxX, MV_BlobMaxY})
            EXPECT_EQ(getter(c.blob), c.value);
        EXPECT_EQ(MV_BlobCentreX(c.blob), c.value);
        EXPECT_EQ(MV_BlobCentreY(c.blob), c.value);
    }
}

}  // namespace
