// median.cpp: the in-place 3 x 3 median: each window's median lands at its
// centre through the shift of the whole result by one pixel down and right.
#include "filter/median_kernels.h"
#include "filter/nonlinear.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mv {
namespace {

// The filter over lines of w pixels of s interleaved planes (one plane: s = 1):
// line(y, k) gives line y in contiguous bytes (k = 0, 1, 2 tell apart the
// three lines that are needed at once), write(y, bytes, n, at) stores n bytes
// of line y from byte `at` on.
template <class Line, class Write>
void medianLines(int32_t w, int32_t h, int32_t s, Line line, Write write) {
    const auto bytes = static_cast<size_t>(w) * s;
    const MedianRow medianRow = medianKernels().row;
    // Medians in chunks, so that the kernel's sorted columns stay in the
    // first-level cache.
    constexpr size_t kChunk = 2048;
    std::vector<uint8_t> scratch(3 * (kChunk + 2 * static_cast<size_t>(s))), previous(bytes), current(bytes);
    // Line y of the first pass: medians of the windows starting there, the
    // original bytes from column w - 2 on and on the last two lines. It needs
    // lines y .. y + 2 only, none of them written yet.
    auto firstPass = [&](int32_t y, uint8_t* to) {
        const uint8_t* a = line(y, 0);
        if (y > h - 3 || w < 3) return static_cast<void>(std::copy(a, a + bytes, to));
        const size_t medians = static_cast<size_t>(w - 2) * s;
        const uint8_t *b = line(y + 1, 1), *c = line(y + 2, 2);
        for (size_t at = 0; at < medians; at += kChunk)
            medianRow(a + at, b + at, c + at, s, static_cast<int32_t>(std::min(kChunk, medians - at)), scratch.data(),
                      to + at);
        std::copy(a + medians, a + bytes, to + medians);
    };
    // Line y of the result: its own first pixel, then line y - 1's first
    // pass moved one pixel right.
    firstPass(0, previous.data());
    write(0, previous.data(), bytes, 0);
    for (int32_t y = 1; y < h; ++y) {
        firstPass(y, current.data());
        write(y, current.data(), static_cast<size_t>(s), 0);
        write(y, previous.data(), bytes - static_cast<size_t>(s), static_cast<size_t>(s));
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
                    [&](int32_t y, const uint8_t* from, size_t n, size_t at) {
                        std::copy(from, from + n, lineStart(image, y) + at);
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
            [&](int32_t y, const uint8_t* from, size_t n, size_t at) {
                uint8_t* to = v.at(static_cast<int32_t>(at), y);
                for (size_t i = 0; i < n; ++i) to[static_cast<ptrdiff_t>(i) * v.xStep] = from[i];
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
