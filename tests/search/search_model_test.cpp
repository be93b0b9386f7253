// Tests of model training and matching: scales, positions on mono and colour
// scenes, sub-images, moved origins, result codes and the mended faults.
#include "search/search_model.h"
#include "search/search_support.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace mvtest;

// Trains single models on generated pattern scenes and checks the scale that training chooses, the
// positions and scores that a search reports, and the codes for bad input. Most patterns are 64 x
// 64, so a copy drawn at (x, y) is expected at (x + 32, y + 32). The helper use runs the full
// search and keeps its numbers, while tests that need the score map or the result list call the
// library directly. The wrappers free models and results at the end of a scope. The last tests
// cover the records themselves: how a null handle differs from an unknown one, and what becomes of
// a model whose image is released from outside.
struct Model {
    SearchModel* m = nullptr;
    ~Model() { MV_OSModelDelete(&m); }
};

// Frees the result list at the end of a scope, also when an ASSERT leaves the test early.
struct Results {
    SearchResults* r = nullptr;
    ~Results() { MV_OSDeleteResults(&r); }
};

// The outputs of one search as plain values, with the return code kept so that a test can check
// failures as well.
struct Found {
    int32_t rc;
    double x, y, score;
    int32_t count;
};

// The default rectangle of four zeros searches the whole image. The code is returned, not checked,
// so a caller that expects success has to look at rc or count.
Found use(MVImage* image, SearchModel* model, int32_t minimum, int32_t l = 0, int32_t t = 0, int32_t r = 0,
          int32_t b = 0) {
    // Zeroed first so that outputs the call leaves alone do not hold random values.
    Found f{};
    // Destroyed on return, so single entries of the list are out of reach for callers of this
    // helper.
    Results results;
    f.rc = MV_OSModelUse(image, model, minimum, l, t, r, b, &f.x, &f.y, &f.score, &f.count, &results.r);
    return f;
}

TEST(SearchModelTrain, ChoosesTheLargestScaleThatStillScores) {
    Image scene = patternScene(200, 160, 1, {{40, 30}});
    Model five, one;
    // Both edges of the rectangle belong to the model: 40 to 103 is 64 pixels. Plane -1 on a mono
    // image ends up as plane 0, as checked below.
    ASSERT_EQ(MV_OSModelTrain(scene.get(), -1, &five.m, 40, 30, 103, 93, 5, 40), MV_OK);
    EXPECT_EQ(MV_OSModelGetScale(five.m), 5);
    EXPECT_EQ(MV_OSModelGetPlane(five.m), 0);
    EXPECT_EQ(MV_OSModelGetIdentifier(five.m), 0);
    EXPECT_GE(five.m->score, 40);
    // The default origin is the middle of the model, 64 / 2, counted from its upper left corner.
    EXPECT_EQ(five.m->originX, 32);
    EXPECT_EQ(five.m->originY, 32);
    // (64 - 5) / 5 - 1 pixels a side.
    EXPECT_EQ(five.m->decimatedImage->width, 10);
    ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &one.m, 40, 30, 103, 93, 1, 40), MV_OK);
    EXPECT_EQ(MV_OSModelGetScale(one.m), 1);
    EXPECT_EQ(one.m->score, 0);  // the full model never fits a decimated test image
}

