// hough_reference.h: slow reference accumulators of the two line transforms,
// written straight from their formulas with 64-bit counts, for the tests.
#pragma once

#include "measure/hough.h"
#include "morvane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace houghref {

struct Rect {
    int32_t left, top, right, bottom;
};

inline int pixel(const MVImage* image, int64_t x, int64_t y, int64_t p) {
    return image->data[y * image->yInc + x * image->xInc + p * image->planeInc];
}

// 1024 * rho of pixel (x, y) in column l about the centre (cx, cy).
inline int64_t rho1024(int l, int64_t x, int64_t y, int64_t cx, int64_t cy) {
    const int64_t dx = x - cx, dy = y - cy;
    if (l == 0) return -1023 * dx;
    // The general formula below would give 1024 here, since tan 0 = 0 and k = 1, so the factor
    // 1023 has to be written out.
    if (l == 90) return -1023 * dy;
    const int64_t n = mv::houghDither(static_cast<int32_t>(x), static_cast<int32_t>(y), l);
    if (l == 45) return -724 * (dy + dx) + n;
    if (l == 135) return 724 * (dx - dy) + n;
    const double theta = (l - 90) * (1.0 / 180) * 3.141592653589793;
    // k is the cosine and t * k the sine. Each is scaled and truncated toward zero before it is
    // multiplied: for l = 91 they become 1023 and 17, not 1023.84 and 17.87.
    const double t = std::tan(theta), k = 1 / std::sqrt(t * t + 1);
    return static_cast<int64_t>(1024 * t * k) * dx - static_cast<int64_t>(1024 * k) * dy;
}

// Row-major counts, bin l + 180 r; rows outside 0 ... 2g count in bin 0.
struct Accumulator {
    int64_t g = 0;
    std::vector<uint64_t> counts;
    int64_t rows() const { return 2 * g + 1; }
    void add(int l, int64_t rho, uint64_t vote) {
        // Rounds to the nearest row with halves toward zero: a rho of 512 gives row g, 513 gives g
        // + 1 and -513 gives g - 1.
        const int64_t r = g + (rho >= 1 ? (rho + 511) / 1024 : (rho - 511) / 1024);
        counts[r >= 0 && r <= 2 * g ? static_cast<size_t>(l + 180 * r) : 0] += vote;
    }
};

inline Accumulator emptyAccumulator(Rect r) {
    const double w = r.right - r.left + 1.0, h = r.bottom - r.top + 1.0;
    Accumulator a;
    // For 100 x 100 pixels this is (141.42 + 1) / 2 = 71.2, so g = 71 and there are 143 rows.
    a.g = static_cast<int64_t>((std::sqrt(w * w + h * h) + 1) * 0.5);
    a.counts.assign(static_cast<size_t>(180 * a.rows()), 0);
    return a;
}

// The accumulator image of columns startAngle + 90 ... endAngle + 90.
inline std::vector<uint8_t> image(const Accumulator& a, int32_t startAngle, int32_t endAngle) {
    auto inRange = [&](int l) { return l >= startAngle + 90 && l <= endAngle + 90; };
    // The maximum is taken over the chosen columns alone, so narrowing the range can rescale the
    // image. With no votes there it stays 0, and the guard below leaves an all-zero image instead
    // of dividing by zero.
    uint64_t max = 0;
    for (size_t i = 0; i < a.counts.size(); ++i)
        if (inRange(static_cast<int>(i % 180))) max = std::max(max, a.counts[i]);
    std::vector<uint8_t> out(a.counts.size(), 0);
    for (size_t i = 0; i < a.counts.size(); ++i)
        if (max != 0 && inRange(static_cast<int>(i % 180)))
            out[i] = static_cast<uint8_t>(255 * a.counts[i] / max);
    return out;
}

// The plain transform's image: plane-0 pixels above the threshold vote v.
inline std::vector<uint8_t> plain(const MVImage* src, Rect r, int32_t threshold, int32_t startAngle,
                                  int32_t endAngle) {
    Accumulator a = emptyAccumulator(r);
    const int64_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int64_t y = r.top; y <= r.bottom; ++y)
        for (int64_t x = r.left; x <= r.right; ++x) {
            const int v = pixel(src, x, y, 0);
            if (v <= threshold) continue;
            for (int l = 0; l < 180; ++l) a.add(l, rho1024(l, x, y, cx, cy), static_cast<uint64_t>(v));
        }
    return image(a, startAngle, endAngle);
}

