// blob_compare.cpp: finding a reference constellation of blobs among found
// blobs, with its rotation and shift, in whole-number arithmetic.
#include "blob_engine.h"
#include "blob_handles.h"

#include "measure/angle.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace mv {
namespace {

// A blob as the comparison sees it: truncated centre and area.
struct Spot {
    int64_t x, y;
    int64_t area;
};

std::vector<Spot> spotsOf(BlobResults& list) {
    std::vector<Spot> spots;
    spots.reserve(list.blobs.size());
    for (Blob& b : list.blobs)
        spots.push_back({static_cast<int64_t>(blobCentreX(b)), static_cast<int64_t>(blobCentreY(b)),
                         b.area});
    return spots;
}

int64_t distance(const Spot& a, const Spot& b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    return integerSqrt(dx * dx + dy * dy);
}

// Whole degrees of the direction from a to b.
int32_t direction(const Spot& a, const Spot& b) {
    return static_cast<int32_t>(
        angleFromPoint(static_cast<int32_t>(b.x - a.x), static_cast<int32_t>(b.y - a.y)));
}

// |a - v| x 100 / a in integer division; a is never 0 here.
int64_t differencePercent(int64_t a, int64_t v) { return std::llabs(a - v) * 100 / a; }

// The relation of a reference blob R to another reference blob S.
struct Relation {
    int64_t area, distance;
    int32_t direction;
};

// A found blob M (seen from the candidate C) that fits table entry `entry` by
// area and distance; `turn` is the direction from C to M minus the entry's
// direction, in 0..359.
struct Fit {
    int32_t blob, entry, turn;
};

int32_t fold(int32_t degrees) { return (degrees % 360 + 360) % 360; }

// The angle test on a turn left after taking off the rotation: with x the
// direction C to M less the rotation (in 0..359) and e = |x - direction of
// the entry|, the test "e below the tolerance or e + tolerance above 360" is
// the same as asking it of (x - direction of the entry) folded into 0..359.
// Its passing turns are 0 .. lowEnd - 1 and highStart .. 359.
struct TurnWindow {
    bool pass[360];
    int32_t lowEnd = 0, highStart = 360;
    explicit TurnWindow(double tolerance) {
        for (int32_t b = 0; b < 360; ++b) pass[b] = b < tolerance || b + tolerance > 360;
        while (lowEnd < 360 && pass[lowEnd]) ++lowEnd;
        while (highStart > lowEnd && pass[highStart - 1]) --highStart;
    }
};

// How many fits pass the angle test under each rotation: fits counted by
// turn, as prefix sums over two turns of the circle.
class TurnCounts {
public:
    void build(const std::vector<Fit>& fits) {
        std::fill(std::begin(prefix_), std::end(prefix_), 0);
        for (const Fit& f : fits) {
            ++prefix_[f.turn + 1];
            ++prefix_[f.turn + 361];
        }
        for (int32_t i = 1; i <= 720; ++i) prefix_[i] += prefix_[i - 1];
        total_ = static_cast<int64_t>(fits.size());
    }
    int64_t passing(const TurnWindow& window, int32_t rotation) const {
        if (window.lowEnd >= window.highStart) return total_;
        return prefix_[rotation + window.lowEnd] - prefix_[rotation] + prefix_[rotation + 360] -
               prefix_[rotation + window.highStart];
    }

private:
    int64_t prefix_[721] = {};
    int64_t total_ = 0;
};

// Below this many fits the counts are taken one by one.
constexpr size_t kCountedFits = 48;

}  // namespace