TEST(SearchModelTrain, RefusesBadInputWithTheRightCode) {
    Image scene = patternScene(120, 100, 1, {{10, 10}});
    // Values run only from 100 to 119, which is too little contrast for a model.
    Image flat = makeImage(40, 40, 1, [](int32_t x, int32_t, int32_t) { return 100 + x % 20; });
    Image empty;
    MV_CreateEmptyImage(empty.out());
    MVImage stranger = *scene.get();
    // One row for each way a training call can be wrong. The edges are inclusive, so 119 is the
    // last valid right edge of the 120-pixel scene and 120 is already refused.
    struct Case {
        const char* what;
        MVImage* image;
        int32_t plane, left, top, right, bottom, scale;
        int32_t rc;
    } cases[] = {
        {"no image", nullptr, 0, 0, 0, 0, 0, 2, MV_ERR_PARAMETERS},
        {"unregistered image", &stranger, 0, 0, 0, 0, 0, 2, MV_ERR_INTERNAL},
        {"image without pixels", empty.get(), 0, 0, 0, 0, 0, 2, MV_ERR_PARAMETERS},
        {"negative left", scene.get(), 0, -1, 0, 20, 20, 2, MV_ERR_PARAMETERS},
        {"right beyond the image", scene.get(), 0, 0, 0, 120, 20, 2, MV_ERR_PARAMETERS},
        {"bottom above top", scene.get(), 0, 0, 20, 20, 19, 2, MV_ERR_PARAMETERS},
        {"plane beyond the image", scene.get(), 1, 10, 10, 73, 73, 2, MV_ERR_PARAMETERS},
        {"scale 0", scene.get(), 0, 10, 10, 73, 73, 0, MV_ERR_PARAMETERS},
        {"scale below 0", scene.get(), 0, 10, 10, 73, 73, INT_MIN, MV_ERR_PARAMETERS},
        {"low contrast", flat.get(), 0, 0, 0, 0, 0, 2, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        // Starts as a non-null pointer, so the null checked for the flat image must have been
        // written by the call.
        SearchModel* model = reinterpret_cast<SearchModel*>(&stranger);
        EXPECT_EQ(MV_OSModelTrain(c.image, c.plane, &model, c.left, c.top, c.right, c.bottom, c.scale, 40), c.rc)
            << c.what;
        // Only the low-contrast row is held to a cleared handle. The other rows check the code
        // alone.
        if (c.image == flat.get()) {
            EXPECT_EQ(model, nullptr) << c.what;
        }
    }
    EXPECT_EQ(MV_OSModelTrain(scene.get(), 0, nullptr, 0, 0, 0, 0, 2, 40), MV_ERR_PARAMETERS);
}

TEST(SearchModelTrain, HugeScalesEndQuickly) {
    Image scene = patternScene(100, 100, 1, {{10, 10}});
    Model a, b;
    // Every scale above 10 decimates the 64-pixel model below 4 x 4: worth 0.
    ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &a.m, 10, 10, 73, 73, INT_MAX, 40), MV_OK);
    // With (64 - s) / s - 1 pixels a side, scale 10 gives 5 - 1 = 4 and scale 11 gives 4 - 1 = 3,
    // so 10 is the largest scale that can score.
    EXPECT_LE(a.m->scale, 10);
    // A minimum of 0 accepts the requested scale at once, with an empty decimation.
    ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &b.m, 10, 10, 73, 73, 100000, 0), MV_OK);
    EXPECT_EQ(b.m->scale, 100000);
    EXPECT_EQ(b.m->score, 0);
    EXPECT_EQ(b.m->decimatedImage->data, nullptr);
    // A model with an empty decimation can still be used and finds nothing, even at a low minimum.
    EXPECT_EQ(use(scene.get(), b.m, 10).count, 0);
}

TEST(SearchModelUse, ScaleOneModelFindsItsTrainingPlace) {
    Image scene = patternScene(120, 100, 1, {{30, 20}});
    Model model;
    ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &model.m, 30, 20, 93, 83, 1, 40), MV_OK);
    Found whole = use(scene.get(), model.m, 70);
    EXPECT_EQ(whole.rc, MV_OK);
    EXPECT_EQ(whole.count, 1);
    // A model searched in the image it was trained from matches pixel for pixel, so the score is
    // exactly 100.
    EXPECT_EQ(whole.score, 100);
    EXPECT_EQ(whole.x, 30 + 32);
    EXPECT_EQ(whole.y, 20 + 32);
    // The decimated rectangle is one pixel smaller than the model.
    Found own = use(scene.get(), model.m, 70, 30, 20, 93, 83);
    // Finding no room for the model is a valid outcome: the code is MV_OK with a count of 0.
    EXPECT_EQ(own.rc, MV_OK);
    EXPECT_EQ(own.count, 0);
    EXPECT_EQ(own.score, 0);
}

