// correlation.cpp: model statistics, the correlation score and the scan.
#include "search/correlation.h"

#include "frame/cpu.h"

#include <algorithm>
#include <cstring>

namespace mv {

// Scores a model against an image by grey-value correlation. modelStatistics reduces the model
// once to pixels, masks and sums. The scans then visit the offsets row by row: scoreWith rejects
// hopeless ones from two probe pixels, a kernel forms the image sums, and scoreFromSums turns them
// into 0..100. The kernel is a template parameter, so the portable and SSSE3 paths share the scan
// and differ only in summation. Scans read the statistics without changing them.
ModelStats modelStatistics(const MVImage* model) {
    ModelStats m;
    m.width = model->width;
    m.height = model->height;
    const PlaneView v = planeView(model, 0);
    m.pixels.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    m.mask.resize(m.pixels.size());
    int32_t lowest = 256, highest = -1;
    for (int32_t y = 0; y < m.height; ++y)
        for (int32_t x = 0; x < m.width; ++x) {
            const uint8_t w = *v.at(x, y);
            const size_t k = static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x);
            m.pixels[k] = w;
            m.mask[k] = w != 0;
            m.pixels16.push_back(static_cast<int16_t>(w));
            // All 16 bits are set for a kept pixel, so the SSSE3 kernel can apply the mask with a
            // plain AND.
            m.mask16.push_back(static_cast<int16_t>(w != 0 ? -1 : 0));
            if (w == 0) continue;
            ++m.n;
            m.sw += w;
            m.sww += int64_t{w} * w;
            if (w < lowest) {
                lowest = w;
                m.lowX = x;
                m.lowY = y;
            }
            if (w > highest) {
                highest = w;
                m.highX = x;
                m.highY = y;
            }
        }
    m.valid = m.n > 0 && m.n <= kMaxModelPixels;
    m.dense = m.n == static_cast<int64_t>(m.pixels.size());
    // An invalid model leaves range and dm at 0, which is why scoreWith tests valid before it uses
    // them.
    if (!m.valid) return m;
    m.lowest = lowest;
    m.highest = highest;
    m.range = highest - lowest;
    // n squared times the variance. Pixels 10 and 20 give n 2, sw 30, sww 500, so dm is 1000 - 900
    // = 100; a flat model gives 0.
    m.dm = m.n * m.sww - m.sw * m.sw;
    return m;
}

int32_t scoreFromSums(const ModelStats& m, uint32_t sv, uint32_t svv, uint32_t swv) {
    const int64_t varI = m.n * int64_t{svv} - int64_t{sv} * int64_t{sv};
    const double di = static_cast<double>(varI) * static_cast<double>(m.dm);
    // Both factors are whole numbers, so this catches a flat model or flat image area before the
    // division by zero.
    if (di <= 0.01) return 0;
    const int64_t c = m.n * int64_t{swv} - int64_t{sv} * m.sw;
    // An inverted pattern has a negative c, and squaring it would turn it into a good score.
    if (c < 0) return 0;
    const double s = 100.0 * static_cast<double>(c) * static_cast<double>(c) / di;
    return s >= 100.0 ? 100 : static_cast<int32_t>(s);
}

CorrelationSums correlationSumsPortable(const uint8_t* at, ptrdiff_t stride, const ModelStats& m) {
    uint32_t sv = 0, svv = 0, swv = 0;
    const auto w = static_cast<size_t>(m.width);
    for (int32_t y = 0; y < m.height; ++y) {
        const uint8_t* row = at + y * stride;
        const uint8_t* model = m.pixels.data() + static_cast<size_t>(y) * w;
        if (m.dense) {
            for (size_t x = 0; x < w; ++x) {
                const uint32_t v = row[x];
                sv += v;
                svv += v * v;
                swv += model[x] * v;
            }
        } else {
            const uint8_t* mask = m.mask.data() + static_cast<size_t>(y) * w;
            for (size_t x = 0; x < w; ++x) {
                // A masked pixel becomes 0 and so adds nothing to any of the sums.
                const uint32_t v = row[x] * uint32_t{mask[x]};
                sv += v;
                svv += v * v;
                swv += model[x] * v;
            }
        }
    }
    return {sv, svv, swv};
}

namespace {

// Score at one offset with the given sums kernel, the quick rejection first.
template <SumsKernel Sums>
int32_t scoreWith(const ModelStats& m, const uint8_t* at, ptrdiff_t stride) {
    if (!m.valid) return 0;
    // Probes the image where the model is brightest and darkest. With a range of 100 the
    // difference must be at least 26; a flat model probes the same pixel twice and is rejected.
    const int32_t h = at[m.highY * stride + m.highX];
    const int32_t l = at[m.lowY * stride + m.lowX];
    if (!(h - l > m.range / 4)) return 0;
    const CorrelationSums s = Sums(at, stride, m);
    return scoreFromSums(m, s.sv, s.svv, s.swv);
}

template <SumsKernel Sums>
ScanBest scanWith(const uint8_t* image, ptrdiff_t stride, int32_t width, int32_t height, const ModelStats& m,
                  int32_t stop, uint8_t* map, ptrdiff_t mapStride) {
    ScanBest best;
    const int32_t mapW = width - m.width + 1, mapH = height - m.height + 1;
    if (mapW <= 0 || mapH <= 0 || m.width <= 0 || m.height <= 0) return best;
    if (map != nullptr)
        for (int32_t y = 0; y < mapH; ++y) std::memset(map + y * mapStride, 0, static_cast<size_t>(mapW));
    for (int32_t y = 0; y < mapH; ++y)
        for (int32_t x = 0; x < mapW; ++x) {
            const int32_t s = scoreWith<Sums>(m, image + y * stride + x, stride);
            if (map != nullptr) map[y * mapStride + x] = static_cast<uint8_t>(s);
            if (s > best.score) {
                best = {s, x, y};
                // Tested only on a new best. Scores end at 100, so a stop of 100 scans every
                // offset.
                if (s > stop) return best;
            }
        }
    return best;
}

}  // namespace

int32_t scoreAt(const ModelStats& m, const uint8_t* at, ptrdiff_t stride) {
    return cpuHasSsse3() ? scoreWith<correlationSumsSsse3>(m, at, stride)
                         : scoreWith<correlationSumsPortable>(m, at, stride);
}

ScanBest scanImagePortable(const uint8_t* image, ptrdiff_t stride, int32_t width, int32_t height,
                           const ModelStats& m, int32_t stop, uint8_t* map, ptrdiff_t mapStride) {
    return scanWith<correlationSumsPortable>(image, stride, width, height, m, stop, map, mapStride);
}

ScanBest scanImage(const uint8_t* image, ptrdiff_t stride, int32_t width, int32_t height,
                   const ModelStats& m, int32_t stop, uint8_t* map, ptrdiff_t mapStride) {
    // The kernel is chosen once per scan, so the loop over the offsets carries no CPU test.
    if (cpuHasSsse3()) return scanWith<correlationSumsSsse3>(image, stride, width, height, m, stop, map, mapStride);
    return scanWith<correlationSumsPortable>(image, stride, width, height, m, stop, map, mapStride);
}

ScanBest scanRecord(const MVImage* image, const ModelStats& m, int32_t stop, MVImage* map) {
    return scanImage(image->data, image->yInc, image->width, image->height, m, stop,
                     map != nullptr ? map->data : nullptr, map != nullptr ? map->yInc : 0);
}

}  // namespace mv
