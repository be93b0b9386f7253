// Tests of model lists: building and editing, character reading and rotated
// objects on rendered scenes, merging, the pool against one worker, stale
// models and the font image.
#include "search/model_list.h"
#include "search/search_support.h"
#include "support/glyphs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

using namespace mvtest;

// Trains small search models from rendered glyphs and generated patterns, gathers them in lists
// and checks what the list calls report on scenes with known contents. A model goes from train
// into a list, searchList runs the list on an image, and hitsOf copies the results into plain Hit
// values that survive the result handle. Expected positions are the place where an object was
// drawn plus half the size of its training square. The wrappers here free lists and results at the
// end of a scope, and freeing a list through List frees its models too. One test switches a
// setting that outlasts the call, the serial list search, and switches it back before it goes on.
struct List {
    ModelList* l = nullptr;
    ~List() { MV_OSModelListDelete(&l, 1); }
};

// Owns one result handle. It must be destroyed after the last read through the handle, which is
// why searchList copies the hits out before it returns.
struct Results {
    SearchResults* r = nullptr;
    ~Results() { MV_OSDeleteResults(&r); }
};

// The defaulted comparison is exact, doubles included, so two vectors of hits are equal only if
// order, identifier, position and score all agree.
struct Hit {
    int32_t identifier;
    double x, y, score;
    bool operator==(const Hit&) const = default;
};

std::vector<Hit> hitsOf(SearchResults* results, int32_t count) {
    std::vector<Hit> hits;
    // Results are numbered from 1. A count of 0 or -1 gives an empty vector without a call.
    for (int32_t k = 1; k <= count; ++k) {
        Hit h{};
        // EXPECT, not ASSERT: a gtest ASSERT returns without a value, so it does not compile in a
        // function that returns one. The same holds for searchList and train.
        EXPECT_EQ(MV_OSModelListResult(results, k, &h.x, &h.y, &h.score, &h.identifier), MV_OK);
        hits.push_back(h);
    }
    return hits;
}

// The last parameter picks the search form. The Single and First forms share the signature of the
// full one, so one helper serves all of them.
std::vector<Hit> searchList(MVImage* image, ModelList* list, int32_t minimum,
                            int32_t (*use)(MVImage*, int32_t, ModelList*, int32_t, int32_t, int32_t, int32_t,
                                           int32_t, int32_t*, SearchResults**) = MV_OSModelListUse) {
    // Starts at -1 so that a search which fails without writing the count yields no hits instead
    // of reads at invalid positions.
    int32_t count = -1;
    Results results;
    // Plane -1 leaves the plane to the models of the list, and four zeros for the rectangle search
    // the whole image.
    EXPECT_EQ(use(image, -1, list, minimum, 0, 0, 0, 0, &count, &results.r), MV_OK);
    return hitsOf(results.r, count);
}

// A mono model trained from w x h pixels at (x, y); scale 5, minimum 40.
SearchModel* train(MVImage* image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t scale = 5) {
    SearchModel* model = nullptr;
    EXPECT_EQ(MV_OSModelTrain(image, 0, &model, x, y, x + w - 1, y + h - 1, scale, 40), MV_OK);
    return model;
}

// ---- Characters ----

constexpr int32_t kGlyphSize = 44;  // pixels per em
constexpr int32_t kCell = 48;       // training square, the pen 10 pixels in

// The pen stands at (12, 52) of a 64 x 64 picture and the training square starts at (4, 8), so it
// covers columns 4 to 51 and rows 8 to 55. Returns null if the glyph could not be rendered.
SearchModel* trainGlyph(char c) {
    Image glyph = renderText(std::string(1, c), 64, 64, 12, 52, kGlyphSize);
    if (glyph.get() == nullptr) return nullptr;
    return train(glyph.get(), 4, 8, kCell, kCell);
}

// Places a glyph so that its training square starts at (x, y).
void placeGlyph(MVImage* scene, char c, int32_t x, int32_t y) {
    // Undoes the offsets of trainGlyph: the pen lies 8 right of and 44 below the corner of the
    // square. For a corner at (60, 20) it goes to (68, 64). Changing the numbers in one place only
    // would shift every expected position.
    drawText(scene, std::string(1, c), x - 4 + 12, y - 8 + 52, kGlyphSize);
}

