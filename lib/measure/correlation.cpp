// correlation.cpp: cyclic correlations of image lines (best shift and its
// ratio to the weakest), the histogram and line shift measures, and the band
// of strongest column contrast.
#include "histogram.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mv {
namespace {

// Row 0 of plane p as consecutive bytes.
std::vector<uint8_t> firstRow(const MVImage* image, int32_t p) {
    const PlaneView v = planeView(image, p);
    std::vector<uint8_t> row(static_cast<size_t>(std::max(v.width, 0)));
    for (int32_t x = 0; x < v.width; ++x) row[static_cast<size_t>(x)] = *v.at(x, 0);
    return row;
}

// Σ a[i] * b[i] over n bytes, wrapping in 32 bits as the measures do.
uint32_t dot(const uint8_t* a, const uint8_t* b, int32_t n) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += uint32_t{a[i]} * b[i];
    return sum;
}

// Σ over k < n of cyclic[(k + s) mod w] * b[k] for a line `cyclic` of w bytes
// (n <= w), as two straight runs.
uint32_t cyclicDot(const uint8_t* cyclic, int32_t w, int32_t s, const uint8_t* b, int32_t n) {
    const int32_t straight = std::min(n, w - s);
    return dot(cyclic + s, b, straight) + dot(cyclic, b + straight, n - straight);
}

int32_t linearCorrelation(const MVImage* first, const MVImage* second, int32_t* bestShift,
                          double* ratio) {
    if (int32_t rc = CheckImage(second)) return rc;
    if (int32_t rc = CheckImage(first)) return rc;
    if (bestShift == nullptr || ratio == nullptr) return MV_ERR_PARAMETERS;
    if (first->planes != second->planes || second->width > first->width) return MV_ERR_PARAMETERS;
    const int32_t w = first->width, w2 = std::max(second->width, 0);
    std::vector<std::vector<uint8_t>> a, b;
    for (int32_t p = 0; p < first->planes; ++p) {
        a.push_back(firstRow(first, p));
        b.push_back(firstRow(second, p));
    }
    uint32_t best = 0, minimum = static_cast<uint32_t>(w) * 65536u;
    int32_t shift = 0;
    for (int32_t s = 0; s < w; ++s) {
        uint32_t sum = 0;
        // The running sum is compared after each plane's contribution.
        for (size_t p = 0; p < a.size(); ++p) {
            sum += cyclicDot(a[p].data(), w, s, b[p].data(), w2);
            if (sum > best) {
                best = sum;
                shift = s;
            }
            minimum = std::min(minimum, sum);
        }
    }
    *bestShift = shift;
    *ratio = minimum == 0 ? 0.0 : static_cast<double>(best) / static_cast<double>(minimum);
    return MV_OK;
}

int32_t correlate3(const MVImage* first, const MVImage* second, double* result) {
    constexpr int32_t kTableSize = 1500;
    if (int32_t rc = CheckImage(first)) return rc;
    if (int32_t rc = CheckImage(second)) return rc;
    if (result == nullptr) return MV_ERR_PARAMETERS;
    const int32_t w2 = second->width;
    // The sums of the shifts fill a table of 1500, and each shift reads w2
    // bytes of the first image's row.
    if (w2 > kTableSize || first->width < w2) return MV_ERR_PARAMETERS;
    const std::vector<uint8_t> a = firstRow(first, 0), b = firstRow(second, 0);
    uint32_t best = 0;
    int32_t bestShift = 0;
    for (int32_t s = 0; s < w2; ++s) {
        // T(s) = Σ_i b[(i + s) mod w2] * a[i].
        const uint32_t t = cyclicDot(b.data(), w2, s, a.data(), w2);
        if (t > best) {
            best = t;
            bestShift = s;
        }
    }
    *result = best == 0 ? 0.0 : static_cast<double>(int64_t{bestShift} * 360 / w2);
    return MV_OK;
}

// Histogram of plane 0 over the whole image.
void wholeHistogram(const MVImage* image, int32_t* hist) {
    if (image->width <= 0 || image->height <= 0) {
        std::fill(hist, hist + 256, 0);
        return;
    }
    histogramRect(image, 0, 0, image->width - 1, image->height - 1, hist);
}

