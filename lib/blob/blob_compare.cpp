// blob_compare.cpp: finding a reference constellation of blobs among found
// blobs, with its rotation and shift, in whole-number arithmetic.
#include "blob_engine.h"
#include "blob_handles.h"

#include "measure/angle.h"

#include <cstdlib>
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
// area and distance, with the direction from C to M.
struct Fit {
    int32_t blob, entry, direction;
};

}  // namespace

bool compareConstellations(BlobResults& reference, BlobResults& found, int32_t areaTolerance,
                           int32_t distanceTolerance, double angleTolerance, Constellation& best) {
    const std::vector<Spot> refs = spotsOf(reference), spots = spotsOf(found);
    const auto nr = static_cast<int64_t>(refs.size());
    const size_t nf = spots.size();
    int64_t bestCount = 0;
    std::vector<Relation> table;
    std::vector<Fit> fits;
    std::vector<int64_t> distances(nf);
    std::vector<int32_t> directions(nf);
    for (size_t r = 0; r < refs.size(); ++r) {
        table.clear();
        for (size_t s = 0; s < refs.size(); ++s)
            if (s != r)
                table.push_back({refs[s].area, distance(refs[r], refs[s]), direction(refs[r], refs[s])});
        for (size_t c = 0; c < nf; ++c) {
            if (differencePercent(spots[c].area, refs[r].area) >= areaTolerance) continue;
            // What each other found blob fits, seen from C. A blob on C's own
            // centre has no distance to compare and fits nothing.
            fits.clear();
            for (size_t m = 0; m < nf; ++m) {
                if (m == c) continue;
                distances[m] = distance(spots[c], spots[m]);
                directions[m] = direction(spots[c], spots[m]);
                if (distances[m] == 0) continue;
                for (size_t k = 0; k < table.size(); ++k)
                    if (differencePercent(spots[m].area, table[k].area) < areaTolerance &&
                        differencePercent(distances[m], table[k].distance) < distanceTolerance)
                        fits.push_back({static_cast<int32_t>(m), static_cast<int32_t>(k), directions[m]});
            }
            for (const Fit& pair : fits) {
                // Pair C-N against R-S: the signed turn from S's direction to
                // N's, folded into 0..359.
                const int32_t n = pair.blob;
                const int32_t rotation = ((directions[static_cast<size_t>(n)] -
                                           table[static_cast<size_t>(pair.entry)].direction) % 360 + 360) % 360;
                int64_t count = 2;
                for (const Fit& other : fits) {
                    if (other.blob == n) continue;
                    int32_t e = std::abs((other.direction - rotation + 360) % 360 -
                                         table[static_cast<size_t>(other.entry)].direction);
                    if (e > 360) e -= 360;
                    if (e < angleTolerance || e + angleTolerance > 360) ++count;
                }
                // The count is judged after every third blob M; with none
                // there is no judgement.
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