// A list of the models A to D. If the first glyph cannot be rendered the list stays null, which is
// what the tests assert before they use it.
struct Font {
    List list;
    Font() {
        // The list grows as D, then BD, BCD and ABCD, so each insertion after the first has to
        // find its place in front of or between existing entries.
        for (char c : std::string("DBCA")) {  // inserted in code order by position -1
            // Reset for each letter because the add call writes the place it used back into this
            // variable.
            int32_t position = -1;
            SearchModel* model = trainGlyph(c);
            if (model == nullptr) return;
            EXPECT_GE(MV_OSModelGetScale(model), 2) << c;
            // The character code serves as the identifier, so a hit can be turned straight back
            // into its letter.
            EXPECT_EQ(MV_OSModelListAddModelEx(&list.l, &position, model, c), MV_OK);
        }
    }
};

// The tops of A, B and C differ by up to 6 pixels and C is the highest. A plain sort by y would
// read C first, so the search has to treat them as one line.
Image textScene() {
    Image scene = makeImage(320, 200, 1, [](int32_t, int32_t, int32_t) { return 230; });
    placeGlyph(scene.get(), 'A', 60, 20);
    placeGlyph(scene.get(), 'B', 130, 24);
    placeGlyph(scene.get(), 'C', 200, 18);
    placeGlyph(scene.get(), 'D', 20, 120);  // a lower line, further left
    return scene;
}

TEST(ModelListCharacters, ReadsLinesTopDownAndLeftToRight) {
    Font font;
    ASSERT_NE(font.list.l, nullptr) << "the DejaVu font could not be rendered";
    int32_t count = 0;
    ASSERT_EQ(MV_OSModelListCount(font.list.l, &count), MV_OK);
    ASSERT_EQ(count, 4);
    // List positions count from 1, so position 1 holds 'A' and position 4 holds 'D'.
    for (int32_t k = 1; k <= 4; ++k) {
        SearchModel* m = nullptr;
        ASSERT_EQ(MV_OSModelListModel(font.list.l, k, &m), MV_OK);
        EXPECT_EQ(MV_OSModelGetIdentifier(m), 'A' + k - 1);
    }
    Image scene = textScene();
    const std::vector<Hit> hits = searchList(scene.get(), font.list.l, 70);
    std::string text;
    // Joins the letters in the order of the results, which makes the reading order itself the
    // thing compared.
    for (const Hit& h : hits) text += static_cast<char>(h.identifier);
    EXPECT_EQ(text, "ABCD");
    const std::vector<std::pair<double, double>> at = {{60, 20}, {130, 24}, {200, 18}, {20, 120}};
    // Bounded by both sizes because the EXPECT on the text does not end the test, and a wrong
    // number of hits would otherwise read past a vector.
    for (size_t k = 0; k < hits.size() && k < at.size(); ++k) {
        // A model reports its centre by default: A, placed at (60, 20), is found at (60 + 24, 20 +
        // 24) = (84, 44).
        EXPECT_EQ(hits[k].x, at[k].first + kCell / 2) << k;
        EXPECT_EQ(hits[k].y, at[k].second + kCell / 2) << k;
        EXPECT_GE(hits[k].score, 90) << k;
    }
    // Each model's best hit only, and the first above the minimum: the same letters.
    EXPECT_EQ(searchList(scene.get(), font.list.l, 70, MV_OSModelListUseSingle).size(), 4u);
    EXPECT_EQ(searchList(scene.get(), font.list.l, 70, MV_OSModelListUseFirst).size(), 4u);
}