bool compareConstellations(BlobResults& reference, BlobResults& found, int32_t areaTolerance,
                           int32_t distanceTolerance, double angleTolerance, Constellation& best) {
    const std::vector<Spot> refs = spotsOf(reference), spots = spotsOf(found);
    const auto nr = static_cast<int64_t>(refs.size());
    const size_t nf = spots.size();
    const TurnWindow window(angleTolerance);
    int64_t bestCount = 0;
    std::vector<Relation> table;
    std::vector<Fit> fits;
    // Per reference blob: the table entries each found blob fits by area,
    // entries of blob m at areaFits[areaStart[m] .. areaStart[m + 1]).
    std::vector<int32_t> areaFits, areaStart(nf + 1);
    TurnCounts counts;
    for (size_t r = 0; r < refs.size(); ++r) {
        table.clear();
        for (size_t s = 0; s < refs.size(); ++s)
            if (s != r)
                table.push_back({refs[s].area, distance(refs[r], refs[s]), direction(refs[r], refs[s])});
        areaFits.clear();
        for (size_t m = 0; m < nf; ++m) {
            areaStart[m] = static_cast<int32_t>(areaFits.size());
            for (size_t k = 0; k < table.size(); ++k)
                if (differencePercent(spots[m].area, table[k].area) < areaTolerance)
                    areaFits.push_back(static_cast<int32_t>(k));
        }
        areaStart[nf] = static_cast<int32_t>(areaFits.size());
        for (size_t c = 0; c < nf; ++c) {
            if (differencePercent(spots[c].area, refs[r].area) >= areaTolerance) continue;
            // What each other found blob fits, seen from C, in blob order. A
            // blob on C's own centre has no distance to compare and fits nothing.
            fits.clear();
            for (size_t m = 0; m < nf; ++m) {
                if (m == c || areaStart[m] == areaStart[m + 1]) continue;
                const int64_t d = distance(spots[c], spots[m]);
                if (d == 0) continue;
                const int32_t towards = direction(spots[c], spots[m]);
                for (int32_t i = areaStart[m]; i < areaStart[m + 1]; ++i) {
                    const Relation& entry = table[static_cast<size_t>(areaFits[static_cast<size_t>(i)])];
                    if (differencePercent(d, entry.distance) < distanceTolerance)
                        fits.push_back({static_cast<int32_t>(m), areaFits[static_cast<size_t>(i)],
                                        fold(towards - entry.direction)});
                }
            }
            const bool counted = fits.size() >= kCountedFits;
            if (counted) counts.build(fits);
            // fits[group .. groupEnd) are the fits of one found blob N.
            for (size_t group = 0, groupEnd = 0; group < fits.size(); group = groupEnd) {
                while (groupEnd < fits.size() && fits[groupEnd].blob == fits[group].blob) ++groupEnd;
                for (size_t p = group; p < groupEnd; ++p) {
                    // Pair C-N against R-S: the signed turn from S's direction
                    // to N's. Every other blob M then counts once for each
                    // entry it fits within the angle tolerance.
                    const int32_t rotation = fits[p].turn;
                    int64_t count = 2;
                    if (counted) {
                        count += counts.passing(window, rotation);
                        for (size_t q = group; q < groupEnd; ++q)
                            count -= window.pass[fold(fits[q].turn - rotation)] ? 1 : 0;
                    } else {
                        for (size_t q = 0; q < fits.size(); ++q)
                            if ((q < group || q >= groupEnd) && window.pass[fold(fits[q].turn - rotation)]) ++count;
                    }
                    // The count is judged after every third blob M and only
                    // grows, so judging its final value is the same; with no
                    // third blob there is no judgement.
                    if (nf >= 3 && count > bestCount) {
                        bestCount = count;
                        best.score = static_cast<int32_t>(count * 100 / nr);
                        best.rotation = rotation;
                        best.xShift = static_cast<int32_t>(spots[c].x - refs[r].x);
                        best.yShift = static_cast<int32_t>(spots[c].y - refs[r].y);
                    }
                }
            }
        }
    }
    return bestCount > 0;
}

namespace {

int32_t compareResults(BlobResults* reference, BlobResults* found, int32_t areaTolerance,
                       int32_t distanceTolerance, double angleTolerance, int32_t* score,
                       int32_t* rotation, int32_t* xShift, int32_t* yShift) {
    if (reference == nullptr || found == nullptr) return MV_ERR_PARAMETERS;
    if (!isLiveResults(reference) || !isLiveResults(found)) return MV_ERR_INTERNAL;
    if (score == nullptr || rotation == nullptr || xShift == nullptr || yShift == nullptr)
        return MV_ERR_PARAMETERS;
    Constellation best;
    if (compareConstellations(*reference, *found, areaTolerance, distanceTolerance,
                              angleTolerance, best)) {
        *score = best.score;
        *rotation = best.rotation;
        *xShift = best.xShift;
        *yShift = best.yShift;
    }
    return MV_OK;
}

}  // namespace
}  // namespace mv

extern "C" MV_API int32_t MV_BlobCompareResults(BlobResults* reference, BlobResults* found,
                                                int32_t areaTolerance, int32_t distanceTolerance,
                                                double angleTolerance, int32_t* score,
                                                int32_t* rotation, int32_t* xShift,
                                                int32_t* yShift) {
    return mv::guarded([&] {
        return mv::compareResults(reference, found, areaTolerance, distanceTolerance,
                                  angleTolerance, score, rotation, xShift, yShift);
    });
}