// The enhanced transform's image for a rectangle already given its margin:
// plane after plane, each image merged by maximum.
inline std::vector<uint8_t> enhanced(const MVImage* src, Rect r, int32_t threshold,
                                     int32_t startAngle, int32_t endAngle) {
    // The accumulator is not cleared between planes: the image taken after plane 1 contains the
    // votes of planes 0 and 1.
    Accumulator a = emptyAccumulator(r);
    std::vector<uint8_t> out(a.counts.size(), 0);
    const int64_t rw = r.right - r.left + 1, rh = r.bottom - r.top + 1;
    const int64_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double ex = static_cast<double>(rw) / 2 + r.left + 0.5, ratio = static_cast<double>(rh) / static_cast<double>(rw);
    for (int p = 0; p < src->planes; ++p) {
        for (int64_t y = r.top; y <= r.bottom; ++y) {
            // Only pixels in an ellipse inside the rectangle vote; in its middle row sqrt(e) /
            // ratio is about rw / 2. For the rectangle 1, 1, 2, 1, e is 0 and ex is 2.5, so x0 and
            // x1 are both 2 and one pixel is visited.
            const int64_t e = rh * rh / 4 - (y - cy) * (y - cy);
            if (e < 0) continue;
            const int64_t x0 = std::max<int64_t>(r.left, static_cast<int64_t>(ex - std::sqrt(double(e)) / ratio));
            const int64_t x1 = std::min<int64_t>(r.right, static_cast<int64_t>(ex + std::sqrt(double(e)) / ratio));
            for (int64_t x = x0; x <= x1; ++x) {
                // Reads one pixel beyond (x, y) on every side, which is why the rectangle must
                // already have its margin.
                auto P = [&](int i, int j) { return pixel(src, x + i, y + j, p); };
                const int ay = 3 * (P(-1, -1) + P(1, -1) - P(-1, 1) - P(1, 1)) + 10 * (P(0, -1) - P(0, 1));
                const int ax = 3 * (P(-1, -1) + P(-1, 1) - P(1, -1) - P(1, 1)) + 10 * (P(-1, 0) - P(1, 0));
                const int64_t m = std::abs(ax) + std::abs(ay);
                if (m <= 16 * int64_t{threshold}) continue;
                // The angle lies in -180 ... 180 degrees, so o starts in 0 ... 360 and one
                // subtraction leaves at most 180. The modulo below brings n, which runs from -3 to
                // 183, back into 0 ... 179.
                int o = static_cast<int>(180.49 - 57.29577951308232 * std::atan2(ax, ay));
                if (o >= 180) o -= 180;
                for (int n = o - 3; n <= o + 3; ++n) {
                    const int column = (n + 180) % 180;
                    // The seven votes weigh 1, 2, 3, 4, 3, 2 and 1 quarters of m. The doubling
                    // acts on the truncated value: m = 6 with weight 1 gives 1, then 2, not 3.
                    int64_t w = (4 - std::abs(n - o)) * m * 256 / 1024;
                    if (o == 44 || o == 46 || o == 134 || o == 136) w *= 2;
                    if (o == 45 || o == 135) w = (4 - std::abs(n - o)) * m * 256 / 2048;
                    a.add(column, rho1024(column, x, y, cx, cy), static_cast<uint64_t>(w));
                }
            }
        }
        const std::vector<uint8_t> now = image(a, startAngle, endAngle);
        for (size_t i = 0; i < out.size(); ++i) out[i] = std::max(out[i], now[i]);
    }
    return out;
}

// Handles for the checks: a registered image without pixels, and the address
// of an image that has been deleted.
struct BadSources {
    MVImage* noPixels = nullptr;
    MVImage* unregistered = nullptr;
    BadSources() {
        MV_CreateEmptyImage(&noPixels);
        MVImage* stale = nullptr;
        MV_CreateEmptyImage(&stale);
        // Keeps the address in a second variable before the deletion. It is only for passing to
        // calls, since it no longer points at an image that may be read.
        unregistered = stale;
        MV_DeleteImage(&stale);
    }
    ~BadSources() { MV_DeleteImage(&noPixels); }
    BadSources(const BadSources&) = delete;
    BadSources& operator=(const BadSources&) = delete;
};

}  // namespace houghref
