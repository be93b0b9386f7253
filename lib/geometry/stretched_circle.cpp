// stretched_circle.cpp: painting the ellipse inscribed in a rectangle, by
// setting a value or adding it with saturation.
#include "ellipse_walk.h"

#include "frame/rows.h"

#include <algorithm>

namespace mv {
namespace {

void setRow(uint8_t* d, ptrdiff_t step, int32_t n, uint8_t value) {
    for (int32_t x = 0; x < n; ++x) d[x * step] = value;
}

// value is already held to -255..255, which saturates exactly as any larger one.
void addRow(uint8_t* d, ptrdiff_t step, int32_t n, int32_t value) {
    for (int32_t x = 0; x < n; ++x) {
        uint8_t& pixel = d[x * step];
        pixel = static_cast<uint8_t>(std::clamp(pixel + value, 0, 255));
    }
}

int32_t drawStretchedCircle(MVImage* image, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t value, bool add) {
    if (NormaliseRoi(image, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    const int32_t addend = std::clamp(value, -255, 255);
    const auto stored = static_cast<uint8_t>(value & 0xFF);
    walkInscribedEllipse(left, top, right, bottom, image->width, [&](int32_t y, int32_t x0, int32_t x1) {
        for (int32_t p = 0; p < image->planes; ++p) {
            const PlaneView v = planeView(image, p);
            if (add)
                addRow(v.at(x0, y), v.xStep, x1 - x0, addend);
            else
                setRow(v.at(x0, y), v.xStep, x1 - x0, stored);
        }
    });
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_DrawStretchedCircle(MVImage* src, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom, int32_t value, int32_t addMode) {
    return guarded([&] {
        if (int32_t rc = CheckImage(src)) return rc;
        return drawStretchedCircle(src, left, top, right, bottom, value, truth(addMode));
    });
}

}  // extern "C"