TEST(SearchModelUse, ScaleFiveModelFindsEveryCopy) {
    // The first two places are not multiples of the scale 5, so a search on the coarse grid alone
    // could not report them exactly.
    const std::vector<Placement> at = {{37, 21}, {201, 33}, {90, 140}};
    Image train = patternScene(120, 100, 1, {{20, 20}});
    Model model;
    ASSERT_EQ(MV_OSModelTrain(train.get(), 0, &model.m, 20, 20, 83, 83, 5, 40), MV_OK);
    ASSERT_EQ(model.m->scale, 5);
    struct Case {
        const char* what;
        int32_t planes, plane;
    } cases[] = {{"mono", 1, 0}, {"colour, pattern in plane 0", 3, 0}, {"colour, pattern in plane 2", 3, 2}};
    // Training uses a mono scene throughout, so the colour cases also show that a model works on a
    // plane other than the one it came from.
    for (const Case& c : cases) {
        Image scene = patternScene(300, 220, c.planes, at, c.plane);
        // A fresh null handle for each case. The search creates the map, and the caller has to
        // delete it.
        MVImage* map = nullptr;
        SearchParams* params = nullptr;
        // At most 100 results and a minimum score of 60, so the limit on results plays no part
        // here.
        ASSERT_EQ(MV_OSCreateSearchParams(&params, 100, 60, 100, 1), MV_OK);
        double x = 0, y = 0, score = 0;
        int32_t count = 0;
        Results results;
        ASSERT_EQ(MV_OSModelUseEx(scene.get(), &map, c.plane, model.m, params, 0, 0, 0, 0, &x, &y, &score,
                                  &count, &results.r),
                  MV_OK)
            << c.what;
        EXPECT_EQ(count, 3) << c.what;
        std::vector<std::pair<int32_t, int32_t>> got;
        for (int32_t k = 1; k <= count; ++k) {
            double rx = 0, ry = 0, rs = 0;
            // Results count from 1, like those of a list search.
            ASSERT_EQ(MV_OSGetResult(results.r, k, &rx, &ry, &rs), MV_OK);
            // Reaches 100 only if the search ends on the exact pixel, so this also checks the
            // refinement after the coarse scan.
            EXPECT_EQ(rs, 100) << c.what;
            // Takes off the origin of 32 to get back the corner at which the pattern was drawn.
            got.emplace_back(static_cast<int32_t>(rx) - 32, static_cast<int32_t>(ry) - 32);
        }
        // Blob order: top-down closing order of the peaks.
        EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{37, 21}, {201, 33}, {90, 140}})) << c.what;
        // The single outputs hold one result. All three copies score 100 here, and the first of
        // the list is reported.
        EXPECT_EQ(score, 100);
        EXPECT_EQ(x, 37 + 32);
        EXPECT_EQ(y, 21 + 32);
        // The map covers the decimated search rectangle: (300 / 5 - 1) - 10 + 1 columns.
        EXPECT_EQ(map->width, 50);
        // The rows follow the same rule: 220 / 5 - 1 = 43, less the 10 of the decimated model,
        // plus 1, gives 34.
        EXPECT_EQ(map->height, 34);
        MV_DeleteImage(&map);
        MV_OSDeleteSearchParams(&params);
    }
}

