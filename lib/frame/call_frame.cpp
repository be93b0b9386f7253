// call_frame.cpp: the shared validators, the rectangle rule and the stopwatch.
#include "frame.h"

#include <algorithm>
#include <chrono>

namespace mv {

int32_t CheckImage(const MVImage* src) {
    if (src == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    if (src->data == nullptr) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t CheckImageAndDest(const MVImage* src, MVImage** dest) {
    if (src == nullptr || dest == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    if (*dest == nullptr) *dest = createEmptyImage();
    if (!IsRegisteredImage(*dest)) return MV_ERR_INTERNAL;
    if (src->data == nullptr) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t CheckTwoImagesAndDest(const MVImage* a, const MVImage* b, MVImage** dest) {
    if (a == nullptr || b == nullptr || dest == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(a) || !IsRegisteredImage(b)) return MV_ERR_INTERNAL;
    if (*dest == nullptr) *dest = createEmptyImage();
    if (!IsRegisteredImage(*dest)) return MV_ERR_INTERNAL;
    if (a->data == nullptr || b->data == nullptr) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t NormaliseRoi(const MVImage* image, int32_t& left, int32_t& top, int32_t& right,
                     int32_t& bottom) {
    if (left < 0) return MV_ERR_PARAMETERS;
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        // A record whose size was set to a negative value fails below either
        // way; clamping keeps width - 1 from overflowing.
        right = std::max(image->width, 0) - 1;
        bottom = std::max(image->height, 0) - 1;
    }
    if (left >= image->width || right < left || top < 0) return MV_ERR_PARAMETERS;
    if (top >= image->height || bottom < top || right < 0 || right >= image->width ||
        bottom >= image->height)
        return MV_ERR_PARAMETERS;
    return MV_OK;
}

namespace {
using Clock = std::chrono::steady_clock;
// Start count and frequency of the stopwatch; a zero frequency means "never reset".
struct Stopwatch {
    Clock::time_point start{};
    bool started = false;
} stopwatch;
}  // namespace

}  // namespace mv

extern "C" {

MV_API int32_t MV_ResetTimeMicroSeconds(void) {
    mv::stopwatch.start = mv::Clock::now();
    mv::stopwatch.started = true;
    return 1;  // steady_clock is the monotonic high-resolution counter here
}

MV_API double MV_GetTimeMicroSeconds(void) {
    if (!mv::stopwatch.started) return 0.0;
    return std::chrono::duration<double>(mv::Clock::now() - mv::stopwatch.start).count();
}

}  // extern "C"
