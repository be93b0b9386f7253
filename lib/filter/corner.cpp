// corner.cpp: corner scores from the spread of gradient directions in each
// cell: directions near a right angle to the dominant one score.
#include "filter/gradients.h"
#include "filter/nonlinear.h"
#include "pixel/point_maps.h"

#include <algorithm>
#include <cstdlib>

namespace mv {
namespace {

// The weight of a bin delta = i - dominant + 63 bins away from the dominant
// one: directions closer than four bins to it, or to its opposite, count 0.
constexpr int32_t deltaWeight(int32_t delta) {
    int32_t d = delta - 63;
    d = d < 0 ? -d : d;
    if (d >= 32) d = 64 - d;
    if (d > 15) d = 32 - d;  // the opposite direction counts as the same
    return d <= 3 ? 0 : d <= 7 ? d - 4 : 4;
}

struct DeltaWeights {
    int32_t w[127];
    constexpr DeltaWeights() : w() {
        for (int32_t i = 0; i < 127; ++i) w[i] = deltaWeight(i);
    }
};
constexpr DeltaWeights kDeltaWeights;

// The score B of one cell's direction histogram (bin = angle code / 4; bin 0
// holds no edge and is ignored): every bin lowered by one, the first largest
// the dominant direction, every bin lowered again, then the largest count
// times its weight.
int64_t cellScore(int32_t* bins) {
    int32_t largest = 0;
    for (int i = 1; i < 64; ++i) {
        bins[i] = std::max(bins[i] - 1, 0);
        largest = std::max(largest, bins[i]);
    }
    int dominant = 1;
    while (bins[dominant] != largest) ++dominant;
    const int32_t* weight = kDeltaWeights.w + 63 - dominant;
    int64_t best = 0;
    for (int i = 1; i < 64; ++i) best = std::max(best, int64_t{std::max(bins[i] - 1, 0)} * weight[i]);
    return best;
}

}  // namespace

int32_t cornerFilter(const MVImage* src, MVImage* dst, int32_t cellWidth, int32_t cellHeight) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
    WorkingImage angles;
    if (int32_t rc = angles.allocate(src->width, src->height, src->planes)) return rc;
    if (int32_t rc = sobelAngle(src, angles.get(), left, top, right, bottom, 16)) return rc;
    static constexpr uint8_t zeros[256] = {};
    mapImage(dst, dst, zeros);
    if (cellWidth == 0 || cellHeight == 0) return MV_ERR_INTERNAL;
    const int32_t cellsX = src->width / cellWidth, cellsY = src->height / cellHeight;
    if (cellsX < 3 || cellsY < 3) return MV_OK;
    // The window of cell (k, j) is the 2 x 2 blocks (k .. k + 1, j .. j + 1)
    // of a grid shifted by half a cell: block (kb, jb) covers the columns from
    // kb * cellWidth - cellWidth / 2 and the lines from jb * cellHeight -
    // cellHeight / 2 on. Each block is counted once, a window adds four.
    const int32_t shiftX = cellWidth / 2, shiftY = cellHeight / 2;
    const auto blocks = static_cast<size_t>(cellsX);
    std::vector<int32_t> upper(blocks * 64), lower(blocks * 64);
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView a = planeView(angles.get(), p), d = planeView(dst, p);
        auto countBlocks = [&](int32_t jb, std::vector<int32_t>& counts) {
            std::fill(counts.begin(), counts.end(), 0);
            for (int32_t y = jb * cellHeight - shiftY; y < (jb + 1) * cellHeight - shiftY; ++y)
                for (int32_t kb = 1; kb < cellsX; ++kb) {
                    int32_t* bins = counts.data() + static_cast<size_t>(kb) * 64;
                    const uint8_t* row = a.at(kb * cellWidth - shiftX, y);
                    for (int32_t x = 0; x < cellWidth; ++x) ++bins[row[static_cast<ptrdiff_t>(x) * a.xStep] >> 2];
                }
        };
        countBlocks(1, lower);
        for (int32_t j = 1; j < cellsY - 1; ++j) {
            std::swap(upper, lower);
            countBlocks(j + 1, lower);
            for (int32_t k = 1; k < cellsX - 1; ++k) {
                int32_t bins[64];
                const int32_t *u = upper.data() + static_cast<size_t>(k) * 64, *l = lower.data() + static_cast<size_t>(k) * 64;
                for (int i = 0; i < 64; ++i) bins[i] = u[i] + u[i + 64] + l[i] + l[i + 64];
                const auto value = static_cast<uint8_t>(std::min<int64_t>(2 * cellScore(bins), 255));
                const int32_t x0 = k * cellWidth, y0 = j * cellHeight;
                for (int32_t y = y0; y < y0 + cellHeight; ++y) {
                    uint8_t* o = d.at(x0, y);
                    for (int32_t x = 0; x < cellWidth; ++x) o[static_cast<ptrdiff_t>(x) * d.xStep] = value;
                }
            }
        }
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_Corner(MVImage* src, MVImage** dest, int32_t cellWidth, int32_t cellHeight) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        if (int32_t rc = prepareDest(*dest, src->width, src->height, src->planes)) return rc;
        return cornerFilter(src, *dest, cellWidth, cellHeight);
    });
}

}  // extern "C"
