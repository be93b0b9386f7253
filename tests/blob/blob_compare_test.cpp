// blob_compare_test.cpp: finding a constellation of blobs again, shifted and
// turned, and the comparison's result codes.
#include "blob/blob_engine.h"
#include "measure/angle.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using mvtest::Image;

struct Disc {
    int32_t x, y, radius;
};

// Discs of 255 on 0; a disc drawn around an integer centre has that centre.
Image discs(const std::vector<Disc>& list, int32_t size = 300) {
    return mvtest::makeImage(size, size, 1, [&](int32_t x, int32_t y, int32_t) {
        for (const Disc& d : list)
            if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= d.radius * d.radius) return 255;
        return 0;
    });
}

// Five discs of clearly different sizes at offsets from (150, 150), as given
// or turned about the centre (offsets rounded to whole pixels).
std::vector<Disc> constellation(const std::vector<std::pair<int32_t, int32_t>>& offsets, int32_t dx = 0,
                                int32_t dy = 0) {
    // Radius i belongs to offset i, so a list may hold at most five offsets, and its order must be
    // the same in the upright and turned versions.
    const int32_t radii[] = {3, 5, 7, 9, 11};
    std::vector<Disc> list;
    for (size_t i = 0; i < offsets.size(); ++i)
        list.push_back({150 + dx + offsets[i].first, 150 + dy + offsets[i].second, radii[i]});
    return list;
}
const std::vector<std::pair<int32_t, int32_t>> kUpright = {{0, 0}, {-74, 7}, {-26, -89}, {76, 79}, {70, -64}};
// Turned by x cos 20 - y sin 20 and x sin 20 + y cos 20: (-74, 7) goes to (-71.9, -18.7), rounded
// to (-72, -19). With y growing downwards that is clockwise on the screen.
const std::vector<std::pair<int32_t, int32_t>> kTurnedPlus20 = {{0, 0}, {-72, -19}, {6, -93}, {44, 100}, {88, -36}};
const std::vector<std::pair<int32_t, int32_t>> kTurnedMinus20 = {{0, 0}, {-67, 32}, {-55, -75}, {98, 48}, {44, -84}};

class Blobs {
public:
    explicit Blobs(const Image& image) {
        int32_t count = 0;
        MV_BlobUse(image.get(), &results_, 128, 255, 0, 0, 0, 0, &count);
    }
    // The destructor deletes the results, so a copy would hand the same list to
    // MV_DeleteBlobResults a second time.
    Blobs(const Blobs&) = delete;
    Blobs& operator=(const Blobs&) = delete;
    ~Blobs() { MV_DeleteBlobResults(&results_); }
    BlobResults* get() const { return results_; }

private:
    BlobResults* results_ = nullptr;
};

struct Outcome {
    // Zero is a valid rotation and shift, so the fields start at -1, which shows whether a call
    // wrote to them at all.
    int32_t score = -1, rotation = -1, xShift = -1, yShift = -1;
    bool operator==(const Outcome&) const = default;
};

Outcome compare(const Blobs& reference, const Blobs& found) {
    Outcome o;
    EXPECT_EQ(MV_BlobCompareResults(reference.get(), found.get(), 10, 5, 5.0, &o.score, &o.rotation,
                                    &o.xShift, &o.yShift),
              MV_OK);
    return o;
}

TEST(BlobCompare, FindsTheConstellationShiftedAndTurned) {
    const Image upright = discs(constellation(kUpright));
    const Blobs reference(upright);
    struct Case {
        const char* what;
        std::vector<Disc> found;
        Outcome expected;
    };
    // A score of 100 means all five blobs were matched. The first listed blob (-26, -89) has its
    // +20 copy at (6, -93), which gives a shift of (32, -4) even though the centre disc stays in
    // place. A turn of -20 is reported as 340.
    const Case cases[] = {
        {"itself", constellation(kUpright), {100, 0, 0, 0}},
        {"shifted by (7, -3)", constellation(kUpright, 7, -3), {100, 0, 7, -3}},
        // The shift is that of the first listed reference blob (offset
        // (-26, -89): its lowest row comes first) against its turned copy.
        {"turned by +20 degrees", constellation(kTurnedPlus20), {100, 20, 6 + 26, -93 + 89}},
        {"turned by -20 degrees", constellation(kTurnedMinus20), {100, 340, -55 + 26, -75 + 89}},
        {"turned and shifted", constellation(kTurnedMinus20, -9, 12), {100, 340, -55 + 26 - 9, -75 + 89 + 12}},
    };
    for (const Case& c : cases) {
        const Image image = discs(c.found);
        const Blobs found(image);
        EXPECT_EQ(compare(reference, found), c.expected) << c.what;
    }
}