// Runs the same search with the pool, with one worker and again with the pool, and wants identical
// hits. Results that depended on which job finished first would show up here as a different order.
TEST(ModelListCharacters, PoolGivesWhatOneWorkerGives) {
    Font font;
    ASSERT_NE(font.list.l, nullptr);
    Image scene = textScene();
    // Adds a lower line with repeated letters, so that one model has several hits and the merging
    // has more to order.
    drawText(scene.get(), "ABBA", 20, 190, kGlyphSize);
    const std::vector<Hit> pooled = searchList(scene.get(), font.list.l, 60);
    mv::setSerialListSearch(true);
    const std::vector<Hit> serial = searchList(scene.get(), font.list.l, 60);
    // Must be switched back before the checks, since the setting would otherwise stay on for every
    // later search of the process.
    mv::setSerialListSearch(false);
    EXPECT_EQ(pooled, serial);
    EXPECT_GE(pooled.size(), 4u);
    MV_TerminateThreads();
    // A list search has to work again after the threads were ended, and with the same hits.
    EXPECT_EQ(searchList(scene.get(), font.list.l, 60), serial);
}

// ---- Rotated objects ----

// The pattern turned by `degrees` about its centre inside a disc, 100 outside.
int rotatedPattern(int32_t u, int32_t v, double degrees) {
    // The centre of a 64-pixel square is 31.5, halfway between pixels 31 and 32, so the disc lies
    // evenly in the square.
    const double a = degrees * 3.141592653589793 / 180, du = u - 31.5, dv = v - 31.5;
    // The disc keeps the lookup inside the pattern. Turning does not change the distance from the
    // centre, so source coordinates stay between 1.5 and 61.5 and the casts below never see a
    // negative value.
    if (du * du + dv * dv > 30.0 * 30.0) return 100;
    // Maps each target pixel back to its source, so the turned picture has no holes. At 90
    // degrees, pixel (41, 31) has the offset (9.5, -0.5) and reads the pattern at (31, 22).
    const double su = std::cos(a) * du + std::sin(a) * dv + 31.5, sv = -std::sin(a) * du + std::cos(a) * dv + 31.5;
    return patternValue(static_cast<int32_t>(su), static_cast<int32_t>(sv));
}

// Each entry gives the left edge, the top edge and the angle of one 64 x 64 object. The background
// of 100 equals the value outside the disc, so the square around an object leaves no edge that a
// model could match.
Image rotatedScene(int32_t w, int32_t h, const std::vector<std::tuple<int32_t, int32_t, double>>& at) {
    return makeImage(w, h, 1, [&](int32_t x, int32_t y, int32_t) {
        // Where squares overlap, the first entry of the list wins.
        for (auto [ox, oy, angle] : at)
            if (x >= ox && y >= oy && x < ox + 64 && y < oy + 64) return rotatedPattern(x - ox, y - oy, angle);
        return 100;
    });
}

TEST(ModelListRotation, ReportsTheAngleOfEachObject) {
    List list;
    // Four models at 0, 45, 90 and 135 degrees, each with its angle as identifier, so the
    // identifier of a hit is the angle of the object.
    for (int32_t angle = 0; angle < 180; angle += 45) {
        Image sample = rotatedScene(80, 80, {{8, 8, angle}});
        // The address of the handle is passed because the first add creates the list.
        ASSERT_EQ(MV_OSModelListAddModel(&list.l, train(sample.get(), 8, 8, 64, 64), angle), MV_OK);
    }
    // Listed in another order than the expected one, and without an object at 0 degrees, so one
    // model of the list has nothing to find.
    Image scene = rotatedScene(260, 200, {{150, 20, 135}, {30, 110, 90}, {20, 10, 45}});
    const std::vector<Hit> hits = searchList(scene.get(), list.l, 60);
    ASSERT_EQ(hits.size(), 3u);
    // Reading order again: the objects with tops at 10 and 20 come from left to right, the one at
    // 110 last.
    EXPECT_EQ(hits[0].identifier, 45);
    EXPECT_EQ(hits[0].x, 20 + 32);
    EXPECT_EQ(hits[1].identifier, 135);
    EXPECT_EQ(hits[1].x, 150 + 32);
    EXPECT_EQ(hits[2].identifier, 90);
    EXPECT_EQ(hits[2].y, 110 + 32);
}

