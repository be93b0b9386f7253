// band_profile.cpp: column profiles of bands of rows, their bars and spaces,
// and the band loop that both band stages run.
#include "band_readers.h"

#include <algorithm>
#include <cmath>

namespace mv::barcode {

namespace {

// Rows summed in 32 bits before they are folded into the 64-bit profile.
constexpr int32_t kRowsPerFold = 1 << 24;

// Texture and flat images give profiles below these: a symbol has at least
// this mean contrast per row between its darkest and brightest column.
constexpr int64_t kMinContrastPerRow = 16;
// A turn of the profile counts only when it moves a sixth of the range.
constexpr int64_t kTurnFraction = 6;

// The position in [a, b] where the profile crosses `level` going from the
// extreme at a towards the one at b, in pixel-edge coordinates.
double crossing(const int64_t* at, int32_t a, int32_t b, double level, bool falling) {
    int32_t i = a;
    while (i + 1 < b && (falling ? static_cast<double>(at[i + 1]) >= level
                                 : static_cast<double>(at[i + 1]) <= level))
        ++i;
    const double u = static_cast<double>(at[i]), v = static_cast<double>(at[i + 1]);
    const double f = u == v ? 0.5 : (u - level) / (u - v);
    return i + 0.5 + std::clamp(f, 0.0, 1.0);
}

}  // namespace

void bandProfile(const PlaneView& plane, int32_t y0, int32_t y1, std::vector<int64_t>& profile) {
    const size_t width = static_cast<size_t>(plane.width);
    profile.assign(width, 0);
    std::vector<uint32_t> sums(width);
    for (int32_t y = y0; y <= y1;) {
        const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + kRowsPerFold, int64_t{y1} + 1));
        std::fill(sums.begin(), sums.end(), 0u);
        for (; y < end; ++y) {
            const uint8_t* row = plane.row(y);
            if (plane.xStep == 1) {
                for (size_t x = 0; x < width; ++x) sums[x] += row[x];
            } else {
                for (size_t x = 0; x < width; ++x) sums[x] += row[static_cast<ptrdiff_t>(x) * plane.xStep];
            }
        }
        for (size_t x = 0; x < width; ++x) profile[x] += sums[x];
    }
    if (profile.empty()) return;
    const int64_t low = *std::min_element(profile.begin(), profile.end());
    for (int64_t& v : profile) v -= low;
}

void profileElements(const std::vector<int64_t>& profile, int64_t rows,
                     std::vector<Element>& elements) {
    elements.clear();
    const int32_t w = static_cast<int32_t>(profile.size());
    if (w < 2) return;
    const int64_t* at = profile.data();
    const int64_t range = *std::max_element(profile.begin(), profile.end());
    if (range < kMinContrastPerRow * rows) return;
    const int64_t turn = range / kTurnFraction;
    // Alternating maxima (spaces) and minima (bars), each one a turn of the
    // profile by more than `turn` from the one before.
    struct Extreme {
        int32_t pos;
        int64_t value;
    };
    std::vector<Extreme> extremes;
    bool seekingMax = at[0] * 2 >= range;
    if (!seekingMax) elements.push_back({0.0, 0.0});
    Extreme cur{0, at[0]};
    for (int32_t i = 1; i < w; ++i) {
        const int64_t v = at[i];
        if (seekingMax ? v > cur.value : v < cur.value) {
            cur = {i, v};
        } else if (seekingMax ? v < cur.value - turn : v > cur.value + turn) {
            extremes.push_back(cur);
            seekingMax = !seekingMax;
            cur = {i, v};
        }
    }
    extremes.push_back(cur);
    // Edges halfway in level between neighbouring extremes.
    double begin = 0.0;
    for (size_t k = 0; k + 1 < extremes.size(); ++k) {
        const Extreme a = extremes[k], b = extremes[k + 1];
        const double level = 0.5 * static_cast<double>(a.value + b.value);
        const double edge = crossing(at, a.pos, b.pos, level, a.value > b.value);
        elements.push_back({begin, edge - begin});
        begin = edge;
    }
    elements.push_back({begin, w - begin});
}

void mirrorElements(const std::vector<Element>& forward, int32_t width,
                    std::vector<Element>& mirrored) {
    mirrored.clear();
    if (forward.empty()) return;
    // The list must begin with a space: a bar at the right end gets an empty
    // space before it.
    if (forward.size() % 2 == 0) mirrored.push_back({0.0, 0.0});
    for (auto e = forward.rbegin(); e != forward.rend(); ++e)
        mirrored.push_back({width - (e->start + e->width), e->width});
}

namespace {

using ProfileReader = bool (*)(const std::vector<Element>&, std::string&, int32_t&);

// Bands k = 0 ... 12 of rows trunc(k B) ... trunc(k B) + trunc(span B) with
// B = height / 14, each band's end held inside the image; then the whole
// image, always or only while nothing was read.
void runBands(const PlaneView& plane, ReadingState& state, double span, int32_t symbology,
              ProfileReader reader, bool wholeAlways) {
    std::vector<int64_t> profile;
    std::vector<Element> forward, backward;
    std::string text;
    auto readBand = [&](int32_t y0, int32_t y1) {
        bandProfile(plane, y0, y1, profile);
        profileElements(profile, int64_t{y1} - y0 + 1, forward);
        for (bool mirrored : {false, true}) {
            if (mirrored) mirrorElements(forward, plane.width, backward);
            int32_t position = 0;
            if (!reader(mirrored ? backward : forward, text, position)) continue;
            // A mirrored position counts columns from 1 at the right edge.
            acceptText(state, text, mirrored ? kBandBackward : kBandForward,
                       mirrored ? position + 1 : position, symbology, SecondRule::Agreeing);
            return;
        }
    };
    const int32_t height = plane.height;
    const double b = height / 14.0;
    for (int32_t k = 0; k <= 12; ++k) {
        const int64_t y0 = static_cast<int64_t>(std::trunc(k * b));
        const int64_t y1 = std::min<int64_t>(y0 + static_cast<int64_t>(std::trunc(span * b)), height - 1);
        readBand(static_cast<int32_t>(y0), static_cast<int32_t>(y1));
    }
    if (wholeAlways || !state.anything()) readBand(0, height - 1);
}

}  // namespace

void runCode39BandStage(const PlaneView& plane, ReadingState& state) {
    runBands(plane, state, 2.0, kCode39, readCode39Profile, false);
}

void runNumericBandStage(const PlaneView& plane, ReadingState& state) {
    runBands(plane, state, 1.0, kNumeric, readNumericProfile, true);
}

}  // namespace mv::barcode