TEST(BlobCompare, TooFewFoundBlobsLeaveTheOutputsAlone) {
    const Image upright = discs(constellation(kUpright));
    // A match needs a pair and a third blob to test it with. With two blobs the call still returns
    // MV_OK, and the outputs keep their -1.
    const Image two = discs({{100, 100, 11}, {200, 150, 9}});
    const Blobs reference(upright), found(two);
    EXPECT_EQ(compare(reference, found), Outcome{});
}

TEST(BlobCompare, BlobsSharingACentreAreSkippedNotDividedBy) {
    // A ring with a disc in its hole: both have the centre (150, 150).
    Image image = mvtest::makeImage(300, 300, 1, [](int32_t x, int32_t y, int32_t) {
        const int32_t r2 = (x - 150) * (x - 150) + (y - 150) * (y - 150);
        if (r2 <= 9 || (r2 >= 100 && r2 <= 196)) return 255;
        if ((x - 60) * (x - 60) + (y - 90) * (y - 90) <= 25) return 255;
        if ((x - 230) * (x - 230) + (y - 200) * (y - 200) <= 64) return 255;
        return 0;
    });
    const Blobs list(image);
    // The score of 100 needs all four blobs. The ring and its inner disc do not count each other,
    // so taking either as reference finds three at most; a full count comes from an outside disc,
    // which has the other three at distances above 0.
    EXPECT_EQ(compare(list, list), (Outcome{100, 0, 0, 0}));
}

// The comparison's steps as written (one table per reference blob, every
// triple of found blobs), with its two mends: the rotation is the signed turn
// folded into 0..359, and pairs at distance 0 are skipped.
Outcome literalComparison(const BlobResults& reference, const BlobResults& found, int32_t areaTol,
                          int32_t distTol, double angleTol) {
    struct Spot {
        int64_t x, y, area;
    };
    auto spots = [](const BlobResults& list) {
        std::vector<Spot> out;
        for (const Blob& b : list.blobs) {
            int64_t sx = 0, sy = 0;
            mv::forEachRun(b, [&](const BlobRun& r) {
                for (int32_t x = r.x0; x <= r.x1; ++x) {
                    sx += x;
                    sy += r.y;
                }
            });
            // Centres are cut to whole pixels before any distance or direction is taken, so blobs
            // with slightly different true centres can still end up at distance 0.
            out.push_back({static_cast<int64_t>(static_cast<double>(sx) / b.area),
                           static_cast<int64_t>(static_cast<double>(sy) / b.area), b.area});
        }
        return out;
    };
    // Distances are cut to whole pixels as well: an offset of (1, 1) gives 1, and 0 comes out only
    // for equal centres.
    auto dist = [](const Spot& a, const Spot& b) {
        return static_cast<int64_t>(std::sqrt(static_cast<double>((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y))));
    };
    auto dir = [](const Spot& a, const Spot& b) {
        return static_cast<int32_t>(mv::angleFromPoint(static_cast<int32_t>(b.x - a.x), static_cast<int32_t>(b.y - a.y)));
    };
    // The difference is a whole percentage of the first argument, which must not be 0. diff(100,
    // 109) is 9 and passes a tolerance of 10, while diff(100, 110) is 10 and fails. The order
    // matters: diff(50, 54) is 8 but diff(54, 50) is 7.
    auto diff = [](int64_t u, int64_t v) { return std::llabs(u - v) * 100 / u; };
    const std::vector<Spot> refs = spots(reference), finds = spots(found);
    Outcome out;
    int64_t best = 0;
    for (size_t r = 0; r < refs.size(); ++r) {
        struct Entry {
            int64_t area, distance;
            int32_t direction;
        };
        std::vector<Entry> table;
        for (size_t s = 0; s < refs.size(); ++s)
            if (s != r) table.push_back({refs[s].area, dist(refs[r], refs[s]), dir(refs[r], refs[s])});
        for (size_t c = 0; c < finds.size(); ++c) {
            if (diff(finds[c].area, refs[r].area) >= areaTol) continue;
            for (size_t n = 0; n < finds.size(); ++n) {
                if (n == c) continue;
                const int64_t d = dist(finds[c], finds[n]);
                if (d == 0) continue;
                for (const Entry& j : table) {
                    if (diff(finds[n].area, j.area) >= areaTol || diff(d, j.distance) >= distTol) continue;
                    // The pair c and n fixes the turn to be tested. % keeps the sign of a negative
                    // number in C++, so a difference of -20 needs the second step to become 340.
                    const int32_t rotation = ((dir(finds[c], finds[n]) - j.direction) % 360 + 360) % 360;
                    // The pair itself counts as two matched blobs; the loop below looks for
                    // further ones that fit the same turn.
                    int64_t count = 2;
                    for (size_t m = 0; m < finds.size(); ++m) {
                        if (m == c || m == n) continue;
                        const int64_t d2 = dist(finds[c], finds[m]);
                        if (d2 != 0)
                            for (const Entry& k : table) {
                                if (diff(finds[m].area, k.area) >= areaTol || diff(d2, k.distance) >= distTol) continue;
                                // The found direction is turned back before it is compared.
                                // Directions 358 and 2 give e = 356, and with a tolerance of 5 the
                                // sum 361 exceeds 360, so the pair counts as close across the zero
                                // direction.
                                int32_t e = std::abs((dir(finds[c], finds[m]) - rotation + 360) % 360 - k.direction);
                                if (e > 360) e -= 360;
                                if (e < angleTol || e + angleTol > 360) ++count;
                            }
                        // This sits inside the loop over third blobs, so fewer than three found
                        // blobs store nothing. A third blob that does not fit still lets the
                        // pair's count of 2 be stored. Only a higher count replaces a result, so
                        // the earliest of equal matches wins.
                        if (count > best) {
                            best = count;
                            out = {static_cast<int32_t>(count * 100 / static_cast<int64_t>(refs.size())), rotation,
                                   static_cast<int32_t>(finds[c].x - refs[r].x), static_cast<int32_t>(finds[c].y - refs[r].y)};
                        }
                    }
                }
            }
        }
    }
    return out;
}

