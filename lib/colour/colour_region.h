// colour_region.h: the walk over the cells of a colour region, in the order of
// their magnitudes so that the brightness shell is found without testing the
// cells outside it.
#pragma once

#include "colour/colour_profile.h"
#include "measure/angle.h"

#include <algorithm>
#include <cmath>

namespace mv {

// MV_ERR_PARAMETERS unless 0 <= colour tolerance < 90 (a number) and
// 0 <= brightness tolerance <= 255.
int32_t checkTolerances(double colourTolerance, int32_t brightnessTolerance);
// True for a colour whose magnitude truncates below 1: bytes 1 and 2 zero and
// byte 0 below 16.
bool isBlack(int32_t colour);
// The sum, per cell, of the regions around every cell of `in` above 0, each
// weighted by that cell's count; saturated. `in` and `out` may be the same.
void expandCounts(const int32_t* in, int32_t* out, double colourTolerance, int32_t brightnessTolerance);

// The cells in order of their truncated magnitudes, each with its
// representative components and magnitude side by side so that a shell is one
// contiguous run; and the first position of every magnitude.
struct CellGeometry {
    static constexpr int32_t kMaxMagnitude = 416;  // above trunc(sqrt(3) * 240)
    int16_t cell[kProfileCells];
    int32_t v0[kProfileCells], v1[kProfileCells], v2[kProfileCells];  // N2 * 16, N1 * 16, N0 * 16
    double magnitude[kProfileCells];
    int16_t firstOf[kMaxMagnitude + 2];  // first position whose truncated magnitude is at least the index
};
const CellGeometry& cellGeometry();

// Calls visit(cell) once for every cell of the region around `colour`: a cone
// around its direction, cut to a shell of brightness around its magnitude.
// Also defined for the black colour (expansion meets it on cell 0): there the
// shell alone decides.
template <class Visit>
void forEachRegionCell(int32_t colour, double colourTolerance, int32_t brightnessTolerance, Visit visit) {
    const CellGeometry& g = cellGeometry();
    // c2 (byte 2) is plane 0; only c0 loses its low nibble.
    const int32_t c0 = colour & 0xF0, c1 = (colour >> 8) & 0xFF, c2 = (colour >> 16) & 0xFF;
    const double m = std::sqrt(static_cast<double>(c0 * c0 + c1 * c1 + c2 * c2));
    const auto mi = static_cast<int32_t>(m);
    // The shell |mi - trunc(cell magnitude)| < brightness tolerance, as a range of magnitudes.
    const int32_t lowest = std::max(0, mi - brightnessTolerance + 1);
    const int32_t highest = std::min(CellGeometry::kMaxMagnitude, mi + brightnessTolerance - 1);
    // The members are gathered without a branch first (whether a cell lies
    // in the cone follows no pattern along the run), then visited.
    auto shell = [&](auto inCone) {
        if (lowest > highest) return;
        int16_t members[kProfileCells];
        int32_t count = 0;
        for (int32_t k = g.firstOf[lowest]; k < g.firstOf[highest + 1]; ++k) {
            members[count] = g.cell[k];
            count += inCone(k);
        }
        for (int32_t i = 0; i < count; ++i) visit(members[i]);
    };
    if (m == 0) {
        // The black colour: the scaled tolerance is unbounded and the cone
        // test (cell magnitude x m <= 0) holds for every cell.
        shell([](int32_t) { return true; });
        return;
    }
    const double t = std::min(colourTolerance * 128 / m, 45.0);
    if (t < 0.001 && brightnessTolerance == 0) {
        visit((c2 >> 4) << 8 | (c1 >> 4) << 4 | c0 >> 4);
        return;
    }
    const double coneK = m * std::cos(degreesToRadians(t));
    shell([&](int32_t at) {
        const double cellM = g.magnitude[at];
        // The plane-0 nibble pairs with c2 and the plane-2 nibble with c0.
        return (cellM * m <= 0) | (g.v0[at] * c0 + g.v1[at] * c1 + g.v2[at] * c2 > cellM * coneK);
    });
}

}  // namespace mv
