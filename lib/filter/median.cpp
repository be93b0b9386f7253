// median.cpp: the in-place 3 x 3 median: each window's median lands at its
// centre through the shift of the whole result by one pixel down and right.
#include "filter/nonlinear.h"

#include <algorithm>
#include <vector>

namespace mv {
namespace {

// Medians of the windows whose top-left pixels are columns 0 .. n - 1 of line
// a (b and c below it hold n + 2 bytes each): each column is sorted first, and
// the median of nine is the median of the largest low, the middle middle and
// the smallest high of three columns.
void medianLoop(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict c,
                int32_t n, uint8_t* __restrict lows, uint8_t* __restrict mids, uint8_t* __restrict highs,
                uint8_t* __restrict out) {
    for (int32_t i = 0; i < n + 2; ++i) {
        const uint8_t x = a[i], y = b[i], z = c[i];
        const uint8_t lo = std::min(x, y), hi = std::max(x, y);
        lows[i] = std::min(lo, z);
        highs[i] = std::max(hi, z);
        mids[i] = std::max(lo, std::min(hi, z));
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t lo = std::max({lows[i], lows[i + 1], lows[i + 2]});
        const uint8_t hi = std::min({highs[i], highs[i + 1], highs[i + 2]});
        const uint8_t m0 = mids[i], m1 = mids[i + 1], m2 = mids[i + 2];
        const uint8_t mid = std::max(std::min(m0, m1), std::min(std::max(m0, m1), m2));
        out[i] = std::max(std::min(lo, mid), std::min(std::max(lo, mid), hi));
    }
}

}  // namespace

int32_t medianFilter(MVImage* image) {
    const int32_t w = image->width, h = image->height;
    if (w <= 0 || h <= 0) return MV_OK;
    const auto n = static_cast<size_t>(w);
    // Line y of the first pass: medians of the windows starting there, the
    // original bytes from column w - 2 on and on the last two lines.
    std::vector<uint8_t> lines(3 * n), sorted(3 * n), previous(n), current(n), out(n);
    for (int32_t p = 0; p < image->planes; ++p) {
        const PlaneView v = planeView(image, p);
        auto read = [&](int32_t y, uint8_t* to) {
            if (v.xStep == 1) return static_cast<void>(std::copy(v.row(y), v.row(y) + w, to));
            for (int32_t x = 0; x < w; ++x) to[x] = *v.at(x, y);
        };
        auto write = [&](int32_t y, const uint8_t* from) {
            if (v.xStep == 1) return static_cast<void>(std::copy(from, from + w, v.row(y)));
            for (int32_t x = 0; x < w; ++x) *v.at(x, y) = from[x];
        };
        auto firstPass = [&](int32_t y, uint8_t* to) {
            read(y, to);
            if (y > h - 3 || w < 3) return;
            read(y + 1, lines.data() + n);
            read(y + 2, lines.data() + 2 * n);
            medianLoop(to, lines.data() + n, lines.data() + 2 * n, w - 2, sorted.data(), sorted.data() + n,
                       sorted.data() + 2 * n, lines.data());
            std::copy(lines.data(), lines.data() + (w - 2), to);
        };
        firstPass(0, previous.data());
        write(0, previous.data());
        // Lines below read the image before it is written: line y's first-pass
        // values need lines y .. y + 2 only.
        for (int32_t y = 1; y < h; ++y) {
            firstPass(y, current.data());
            out[0] = current[0];
            std::copy(previous.begin(), previous.end() - 1, out.begin() + 1);
            write(y, out.data());
            std::swap(previous, current);
        }
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_MedianFilter(MVImage* image) {
    return guarded([&] {
        if (int32_t rc = CheckImage(image)) return rc;
        return medianFilter(image);
    });
}

}  // extern "C"
