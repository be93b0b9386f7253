// colour_region.cpp: colour regions of a profile: adding and removing a
// region around a colour, expanding a profile by the regions around its
// cells, and growing a segment from the dominant cell.
#include "colour/colour_region.h"

#include <vector>

namespace mv {

const CellGeometry& cellGeometry() {
    static const CellGeometry geometry = [] {
        CellGeometry g{};
        auto magnitudeOf = [](int32_t cell) {
            const int32_t a = (cell & 15) * 16, b = ((cell >> 4) & 15) * 16, c = (cell >> 8) * 16;
            return std::sqrt(static_cast<double>(a * a + b * b + c * c));
        };
        int32_t perMagnitude[CellGeometry::kMaxMagnitude + 1] = {};
        for (int32_t cell = 0; cell < kProfileCells; ++cell) ++perMagnitude[static_cast<int32_t>(magnitudeOf(cell))];
        int32_t position = 0;
        for (int32_t w = 0; w <= CellGeometry::kMaxMagnitude + 1; ++w) {
            g.firstOf[w] = static_cast<int16_t>(position);
            if (w <= CellGeometry::kMaxMagnitude) position += perMagnitude[w];
        }
        int16_t next[CellGeometry::kMaxMagnitude + 1];
        std::copy(g.firstOf, g.firstOf + CellGeometry::kMaxMagnitude + 1, next);
        for (int32_t cell = 0; cell < kProfileCells; ++cell) {
            const double m = magnitudeOf(cell);
            const int32_t k = next[static_cast<int32_t>(m)]++;
            g.cell[k] = static_cast<int16_t>(cell);
            g.v0[k] = (cell & 15) * 16;
            g.v1[k] = ((cell >> 4) & 15) * 16;
            g.v2[k] = (cell >> 8) * 16;
            g.magnitude[k] = m;
        }
        return g;
    }();
    return geometry;
}

int32_t checkTolerances(double colourTolerance, int32_t brightnessTolerance) {
    // Written so that a tolerance that is not a number fails too.
    if (!(colourTolerance >= 0 && colourTolerance < 90)) return MV_ERR_PARAMETERS;
    if (brightnessTolerance < 0 || brightnessTolerance > 255) return MV_ERR_PARAMETERS;
    return MV_OK;
}

bool isBlack(int32_t colour) { return (colour & 0xFFFFF0) == 0; }

void expandCounts(const int32_t* in, int32_t* out, double colourTolerance, int32_t brightnessTolerance) {
    // Every addend is positive, so summing in 64 bits and clamping once gives
    // the same cells as saturating at every step.
    std::vector<int64_t> sums(kProfileCells, 0);
    for (int32_t cell = 0; cell < kProfileCells; ++cell) {
        const int32_t count = in[cell];
        if (count <= 0) continue;
        forEachRegionCell(cellColour(cell), colourTolerance, brightnessTolerance,
                          [&](int32_t c) { sums[static_cast<size_t>(c)] += count; });
    }
    for (int32_t cell = 0; cell < kProfileCells; ++cell) out[cell] = saturateCount(sums[static_cast<size_t>(cell)]);
}

namespace {

// The checks of the region exports, in the order of their first step.
int32_t checkRegionArguments(ColourProfile** variable, int32_t colour, double colourTolerance,
                             int32_t brightnessTolerance) {
    if (int32_t rc = checkTolerances(colourTolerance, brightnessTolerance)) return rc;
    if (variable == nullptr || isBlack(colour)) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t addColourRegion(ColourProfile** variable, int32_t colour, int32_t count, double colourTolerance,
                        int32_t brightnessTolerance) {
    if (int32_t rc = checkRegionArguments(variable, colour, colourTolerance, brightnessTolerance)) return rc;
    ColourProfile* profile = nullptr;
    if (int32_t rc = profileInVariable(variable, profile)) return rc;
    int32_t* counts = profile->counts;
    forEachRegionCell(colour, colourTolerance, brightnessTolerance,
                      [&](int32_t c) { counts[c] = saturateCount(int64_t{counts[c]} + count); });
    return MV_OK;
}

// There is nothing to remove from an empty handle, so none is refused rather
// than answered with a new zeroed profile.
int32_t removeColourRegion(ColourProfile** variable, int32_t colour, double colourTolerance,
                           int32_t brightnessTolerance) {
    if (int32_t rc = checkRegionArguments(variable, colour, colourTolerance, brightnessTolerance)) return rc;
    if (int32_t rc = checkProfile(*variable)) return rc;
    int32_t* counts = (*variable)->counts;
    forEachRegionCell(colour, colourTolerance, brightnessTolerance, [&](int32_t c) { counts[c] = 0; });
    return MV_OK;
}

// The checks of expansion, which segmentation shares: a live profile, and
// tolerances in range of which not both are zero (the expansion would then
// change nothing).
int32_t checkExpansion(const ColourProfile* profile, double colourTolerance, int32_t brightnessTolerance) {
    if (int32_t rc = checkProfile(profile)) return rc;
    if (int32_t rc = checkTolerances(colourTolerance, brightnessTolerance)) return rc;
    if (colourTolerance == 0 && brightnessTolerance == 0) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t expandProfile(ColourProfile* profile, double colourTolerance, int32_t brightnessTolerance) {
    if (int32_t rc = checkExpansion(profile, colourTolerance, brightnessTolerance)) return rc;
    expandCounts(profile->counts, profile->counts, colourTolerance, brightnessTolerance);
    return MV_OK;
}

// Cells occupied in `grown` take the input's count, the others become 0;
// returns the sum, which 64 bits hold for any 4096 int32 counts.
int64_t captureInput(int32_t* grown, const int32_t* input) {
    int64_t sum = 0;
    for (int32_t cell = 0; cell < kProfileCells; ++cell) {
        grown[cell] = grown[cell] > 0 ? input[cell] : 0;
        sum += grown[cell];
    }
    return sum;
}

// The result variable receives a new profile, whatever it held: an old one
// stays alive for the caller, as after teaching.
int32_t segmentProfile(const ColourProfile* profile, ColourProfile** result, double colourTolerance,
                       int32_t brightnessTolerance) {
    if (int32_t rc = checkExpansion(profile, colourTolerance, brightnessTolerance)) return rc;
    if (result == nullptr) return MV_ERR_PARAMETERS;
    const int32_t* input = profile->counts;
    const int32_t dominant = static_cast<int32_t>(std::max_element(input, input + kProfileCells) - input);
    std::vector<int32_t> grown(kProfileCells, 0);
    const int32_t seed = input[dominant];
    forEachRegionCell(cellColour(dominant), colourTolerance, brightnessTolerance,
                      [&](int32_t c) { grown[static_cast<size_t>(c)] = seed; });
    int64_t before = seed;
    int64_t captured = captureInput(grown.data(), input);
    // Grow while the captured count rises by more than 1 %. From a positive
    // seed it must rise geometrically within a bounded total; from a seed of 0
    // or below nothing stays occupied, so the next round captures 0 and stops.
    while (before * 101 < captured * 100) {
        expandCounts(grown.data(), grown.data(), colourTolerance, brightnessTolerance);
        before = captured;
        captured = captureInput(grown.data(), input);
    }
    ColourProfile* segment = createProfile();
    std::copy(grown.begin(), grown.end(), segment->counts);
    *result = segment;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_AddColourRegionToProfile(ColourProfile** profile, int32_t colour, int32_t count,
                                           double colourTolerance, int32_t brightnessTolerance) {
    return guarded([&] { return addColourRegion(profile, colour, count, colourTolerance, brightnessTolerance); });
}

MV_API int32_t MV_RemoveColourRegionFromProfile(ColourProfile** profile, int32_t colour, double colourTolerance,
                                                int32_t brightnessTolerance) {
    return guarded([&] { return removeColourRegion(profile, colour, colourTolerance, brightnessTolerance); });
}

MV_API int32_t MV_ExpandColourProfile(ColourProfile* profile, double colourTolerance, int32_t brightnessTolerance) {
    return guarded([&] { return expandProfile(profile, colourTolerance, brightnessTolerance); });
}

MV_API int32_t MV_SegmentProfile(ColourProfile* profile, ColourProfile** result, double colourTolerance,
                                 int32_t brightnessTolerance) {
    return guarded([&] { return segmentProfile(profile, result, colourTolerance, brightnessTolerance); });
}

}  // extern "C"