// The shift s = 1 ... 255 of the largest positive cyclic cross-correlation of
// the two histograms about their means (bin 0 replaced by the mean), the
// smallest s among equals; 0 when none is positive or when the first image has
// fewer than 600 pixels above grey level 0 (`excluded`).
int32_t histogramShift(const MVImage* first, const MVImage* second, bool& excluded) {
    int32_t h1[256], h2[256];
    wholeHistogram(first, h1);
    wholeHistogram(second, h2);
    int64_t aboveZero = 0;
    for (int i = 1; i < 256; ++i) aboveZero += h1[i];
    excluded = aboveZero < 600;
    if (excluded) return 0;
    HistogramStats s1, s2;
    histogramStatistics(h1, 5, 95, s1);
    histogramStatistics(h2, 5, 95, s2);
    const int64_t m1 = s1.mean, m2 = s2.mean;
    h1[0] = s1.mean;
    h2[0] = s2.mean;
    // Σ |H - m| <= n + 65280, so every product and sum fits 64 bits.
    int64_t best = 0;
    int32_t entry = 0;
    for (int32_t s = 1; s < 256; ++s) {
        int64_t c = 0;
        for (int32_t k = 0; k < 256; ++k) c += (h1[(k + s) & 0xFF] - m1) * (h2[k] - m2);
        if (c > best) {
            best = c;
            entry = s;
        }
    }
    return entry;
}

int32_t correlate1(const MVImage* first, const MVImage* second, double* result) {
    if (int32_t rc = CheckImage(first)) return rc;
    if (int32_t rc = CheckImage(second)) return rc;
    if (result == nullptr) return MV_ERR_PARAMETERS;
    // Every plane's histograms are those of plane 0, so every plane gives the
    // same entry and the mean of the entries is that entry.
    bool excluded = false;
    const int32_t entry = histogramShift(first, second, excluded);
    *result = excluded || first->planes <= 0 ? 0.0 : entry * 1.40625;
    return MV_OK;
}

// Column sums of plane 0 band by band; Acc holds the sum of a band's column.
template <class Acc>
int32_t bestBand(const PlaneView& v, int32_t bandHeight) {
    const int32_t w = std::max(v.width, 0);
    std::vector<Acc> columns(static_cast<size_t>(w), 0);
    int64_t best = 0;
    int32_t index = 0, lastBand = 0;
    for (int32_t y = 0; y < v.height; ++y) {
        const int32_t band = y / bandHeight;
        if (band > lastBand) {
            // Row y starts a new band: score the one just completed. The last
            // band of the image is never scored.
            int64_t score = 0;
            for (int32_t j = 0; j + 1 < w; ++j)
                score += std::llabs(static_cast<int64_t>(columns[j]) - static_cast<int64_t>(columns[j + 1]));
            if (score > best) {
                best = score;
                index = band - 1;
            }
            std::fill(columns.begin(), columns.end(), Acc{0});
            lastBand = band;
        }
        const uint8_t* row = v.row(y);
        if (v.xStep == 1)
            for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] += row[x];
        else
            for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] += row[x * v.xStep];
    }
    return index;
}

int32_t autoBand(const MVImage* src, int32_t bandHeight, int32_t* bandIndex) {
    if (int32_t rc = CheckImage(src)) return rc;
    if (bandIndex == nullptr) return MV_ERR_PARAMETERS;
    if (bandHeight == 0) return MV_ERR_INTERNAL;
    // A band's column fits 32 bits while its rows of 255 do: 2^32 - 1 = 255 x 16843009.
    const PlaneView v = planeView(src, 0);
    *bandIndex = std::abs(int64_t{bandHeight}) <= 16843009 ? bestBand<uint32_t>(v, bandHeight)
                                                           : bestBand<uint64_t>(v, bandHeight);
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_LinearCorrelation(MVImage* first, MVImage* second, int32_t* bestShift,
                                    double* ratio) {
    return guarded([&] { return linearCorrelation(first, second, bestShift, ratio); });
}

MV_API int32_t MV_Correlate1(MVImage* first, MVImage* second, double* result) {
    return guarded([&] { return correlate1(first, second, result); });
}

MV_API int32_t MV_Correlate3(MVImage* first, MVImage* second, double* result) {
    return guarded([&] { return correlate3(first, second, result); });
}

MV_API int32_t MV_AutoBand(MVImage* src, int32_t bandHeight, int32_t* bandIndex) {
    return guarded([&] { return autoBand(src, bandHeight, bandIndex); });
}

}  // extern "C"
