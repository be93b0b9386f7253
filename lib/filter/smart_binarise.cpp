// smart_binarise.cpp: adaptive binarisation: a threshold per tile from the
// tile's grey range, spread by a second set of tiles shifted by half a tile.
#include "filter/neighbourhood.h"
#include "filter/nonlinear.h"
#include "geometry/affine.h"

#include <algorithm>
#include <vector>

namespace mv {
namespace {

inline int64_t floorHalf(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
inline int64_t floorQuarter(int64_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// Pass 2 on n cells of a line with the tile's threshold t: an empty cell takes
// t (mid when t is 0 too), a held one the truncated mean with a non-zero t.
void mergeCells(int32_t* __restrict cell, int64_t n, int32_t t, int32_t mid) {
    if (t == 0) {
        for (int64_t i = 0; i < n; ++i) cell[i] = cell[i] == 0 ? mid : cell[i];
        return;
    }
    for (int64_t i = 0; i < n; ++i)
        cell[i] = cell[i] == 0 ? t : static_cast<int32_t>((int64_t{cell[i]} + t) / 2);
}

// The output of n packed pixels: 255 or 0 where the cell holds a threshold.
void thresholdPixels(const uint8_t* __restrict in, const int32_t* __restrict cell, uint8_t* __restrict out,
                     int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t t = cell[i];
        const uint8_t v = in[i] >= t ? uint8_t{255} : uint8_t{0};
        out[i] = t != 0 ? v : out[i];
    }
}

// The threshold map over the rectangle (one 32-bit cell a pixel) and the
// rules that fill it.
struct ThresholdMap {
    int32_t left, top, right, bottom;
    int64_t minContrast, lower, upper;
    std::vector<int32_t> cells;

    // The cells of line y, from column left on.
    int32_t* row(int64_t y) { return cells.data() + (y - top) * static_cast<int64_t>(right - left); }

    // A tile's threshold from its lowest and highest quarter values: hi is 0
    // when every pixel has the same quarter value.
    int32_t tileThreshold(const PlaneView& s, int64_t x0, int64_t x1, int64_t y0, int64_t y1) const {
        uint8_t lowest = 255, highest = 0;
        const auto n = static_cast<int32_t>(x1 - x0);
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* line = s.at(static_cast<int32_t>(x0), static_cast<int32_t>(y));
            if (s.xStep == 1) {
                for (int32_t i = 0; i < n; ++i) {
                    lowest = std::min(lowest, line[i]);
                    highest = std::max(highest, line[i]);
                }
                continue;
            }
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t v = line[static_cast<ptrdiff_t>(i) * s.xStep];
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        }
        const int lo = lowest >> 2;
        const int hi = (highest >> 2) == lo ? 0 : highest >> 2;
        if (hi - lo <= floorQuarter(minContrast)) return 0;
        // The lower limit first, then the upper, even when they cross.
        return static_cast<int32_t>(std::min(std::max<int64_t>(2 * (lo + hi), lower), upper));
    }

    // Calls tile(x0, x1, y0, y1) for the tiles centred from (firstX, firstY)
    // on, one filter size apart, while centres lie before right - hx and
    // bottom - hy; tiles are clipped to the rectangle without its last
    // column and line.
    template <class Tile>
    void forTiles(int64_t firstX, int64_t firstY, int64_t sizeX, int64_t sizeY, Tile tile) const {
        const int64_t hx = sizeX / 2, hy = sizeY / 2;
        for (int64_t cy = firstY; cy < bottom - hy; cy += sizeY) {
            const int64_t y0 = std::max<int64_t>(cy - hy, top), y1 = std::min<int64_t>(cy - hy + sizeY, bottom);
            for (int64_t cx = firstX; cx < right - hx; cx += sizeX) {
                const int64_t x0 = std::max<int64_t>(cx - hx, left), x1 = std::min<int64_t>(cx - hx + sizeX, right);
                tile(x0, x1, y0, y1);
            }
        }
    }
};

}  // namespace

int32_t smartBinarise(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t filterSizeX, int32_t filterSizeY, int32_t minContrast,
                      int32_t lowerThreshold, int32_t upperThreshold) {
    WorkingImage hold;
    if (src != dst) src = separateSource(src, dst, hold);
    ThresholdMap map{left, top, right, bottom, minContrast, lowerThreshold, upperThreshold, {}};
    map.cells.assign(static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top), 0);
    const auto mid = static_cast<int32_t>(floorHalf(int64_t{lowerThreshold} + upperThreshold));
    const int64_t sizeX = filterSizeX, sizeY = filterSizeY;
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        map.forTiles(left + sizeX / 2, top + sizeY / 2, sizeX, sizeY,
                     [&](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
                         const int32_t t = map.tileThreshold(s, x0, x1, y0, y1);
                         for (int64_t y = y0; y < y1; ++y)
                             std::fill(map.row(y) + (x0 - left), map.row(y) + (x1 - left), t);
                     });
        map.forTiles(left + sizeX, top + sizeY, sizeX, sizeY, [&](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
            const int32_t t = map.tileThreshold(s, x0, x1, y0, y1);
            for (int64_t y = y0; y < y1; ++y) mergeCells(map.row(y) + (x0 - left), x1 - x0, t, mid);
        });
        for (int32_t y = top; y < bottom; ++y) {
            const int32_t* cell = map.row(y);
            if (s.xStep == 1 && d.xStep == 1) {
                thresholdPixels(s.at(left, y), cell, d.at(left, y), right - left);
                continue;
            }
            for (int32_t x = left; x < right; ++x)
                if (const int32_t t = cell[x - left]; t != 0) *d.at(x, y) = *s.at(x, y) >= t ? 255 : 0;
        }
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_SmartBinarise(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t FilterSizeX, int32_t FilterSizeY, int32_t MinContrast,
                                int32_t LowerThreshold, int32_t UpperThreshold) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        MVImage* dst = *dest;
        if (int32_t rc = allocateIfEmpty(dst, src, src->planes)) return rc;
        if (int32_t rc = NormaliseRoi(src, left, top, right, bottom)) return rc;
        if (FilterSizeX < 1 || FilterSizeY < 1) return MV_ERR_PARAMETERS;
        if (dst->width != src->width || dst->height != src->height) return MV_ERR_DIMENSIONS;
        if (dst->planes != 1 && dst->planes != 3) return MV_ERR_DIMENSIONS;
        if (dst->planes > src->planes) return MV_ERR_DIMENSIONS;
        return smartBinarise(src, dst, left, top, right, bottom, FilterSizeX, FilterSizeY, MinContrast,
                             LowerThreshold, UpperThreshold);
    });
}

}  // extern "C"