TEST(SearchModelUse, SubImagesAndMovedOriginsReportImagePositions) {
    Image train = patternScene(120, 100, 1, {{20, 20}});
    Model model;
    ASSERT_EQ(MV_OSModelTrain(train.get(), 0, &model.m, 20, 20, 83, 83, 5, 40), MV_OK);
    Image scene = patternScene(300, 220, 1, {{150, 100}});
    Image sub;
    // Takes columns 40 to 279 and rows 30 to 209 of the scene, so the pattern at (150, 100) lies
    // at (110, 70) in it.
    ASSERT_EQ(MV_CreateMapImage(scene.get(), sub.out(), 40, 30, 279, 209), MV_OK);
    Found inSub = use(sub.get(), model.m, 60);
    EXPECT_EQ(inSub.count, 1);
    // Positions count from the corner of the image that was passed in, so the sub-image reports
    // 142 where the scene would report 182.
    EXPECT_EQ(inSub.x, 150 - 40 + 32);
    EXPECT_EQ(inSub.y, 100 - 30 + 32);
    // A rectangle keeps image coordinates.
    Found inRect = use(scene.get(), model.m, 60, 101, 51, 299, 219);
    EXPECT_EQ(inRect.x, 150 + 32);
    EXPECT_EQ(inRect.y, 100 + 32);
    // The origin counts from the upper left corner of the model and may lie outside it. The same
    // match is then reported at (150 - 5, 100 + 70) = (145, 170).
    ASSERT_EQ(MV_OSModelSetOrigin(model.m, -5, 70), MV_OK);
    Found moved = use(scene.get(), model.m, 60);
    EXPECT_EQ(moved.x, 150 - 5);
    EXPECT_EQ(moved.y, 100 + 70);
    // Origins far out clamp instead of overflowing.
    ASSERT_EQ(MV_OSModelSetOrigin(model.m, INT_MAX, INT_MIN), MV_OK);
    Found far = use(scene.get(), model.m, 60);
    // 150 + INT_MAX does not fit into 32 bits and ends at INT_MAX, whereas 100 + INT_MIN does fit
    // and comes out unchanged.
    EXPECT_EQ(far.x, INT_MAX);
    EXPECT_EQ(far.y, 100.0 + INT_MIN);
    EXPECT_EQ(MV_OSModelSetOrigin(nullptr, 0, 0), MV_ERR_PARAMETERS);
}

TEST(SearchModelUse, SingleFirstAndTheCodes) {
    Image train = patternScene(120, 100, 1, {{20, 20}});
    Model model;
    ASSERT_EQ(MV_OSModelTrain(train.get(), 0, &model.m, 20, 20, 83, 83, 5, 40), MV_OK);
    Image twice = patternScene(300, 120, 1, {{10, 20}, {200, 30}});
    Image none = patternScene(300, 120, 1, {});
    // The pattern with its brightness reversed on the same background: the same edges, but the
    // opposite contrast.
    Image inverted = makeImage(120, 100, 1, [](int32_t x, int32_t y, int32_t) {
        return x >= 20 && y >= 20 && x < 84 && y < 84 ? 255 - patternValue(x - 20, y - 20) : 100;
    });
    double x = 1, y = 1, score = 1;
    // Both copies score 100, and this form reports the first of them.
    EXPECT_EQ(MV_OSModelUseSingle(twice.get(), model.m, 60, 0, 0, 0, 0, &x, &y, &score), MV_OK);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(x, 10 + 32);
    // The first form stops both scans at the first score above the minimum.
    EXPECT_EQ(MV_OSModelUseFirst(twice.get(), model.m, 60, 0, 0, 0, 0, &x, &y, &score), MV_OK);
    EXPECT_GT(score, 60);
    EXPECT_LT(score, 100);
    // Without a hit this form returns an error code, unlike the full form, which returns MV_OK and
    // a count of 0. The outputs still held the previous hit and have to be cleared.
    EXPECT_EQ(MV_OSModelUseSingle(none.get(), model.m, 60, 0, 0, 0, 0, &x, &y, &score), MV_ERR_PARAMETERS);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(score, 0);
    // Reversed contrast must not count as a match, even at a minimum of only 30.
    EXPECT_EQ(use(inverted.get(), model.m, 30).count, 0);
    // Minimum scores beyond the range are clamped: no overflow, the same results.
    EXPECT_EQ(use(twice.get(), model.m, INT_MIN).count, use(twice.get(), model.m, -1).count);
    // Even the two perfect copies are rejected, because a score has to lie above the minimum, and
    // the clamped one leaves nothing above it.
    EXPECT_EQ(use(twice.get(), model.m, INT_MAX).count, 0);

    // More results than allowed: all listed, MV_ERR_TOO_MANY_RESULTS from the full form only.
    SearchParams* params = nullptr;
    // Allows one result where the scene holds two, to provoke the code for too many.
    ASSERT_EQ(MV_OSCreateSearchParams(&params, 1, 60, 100, 1), MV_OK);
    MVImage* map = nullptr;
    int32_t count = 0;
    Results results;
    EXPECT_EQ(MV_OSModelUseEx(twice.get(), &map, -1, model.m, params, 0, 0, 0, 0, &x, &y, &score, &count,
                              &results.r),
              MV_ERR_TOO_MANY_RESULTS);
    // The limit changes the code only: both hits are counted.
    EXPECT_EQ(count, 2);
    MV_DeleteImage(&map);
    EXPECT_EQ(use(twice.get(), model.m, 60).rc, MV_OK);
    // A rectangle too small for the model: no results and an empty map.
    Results small;
    // The rectangle from 0 to 30 is 31 pixels a side, less than half of the 64 the model needs.
    EXPECT_EQ(MV_OSModelUseEx(twice.get(), &map, -1, model.m, params, 0, 0, 30, 30, &x, &y, &score, &count,
                              &small.r),
              MV_OK);
    EXPECT_EQ(count, 0);
    // A map record exists although it has no pixels, so the caller must delete it in this case
    // too.
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->data, nullptr);
    MV_DeleteImage(&map);
    MV_OSDeleteSearchParams(&params);
}

