// profile_reference.h: what the colour-profile tests share: an owned profile
// handle, the cell of a pixel and slow references for regions, expansion and
// segmentation written straight from their definitions.
#pragma once

#include "measure/angle.h"
#include "support/images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mvtest {

using Counts = std::array<int32_t, 4096>;

// Deletes the held profile when it goes out of scope.
class Profile {
public:
    Profile() = default;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    ~Profile() { MV_DeleteColourProfile(&p_); }
    ColourProfile* get() const { return p_; }
    ColourProfile** out() { return &p_; }
    // The counts, read through the handle as callers may.
    int32_t* counts() const { return reinterpret_cast<int32_t*>(p_); }
    Counts table() const {
        Counts c{};
        std::copy(counts(), counts() + 4096, c.begin());
        return c;
    }
    void set(const Counts& c) {
        if (p_ == nullptr) MV_AddColourRegionToProfile(&p_, 0xF00000, 0, 0, 0);
        std::copy(c.begin(), c.end(), counts());
    }

private:
    ColourProfile* p_ = nullptr;
};

// Memory that looks like a profile but was never handed out by the library.
struct ForeignProfile {
    int32_t counts[4096] = {};
    ColourProfile* get() { return reinterpret_cast<ColourProfile*>(counts); }
};

// Cell of pixel (x, y): plane 0 in the top nibble.
inline int32_t cellAt(const MVImage* image, int32_t x, int32_t y) {
    int32_t cell = 0;
    for (int32_t p = 0; p < image->planes; ++p)
        cell = cell << 4 | image->data[ptrdiff_t{y} * image->yInc + ptrdiff_t{x} * image->xInc +
                                       ptrdiff_t{p} * image->planeInc] >> 4;
    return cell;
}

// The cells of the region around `colour`, step by step as defined.
inline std::vector<bool> referenceRegion(int32_t colour, double tolerance, int32_t brightness) {
    const int32_t c0 = ((colour & 0xFF) >> 4) * 16, c1 = (colour >> 8) & 0xFF, c2 = (colour >> 16) & 0xFF;
    const double M = std::sqrt(double(c0 * c0 + c1 * c1 + c2 * c2));
    const int32_t Mi = static_cast<int32_t>(M);
    const double t = M == 0 ? 45 : std::min(tolerance * 128 / M, 45.0);
    const double K = M * std::cos(mv::degreesToRadians(t));
    std::vector<bool> region(4096, false);
    if (t < 0.001 && brightness == 0) {
        region[static_cast<size_t>((c2 / 16) * 256 + (c1 / 16) * 16 + c0 / 16)] = true;
        return region;
    }
    for (int32_t n0 = 0; n0 < 16; ++n0)
        for (int32_t n1 = 0; n1 < 16; ++n1)
            for (int32_t n2 = 0; n2 < 16; ++n2) {
                const int32_t V2 = n0 * 16, V1 = n1 * 16, V0 = n2 * 16;
                const double m = std::sqrt(double(V0 * V0 + V1 * V1 + V2 * V2));
                const bool shell = std::abs(Mi - static_cast<int32_t>(m)) < brightness;
                const bool cone = m * M <= 0 || V0 * c0 + V1 * c1 + V2 * c2 > m * K;
                region[static_cast<size_t>(n0 * 256 + n1 * 16 + n2)] = shell && cone;
            }
    return region;
}

inline int32_t cellColourOf(int32_t cell) {
    return (cell >> 8) * 16 << 16 | ((cell >> 4) & 15) * 16 << 8 | (cell & 15) * 16;
}

inline int32_t clampCount(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

inline Counts referenceExpand(const Counts& in, double tolerance, int32_t brightness) {
    std::vector<int64_t> sums(4096, 0);
    for (int32_t cell = 0; cell < 4096; ++cell) {
        if (in[cell] <= 0) continue;
        const std::vector<bool> region = referenceRegion(cellColourOf(cell), tolerance, brightness);
        for (size_t c = 0; c < 4096; ++c)
            if (region[c]) sums[c] += in[cell];
    }
    Counts out{};
    for (size_t c = 0; c < 4096; ++c) out[c] = clampCount(sums[c]);
    return out;
}

inline Counts referenceSegment(const Counts& in, double tolerance, int32_t brightness) {
    size_t dominant = 0;
    for (size_t c = 1; c < 4096; ++c)
        if (in[c] > in[dominant]) dominant = c;
    int64_t d = in[dominant];
    Counts grown{};
    const std::vector<bool> region = referenceRegion(cellColourOf(static_cast<int32_t>(dominant)), tolerance, brightness);
    for (size_t c = 0; c < 4096; ++c) grown[c] = region[c] ? in[dominant] : 0;
    auto capture = [&] {
        int64_t e = 0;
        for (size_t c = 0; c < 4096; ++c) {
            grown[c] = grown[c] > 0 ? in[c] : 0;
            e += grown[c];
        }
        return e;
    };
    int64_t e = capture();
    while (d * 101 < e * 100) {
        grown = referenceExpand(grown, tolerance, brightness);
        d = e;
        e = capture();
    }
    return grown;
}

}  // namespace mvtest