TEST(ModelListRotation, EqualScoresAtOnePlaceKeepTheLaterModel) {
    Image sample = rotatedScene(80, 80, {{8, 8, 0}});
    List list;
    ASSERT_EQ(MV_OSModelListAddModel(&list.l, train(sample.get(), 8, 8, 64, 64), 1), MV_OK);
    ASSERT_EQ(MV_OSModelListAddModel(&list.l, train(sample.get(), 8, 8, 64, 64), 2), MV_OK);
    // A scale-1 model of the same place is searched after the scale-5 ones.
    ASSERT_EQ(MV_OSModelListAddModel(&list.l, train(sample.get(), 8, 8, 64, 64, 1), 3), MV_OK);
    Image scene = rotatedScene(200, 150, {{70, 40, 0}});
    const std::vector<Hit> hits = searchList(scene.get(), list.l, 60);
    // Three models match the same place perfectly, and merging has to leave one hit instead of
    // three.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].identifier, 3);
    EXPECT_EQ(hits[0].score, 100);
    // Removes the entry at position 3, and the 1 frees its model as well. What remains are the two
    // scale-5 models, equal in all but their identifiers.
    ASSERT_EQ(MV_OSModelListDeleteItem(&list.l, 3, 1), MV_OK);
    const std::vector<Hit> two = searchList(scene.get(), list.l, 60);
    ASSERT_EQ(two.size(), 1u);
    // Between models 1 and 2 the later entry is kept, so list order decides when scores tie.
    EXPECT_EQ(two[0].identifier, 2);
}

// ---- Editing, codes and stale models ----