TEST(SearchModelUse, ValidatesTheImageBeforeItsSize) {
    Image scene = patternScene(120, 100, 1, {{20, 20}});
    Model model;
    ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &model.m, 20, 20, 83, 83, 2, 40), MV_OK);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    MVImage stranger = *scene.get();
    // A zeroed record that no training call made, so the library does not know its address.
    SearchModel fake{};
    struct Case {
        const char* what;
        MVImage* image;
        SearchModel* model;
        int32_t left;
        int32_t rc;
    } cases[] = {
        {"no image", nullptr, model.m, 0, MV_ERR_PARAMETERS},
        {"unregistered image", &stranger, model.m, 0, MV_ERR_INTERNAL},
        {"image without pixels", empty.get(), model.m, 0, MV_ERR_PARAMETERS},
        {"bad rectangle", scene.get(), model.m, -3, MV_ERR_PARAMETERS},
        {"no model", scene.get(), nullptr, 0, MV_ERR_PARAMETERS},
        {"foreign model", scene.get(), &fake, 0, MV_ERR_INTERNAL},
    };
    for (const Case& c : cases) {
        // All outputs start at 5 so that the zeros checked below must come from the refused call.
        double x = 5, y = 5, score = 5;
        int32_t count = 5;
        Results results;
        EXPECT_EQ(MV_OSModelUse(c.image, c.model, 50, c.left, 0, 0, 0, &x, &y, &score, &count, &results.r), c.rc)
            << c.what;
        // A refused search clears its outputs, so a caller that ignores the code does not go on
        // with old numbers.
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(score, 0) << c.what;
    }
}

