// median.cpp: the in-place 3 x 3 median: each window's median lands at its
// centre through the shift of the whole result by one pixel down and right.
#include "filter/nonlinear.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mv {
namespace {

// Medians of the windows whose top-left bytes are 0 .. n - 1 of line a, with
// neighbours s bytes apart (b and c below it, n + 2s bytes each): each column
// is sorted first, and the median of nine is the median of the largest low,
// the middle middle and the smallest high of three columns.
void medianLoop(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict c,
                ptrdiff_t s, int32_t n, uint8_t* __restrict lows, uint8_t* __restrict mids,
                uint8_t* __restrict highs, uint8_t* __restrict out) {
    for (ptrdiff_t i = 0; i < n + 2 * s; ++i) {
        const uint8_t x = a[i], y = b[i], z = c[i];
        const uint8_t lo = std::min(x, y), hi = std::max(x, y);
        lows[i] = std::min(lo, z);
        highs[i] = std::max(hi, z);
        mids[i] = std::max(lo, std::min(hi, z));
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t lo = std::max({lows[i], lows[i + s], lows[i + 2 * s]});
        const uint8_t hi = std::min({highs[i], highs[i + s], highs[i + 2 * s]});
        const uint8_t m0 = mids[i], m1 = mids[i + s], m2 = mids[i + 2 * s];
        const uint8_t mid = std::max(std::min(m0, m1), std::min(std::max(m0, m1), m2));
        out[i] = std::max(std::min(lo, mid), std::min(std::max(lo, mid), hi));
    }
}

// The filter over lines of w pixels of s interleaved planes (one plane: s = 1):
// line(y, k) gives line y in contiguous bytes (k = 0, 1, 2 tell apart the
// three lines that are needed at once), write(y, bytes) stores line y.
template <class Line, class Write>
void medianLines(int32_t w, int32_t h, int32_t s, Line line, Write write) {
    const auto bytes = static_cast<size_t>(w) * s;
    std::vector<uint8_t> sorted(3 * bytes), previous(bytes), current(bytes), out(bytes);
    // Line y of the first pass: medians of the windows starting there, the
    // original bytes from column w - 2 on and on the last two lines. It needs
    // lines y .. y + 2 only, none of them written yet.
    auto firstPass = [&](int32_t y, uint8_t* to) {
        const uint8_t* a = line(y, 0);
        if (y > h - 3 || w < 3) return static_cast<void>(std::copy(a, a + bytes, to));
        const size_t medians = static_cast<size_t>(w - 2) * s;
        medianLoop(a, line(y + 1, 1), line(y + 2, 2), s, static_cast<int32_t>(medians), sorted.data(),
                   sorted.data() + bytes, sorted.data() + 2 * bytes, to);
        std::copy(a + medians, a + bytes, to + medians);
    };
    firstPass(0, previous.data());
    write(0, previous.data());
    for (int32_t y = 1; y < h; ++y) {
        firstPass(y, current.data());
        std::copy(current.begin(), current.begin() + s, out.begin());
        std::copy(previous.begin(), previous.end() - s, out.begin() + s);
        write(y, out.data());
        std::swap(previous, current);
    }
}

}  // namespace

int32_t medianFilter(MVImage* image) {
    const int32_t w = image->width, h = image->height;
    if (w <= 0 || h <= 0 || image->planes <= 0) return MV_OK;
    const int64_t lineBytes = int64_t{w} * image->planes;
    if (isInterleaved(image) && lineBytes <= INT32_MAX / 4 && std::abs(int64_t{image->yInc}) >= lineBytes) {
        // All planes at once: their bytes alternate along a line.
        medianLines(w, h, image->planes, [&](int32_t y, int) -> const uint8_t* { return lineStart(image, y); },
                    [&](int32_t y, const uint8_t* from) {
                        std::copy(from, from + lineBytes, lineStart(image, y));
                    });
        return MV_OK;
    }
    std::vector<uint8_t> copies(3 * static_cast<size_t>(w));
    for (int32_t p = 0; p < image->planes; ++p) {
        const PlaneView v = planeView(image, p);
        medianLines(
            w, h, 1,
            [&](int32_t y, int k) -> const uint8_t* {
                uint8_t* to = copies.data() + static_cast<size_t>(k) * w;
                for (int32_t x = 0; x < w; ++x) to[x] = *v.at(x, y);
                return to;
            },
            [&](int32_t y, const uint8_t* from) {
                for (int32_t x = 0; x < w; ++x) *v.at(x, y) = from[x];
            });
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