TEST(ModelListEdit, PositionsOfInsertion) {
    Image sample = rotatedScene(80, 80, {{8, 8, 0}});
    // Reads the identifiers by asking for positions 1, 2, 3 and so on until the list refuses one.
    // The refusal is the normal end of the loop.
    auto ids = [](ModelList* l) {
        std::vector<int32_t> out;
        for (int32_t k = 1;; ++k) {
            SearchModel* m = nullptr;
            if (MV_OSModelListModel(l, k, &m) != MV_OK) return out;
            out.push_back(MV_OSModelGetIdentifier(m));
        }
    };
    List list;
    int32_t position = 5;
    SearchModel* a = train(sample.get(), 8, 8, 40, 40, 2);
    EXPECT_EQ(MV_OSModelListAddModelEx(&list.l, &position, a, 65), MV_ERR_PARAMETERS);  // beyond an empty list
    position = 1;
    // The refused call above left the model with the caller, so the same one can be added now.
    ASSERT_EQ(MV_OSModelListAddModelEx(&list.l, &position, a, 65), MV_OK);
    EXPECT_EQ(position, 1);
    ASSERT_EQ(MV_OSModelListAddModel(&list.l, train(sample.get(), 8, 8, 40, 40, 2), 67), MV_OK);
    // One add call: position and identifier go in, rc and place are the code and the position
    // expected back, and after is the whole list. The cases share one list and build on each
    // other, so their order matters.
    struct Case {
        const char* what;
        int32_t position, identifier, rc, place;
        std::vector<int32_t> after;
    } cases[] = {
        {"-1 sorts by code", -1, 66, MV_OK, 2, {65, 66, 67}},
        {"1 goes first", 1, 10, MV_OK, 1, {10, 65, 66, 67}},
        {"0 appends", 0, 20, MV_OK, 5, {10, 65, 66, 67, 20}},
        {"n + 1 appends", 6, 30, MV_OK, 6, {10, 65, 66, 67, 20, 30}},
        {"k inserts before the k-th", 3, 40, MV_OK, 3, {10, 65, 40, 66, 67, 20, 30}},
        {"-1 before the first larger code", -1, 25, MV_OK, 2, {10, 25, 65, 40, 66, 67, 20, 30}},
        {"beyond n + 1", 10, 1, MV_ERR_PARAMETERS, 10, {10, 25, 65, 40, 66, 67, 20, 30}},
        {"below -1", -2, 1, MV_ERR_PARAMETERS, -2, {10, 25, 65, 40, 66, 67, 20, 30}},
    };
    for (const Case& c : cases) {
        SearchModel* m = train(sample.get(), 8, 8, 40, 40, 2);
        position = c.position;
        EXPECT_EQ(MV_OSModelListAddModelEx(&list.l, &position, m, c.identifier), c.rc) << c.what;
        // A successful call reports the place used, while a refused one leaves the position as it
        // was: 10 stays 10 and -2 stays -2.
        EXPECT_EQ(position, c.place) << c.what;
        EXPECT_EQ(ids(list.l), c.after) << c.what;
        // The list did not take a refused model, so it has to be freed here.
        if (c.rc != MV_OK) MV_OSModelDelete(&m);
    }
    // An entry's identifier counts modulo 256: 300 compares as 44.
    List coded;
    ASSERT_EQ(MV_OSModelListAddModel(&coded.l, train(sample.get(), 8, 8, 40, 40, 2), 300), MV_OK);
    position = -1;
    ASSERT_EQ(MV_OSModelListAddModelEx(&coded.l, &position, train(sample.get(), 8, 8, 40, 40, 2), 50), MV_OK);
    // 44 is below 50, so the new entry goes behind it. Comparing with the full 300 would have
    // given position 1.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(MV_OSModelListDeleteItem(&list.l, 1, 1), MV_OK);
    EXPECT_EQ(ids(list.l).front(), 25);
    // Eight entries less the one just deleted leave seven, so position 9 does not exist.
    EXPECT_EQ(MV_OSModelListDeleteItem(&list.l, 9, 1), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_OSModelListAddModel(&list.l, nullptr, 1), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_OSModelListAddModelEx(&list.l, nullptr, a, 1), MV_ERR_PARAMETERS);
    int32_t w = 0, h = 0, n = 0;
    EXPECT_EQ(MV_OSModelListExtent(list.l, &w, &h), MV_OK);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(MV_OSModelListExtent(nullptr, &w, &h), MV_ERR_PARAMETERS);
    // A null list counts as an empty one here, whereas asking for its extent is an error.
    EXPECT_EQ(MV_OSModelListCount(nullptr, &n), MV_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(MV_OSModelListCount(list.l, nullptr), MV_ERR_PARAMETERS);
}

// Each case spoils one argument of an otherwise usable call. Null pointers and bad values give
// MV_ERR_PARAMETERS, records the library does not know give MV_ERR_INTERNAL.
TEST(ModelListSearch, CodesBeforeAnyJob) {
    Image sample = rotatedScene(80, 80, {{8, 8, 0}});
    Image colour = patternScene(120, 100, 3, {{10, 10}}, 1);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    // A copy with the same field values as a registered image but at another address. It must be
    // refused, so matching contents are not enough.
    MVImage stranger = *sample.get();
    List good, mixedPlanes, tooCoarse;
    MV_OSModelListAddModel(&good.l, train(sample.get(), 8, 8, 64, 64), 1);
    SearchModel* p1 = nullptr;
    ASSERT_EQ(MV_OSModelTrain(colour.get(), 1, &p1, 10, 10, 73, 73, 2, 40), MV_OK);
    // One model on plane 0 and one on plane 1: with plane -1 there is no single plane to search.
    MV_OSModelListAddModel(&mixedPlanes.l, train(sample.get(), 8, 8, 64, 64), 1);
    MV_OSModelListAddModel(&mixedPlanes.l, p1, 2);
    MV_OSModelListAddModel(&tooCoarse.l, train(sample.get(), 8, 8, 64, 64), 1);
    SearchModel* six = nullptr;
    // A minimum of 10 instead of the 40 used by train lets training settle on scale 6. The check
    // below makes sure it did not fall back to a smaller scale, which would make the case
    // pointless.
    ASSERT_EQ(MV_OSModelTrain(sample.get(), 0, &six, 8, 8, 71, 71, 6, 10), MV_OK);
    ASSERT_EQ(MV_OSModelGetScale(six), 6);
    MV_OSModelListAddModel(&tooCoarse.l, six, 2);
    // Points at real memory that is no list, so the refusal cannot come from a null check.
    ModelList* foreign = reinterpret_cast<ModelList*>(&stranger);
    struct Case {
        const char* what;
        MVImage* image;
        int32_t plane;
        ModelList* list;
        int32_t left;
        int32_t rc;
    } cases[] = {
        {"no image", nullptr, -1, good.l, 0, MV_ERR_PARAMETERS},
        {"unregistered image", &stranger, -1, good.l, 0, MV_ERR_INTERNAL},
        {"image without pixels", empty.get(), -1, good.l, 0, MV_ERR_PARAMETERS},
        {"bad rectangle", sample.get(), -1, good.l, 90, MV_ERR_PARAMETERS},
        {"no list", sample.get(), -1, nullptr, 0, MV_ERR_PARAMETERS},
        {"foreign list", sample.get(), -1, foreign, 0, MV_ERR_INTERNAL},
        {"models of two planes", colour.get(), -1, mixedPlanes.l, 0, MV_ERR_PARAMETERS},
        {"plane beyond the image", sample.get(), 1, good.l, 0, MV_ERR_PARAMETERS},
        {"a scale above 5", sample.get(), -1, tooCoarse.l, 0, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        int32_t count = 7;
        Results results;
        EXPECT_EQ(MV_OSModelListUse(c.image, c.plane, c.list, 50, c.left, 0, 0, 0, &count, &results.r), c.rc)
            << c.what;
        // A refused search must leave the result handle empty.
        EXPECT_EQ(results.r, nullptr) << c.what;
    }
    Results r;
    EXPECT_EQ(MV_OSModelListUse(sample.get(), -1, good.l, 50, 0, 0, 0, 0, nullptr, &r.r), MV_ERR_PARAMETERS);
    int32_t count = 0;
    EXPECT_EQ(MV_OSModelListUse(sample.get(), -1, good.l, 50, 0, 0, 0, 0, &count, nullptr), MV_ERR_PARAMETERS);
    // One hit makes a one-element list; reading past it gives identifier 0.
    Image roomy = rotatedScene(140, 140, {{40, 40, 0}});
    ASSERT_EQ(MV_OSModelListUse(roomy.get(), -1, good.l, INT_MIN, 0, 0, 0, 0, &count, &r.r), MV_OK);
    ASSERT_EQ(count, 1);
    double x = 0, y = 0, score = 0;
    // Starts at 9 so that the 0 read afterwards is known to come from the call.
    int32_t id = 9;
    EXPECT_EQ(MV_OSModelListResult(r.r, 2, &x, &y, &score, &id), MV_ERR_INTERNAL);
    EXPECT_EQ(id, 0);
    id = 9;
    // Position 0 is refused like one past the end, because results count from 1.
    EXPECT_EQ(MV_OSModelListResult(r.r, 0, &x, &y, &score, &id), MV_ERR_INTERNAL);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(MV_OSModelListResult(nullptr, 1, &x, &y, &score, &id), MV_ERR_PARAMETERS);
}

TEST(ModelListStale, ModelsDeletedOrSharedAreNeverUsedOrFreedTwice) {
    Image sample = rotatedScene(200, 100, {{8, 8, 0}});
    SearchModel* a = train(sample.get(), 8, 8, 64, 64);
    SearchModel* b = train(sample.get(), 8, 8, 64, 64);
    // Plain pointers instead of List, because the deletion itself is under test.
    ModelList *first = nullptr, *second = nullptr;
    ASSERT_EQ(MV_OSModelListAddModel(&first, a, 1), MV_OK);
    ASSERT_EQ(MV_OSModelListAddModel(&first, a, 1), MV_OK);  // held twice
    ASSERT_EQ(MV_OSModelListAddModel(&first, b, 2), MV_OK);
    ASSERT_EQ(MV_OSModelListAddModel(&second, a, 3), MV_OK);  // and by a second list

    int32_t count = 0;
    Results results;
    // These results are taken while the model still exists and are read again after it is gone.
    ASSERT_EQ(MV_OSModelListUse(sample.get(), -1, second, 60, 0, 0, 0, 0, &count, &results.r), MV_OK);
    ASSERT_EQ(count, 1);
    // Deletes b directly while the first list still holds it, so that entry goes stale.
    ASSERT_EQ(MV_OSModelDelete(&b), MV_OK);
    Results refused;
    // One stale entry makes the whole search fail, although the other two entries are still
    // usable.
    EXPECT_EQ(MV_OSModelListUse(sample.get(), -1, first, 60, 0, 0, 0, 0, &count, &refused.r), MV_ERR_INTERNAL);
    SearchModel* got = nullptr;
    EXPECT_EQ(MV_OSModelListModel(first, 3, &got), MV_ERR_INTERNAL);
    ASSERT_EQ(MV_OSModelListDelete(&first, 1), MV_OK);  // frees a once, skips b
    EXPECT_EQ(first, nullptr);
    // The results keep the identifier of a model that has gone; the model itself is none.
    double x = 0, y = 0, score = 0;
    int32_t id = 0;
    // Starts as a non-null pointer so that the null expected below must have been written by the
    // call.
    SearchModel* model = reinterpret_cast<SearchModel*>(&x);
    EXPECT_EQ(MV_OSModelListResultEx(results.r, 1, &x, &y, &score, &id, &model), MV_OK);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(model, nullptr);
    // The second list never deleted anything itself: its only model went with the first list, and
    // it has to notice that.
    EXPECT_EQ(MV_OSModelListUse(sample.get(), -1, second, 60, 0, 0, 0, 0, &count, &refused.r), MV_ERR_INTERNAL);
    ASSERT_EQ(MV_OSModelListDelete(&second, 1), MV_OK);
    // The first deletion cleared the handle, so a repeated call meets a null list and is refused.
    EXPECT_EQ(MV_OSModelListDelete(&second, 1), MV_ERR_PARAMETERS);
}

TEST(ModelListFontImage, DrawsEveryModelCentredInItsCell) {
    Image sample = rotatedScene(200, 100, {{8, 8, 0}});
    List list;
    // The widest model (40) and the tallest one (50) are different, so the cell size must come
    // from both.
    MV_OSModelListAddModel(&list.l, train(sample.get(), 8, 8, 40, 30, 2), 1);
    MV_OSModelListAddModel(&list.l, train(sample.get(), 20, 10, 31, 50, 2), 2);
    Image font;
    MV_CreateImage(font.out(), 3, 3, 1);  // replaced
    int32_t cw = 0, ch = 0;
    ASSERT_EQ(MV_OSModelListFontImage(font.out(), list.l, &cw, &ch), MV_OK);
    // The cell is one and a half times the largest width and height: 40 gives 60 and 50 gives 75.
    // Two cells side by side make the image 120 wide.
    EXPECT_EQ(cw, 60);
    EXPECT_EQ(ch, 75);
    ASSERT_EQ(font->width, 120);
    ASSERT_EQ(font->height, 75);
    // Model 0 at (10, 22), model 1 at (60 + 14, 12); white elsewhere.
    std::vector<uint8_t> expected(static_cast<size_t>(120 * 75), 255);
    // Copies the 40 x 30 training area at (8, 8) of the sample. The left margin is (60 - 40) / 2 =
    // 10, and the top one is (75 - 30) / 2 = 22 after rounding down.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) expected[static_cast<size_t>((22 + y) * 120 + 10 + x)] = sample->data[(8 + y) * sample->yInc + 8 + x];
    // The same for the 31 x 50 area at (20, 10): the margins are (60 - 31) / 2 = 14 and (75 - 50)
    // / 2 = 12, and the second cell starts at column 60.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 31; ++x) expected[static_cast<size_t>((12 + y) * 120 + 74 + x)] = sample->data[(10 + y) * sample->yInc + 20 + x];
    EXPECT_EQ(plane(font.get(), 0), expected);
    ModelList* none = nullptr;
    EXPECT_EQ(MV_OSModelListFontImage(font.out(), none, &cw, &ch), MV_ERR_PARAMETERS);
}

}  // namespace
