// ring_contrast.cpp: the spread of gradient magnitudes on an elliptical ring,
// from the 10 % to the 90 % point of their histogram, for judging focus and
// edge strength.
#include "filter/sobel.h"
#include "geometry/ellipse_walk.h"

#include <algorithm>

namespace mv {
namespace {

constexpr int32_t kChunk = 512;

int32_t annularContrast(const MVImage* src, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, int32_t thickness, int32_t* contrast) {
    if (int32_t rc = CheckImage(src)) return rc;
    if (contrast == nullptr) return MV_ERR_PARAMETERS;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    const PlaneView v = planeView(src, 0);
    uint32_t bins[256] = {};
    uint16_t magnitudes[kChunk];
    walkEllipticalRing(left, top, right, bottom, thickness, v.width, v.height,
                       [&](int32_t y, int32_t x0, int32_t x1) {
                           // Column width - 1 has no right neighbour: left out.
                           x0 = std::max(x0, 1);
                           x1 = std::min(x1, v.width - 1);
                           for (int32_t x = x0; x < x1; x += kChunk) {
                               const int32_t end = std::min(x1, x + kChunk);
                               sobelMagnitudeRow(v, y, x, end, magnitudes);
                               for (int32_t i = 0; i < end - x; ++i) ++bins[magnitudes[i] & 0xFF];
                           }
                       });
    int64_t n = 0;
    for (uint32_t count : bins) n += count;
    // low from bin 0; high from low + 1 with the running sum continued. An
    // empty ring gives 0 and 1; a low of 255 leaves high at 128.
    int32_t low = 127, high = 128, i = 0;
    int64_t running = 0;
    for (; i < 256; ++i) {
        running += bins[i];
        if (running >= n / 10) {
            low = i;
            break;
        }
    }
    for (++i; i < 256; ++i) {
        running += bins[i];
        if (running >= 9 * n / 10) {
            high = i;
            break;
        }
    }
    *contrast = high - low;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_AnnularContrast(MVImage* src, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, int32_t thickness, int32_t* contrast) {
    return guarded([&] { return annularContrast(src, left, top, right, bottom, thickness, contrast); });
}

}  // extern "C"