TEST(BlobCompare, ListsOfLookAlikeBlobsMatchTheLiteralSteps) {
    std::mt19937 rng(31);
    for (int trial = 0; trial < 12; ++trial) {
        // Discs of two sizes, some touching or nested so that centres coincide.
        auto make = [&] {
            std::vector<Disc> list;
            const int n = 4 + static_cast<int>(rng() % 12);
            for (int i = 0; i < n; ++i)
                list.push_back({20 + static_cast<int32_t>(rng() % 160), 20 + static_cast<int32_t>(rng() % 160),
                                rng() % 3 == 0 ? 4 : 2});
            return discs(list, 200);
        };
        const Image a = make(), b = trial % 3 == 0 ? make() : make();
        const Blobs ra(a), rb(b);
        // The tolerances run from narrow to extreme. At 400 degrees no direction is refused, and
        // one blob can match several table entries and push the score above 100. At -1 no
        // direction is accepted, so the count stays at the 2 of the pair.
        for (auto [areaTol, distTol, angleTol] :
             {std::tuple{10, 5, 5.0}, std::tuple{30, 20, 20.0}, std::tuple{200, 100, 400.0}, std::tuple{10, 5, -1.0}}) {
            // Both sides start from -1, so when the literal steps store nothing the engine must
            // leave its outputs alone too.
            Outcome engine;
            EXPECT_EQ(MV_BlobCompareResults(ra.get(), rb.get(), areaTol, distTol, angleTol, &engine.score,
                                            &engine.rotation, &engine.xShift, &engine.yShift),
                      MV_OK);
            EXPECT_EQ(engine, literalComparison(*ra.get(), *rb.get(), areaTol, distTol, angleTol))
                << "trial " << trial << ", tolerances " << areaTol << " " << distTol << " " << angleTol;
        }
    }
}

TEST(BlobCompare, ResultCodes) {
    const Image image = discs(constellation(kUpright));
    const Blobs live(image);
    auto stale = std::make_unique<Blobs>(image);
    // The address is taken while the list is alive and used after stale.reset() has deleted it;
    // the call must report this as MV_ERR_INTERNAL, unlike a null list.
    BlobResults* gone = stale->get();
    stale.reset();
    int32_t v = 0;
    struct Case {
        const char* what;
        BlobResults *reference, *found;
        int32_t* out;
        int32_t expected;
    };
    const Case cases[] = {
        {"none reference", nullptr, live.get(), &v, MV_ERR_PARAMETERS},
        {"none found", live.get(), nullptr, &v, MV_ERR_PARAMETERS},
        {"deleted reference", gone, live.get(), &v, MV_ERR_INTERNAL},
        {"deleted found", live.get(), gone, &v, MV_ERR_INTERNAL},
        {"none out-address", live.get(), live.get(), nullptr, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MV_BlobCompareResults(c.reference, c.found, 10, 5, 5, &v, &v, c.out, &v), c.expected) << c.what;
}

}  // namespace