TEST(SearchModelRecords, ParametersResultsAndGetters) {
    SearchParams* params = nullptr;
    // One value out of range in each row: 0 and 101 for the number of results, 0 for the minimum
    // and 101 for the last value. Limits of 1 and 100 results are accepted elsewhere in these
    // tests.
    for (auto [max, min, opt] : {std::tuple{0, 50, 50}, {101, 50, 50}, {1, 0, 50}, {1, 50, 101}})
        EXPECT_EQ(MV_OSCreateSearchParams(&params, max, min, opt, 1), MV_ERR_PARAMETERS);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(MV_OSDeleteSearchParams(&params), MV_ERR_PARAMETERS);
    // Points at memory that is no parameter record. A null handle gives MV_ERR_PARAMETERS, an
    // unknown one MV_ERR_INTERNAL.
    SearchParams* stale = reinterpret_cast<SearchParams*>(&params);
    EXPECT_EQ(MV_OSDeleteSearchParams(&stale), MV_ERR_INTERNAL);

    Image scene = patternScene(120, 100, 1, {{20, 20}});
    Model model;
    ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &model.m, 20, 20, 83, 83, 1, 40), MV_OK);
    double x = 0, y = 0, score = 0;
    int32_t count = 0;
    Results results;
    ASSERT_EQ(MV_OSModelUse(scene.get(), model.m, 50, 0, 0, 0, 0, &x, &y, &score, &count, &results.r), MV_OK);
    double rx = -1, ry = -1, rs = -1;
    // Positions 0 and 2 lie outside the one-element list, yet the call returns MV_OK and leaves
    // the outputs at -1. A caller has to rely on the count, since the code does not tell. Results
    // of a list search give MV_ERR_INTERNAL here.
    EXPECT_EQ(MV_OSGetResult(results.r, 0, &rx, &ry, &rs), MV_OK);
    EXPECT_EQ(MV_OSGetResult(results.r, 2, &rx, &ry, &rs), MV_OK);
    EXPECT_EQ(rx, -1);
    EXPECT_EQ(MV_OSGetResult(results.r, 1, &rx, &ry, &rs), MV_OK);
    // The pattern at 20 plus the origin of 32.
    EXPECT_EQ(rx, 52);
    EXPECT_EQ(MV_OSGetResult(nullptr, 1, &rx, &ry, &rs), MV_ERR_PARAMETERS);
    SearchResults* foreign = reinterpret_cast<SearchResults*>(&rx);
    EXPECT_EQ(MV_OSGetResult(foreign, 1, &rx, &ry, &rs), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_OSDeleteResults(&foreign), MV_ERR_INTERNAL);

    SearchModel fake{};
    // The getters return their value directly, so errors are negative numbers: -2 for a null model
    // and -99 for one that is not known.
    for (auto get : {MV_OSModelGetIdentifier, MV_OSModelGetPlane, MV_OSModelGetScale}) {
        EXPECT_EQ(get(nullptr), -2);
        EXPECT_EQ(get(&fake), -99);
    }
    MVImage* image = nullptr;
    ASSERT_EQ(MV_OSModelGetImage(model.m, &image), MV_OK);
    // The handle is the model's own image and not a copy, so whatever is done to it affects the
    // model.
    EXPECT_EQ(image, model.m->image);
    EXPECT_EQ(MV_ImageWidth(image), 64);
    // The handle still holds the image from the first call, and a handle in use is refused instead
    // of being overwritten.
    EXPECT_EQ(MV_OSModelGetImage(model.m, &image), MV_ERR_PARAMETERS);  // the handle is not empty
    SearchModel* none = nullptr;
    EXPECT_EQ(MV_OSModelDelete(&none), MV_ERR_PARAMETERS);
}

// The model's own image handed out and then freed by image exports: the model
// never touches the freed record (ASan shows it) and refuses further use.
TEST(SearchModelRecords, ImageFreedByImageExportsLeavesTheModelLost) {
    Image scene = patternScene(120, 100, 1, {{20, 20}});
    // Each entry takes the pixels away from the image in another way. In all of them the model has
    // to count as lost afterwards, also where the image record itself lives on.
    struct Case {
        const char* what;
        int32_t (*release)(MVImage** image);
    } cases[] = {
        {"deleted", [](MVImage** i) { return MV_DeleteImage(i); }},
        {"reallocated", [](MVImage** i) { return MV_AllocateImage(*i, 5, 5, 1); }},
        {"deallocated", [](MVImage** i) { return MV_DeAllocateImage(*i); }},
        {"given new properties", [](MVImage** i) {
             // Static because the image keeps pointing at this buffer after the lambda has
             // returned.
             static uint8_t other[64];
             const int32_t rc = MV_SetImageProperties(*i, other, 64, 8, 8, 1, 1, 8, -1, 0);
             return rc;
         }},
    };
    for (const Case& c : cases) {
        SearchModel* model = nullptr;
        // A new model for each case, since the release below makes it unusable.
        ASSERT_EQ(MV_OSModelTrain(scene.get(), 0, &model, 20, 20, 83, 83, 2, 40), MV_OK);
        MVImage* image = nullptr;
        ASSERT_EQ(MV_OSModelGetImage(model, &image), MV_OK);
        ASSERT_EQ(c.release(&image), MV_OK) << c.what;
        // A lost model answers like one the library does not know.
        EXPECT_EQ(MV_OSModelGetScale(model), -99) << c.what;
        EXPECT_EQ(use(scene.get(), model, 50).rc, MV_ERR_INTERNAL) << c.what;
        // Deleting is the one call that still succeeds on a lost model, so its record can be
        // freed.
        EXPECT_EQ(MV_OSModelDelete(&model), MV_OK) << c.what;
        // Deals with the image records that outlive their model. In the first case the image is
        // already deleted, so the result is not checked.
        MV_DeleteImage(&image);
    }
}

}  // namespace
