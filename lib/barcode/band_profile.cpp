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

// The position in [a, b] where the profile crosses the level halfway between
// its values at a and b, going from the extreme at a towards the one at b,
// in pixel-edge coordinates. The walk compares twice each value with the sum
// of the two extremes, in integers.
double crossing(const int64_t* at, int32_t a, int32_t b) {
    const int64_t twiceLevel = at[a] + at[b];
    int32_t i = a;
    if (at[a] > at[b]) {
        while (i + 1 < b && 2 * at[i + 1] >= twiceLevel) ++i;
    } else {
        while (i + 1 < b && 2 * at[i + 1] <= twiceLevel) ++i;
    }
    const double level = 0.5 * static_cast<double>(twiceLevel);
    const double u = static_cast<double>(at[i]), v = static_cast<double>(at[i + 1]);
    const double f = u == v ? 0.5 : (u - level) / (u - v);
    return i + 0.5 + std::clamp(f, 0.0, 1.0);
}

// Adds row y of the plane to 32-bit column sums.
void addRow(const PlaneView& plane, int32_t y, uint32_t* sums) {
    const uint8_t* row = plane.row(y);
    const size_t width = static_cast<size_t>(plane.width);
    if (plane.xStep == 1) {
        for (size_t x = 0; x < width; ++x) sums[x] += row[x];
    } else {
        for (size_t x = 0; x < width; ++x) sums[x] += row[static_cast<ptrdiff_t>(x) * plane.xStep];
    }
}

void subtractMinimum(std::vector<int64_t>& profile) {
    if (profile.empty()) return;
    const int64_t low = *std::min_element(profile.begin(), profile.end());
    for (int64_t& v : profile) v -= low;
}

// Snapshot entries (8 bytes each) beyond which bands are summed one by one.
constexpr size_t kMaxSnapshotEntries = size_t{1} << 25;

}  // namespace

void bandProfile(const PlaneView& plane, int32_t y0, int32_t y1, std::vector<int64_t>& profile) {
    const size_t width = static_cast<size_t>(plane.width);
    profile.assign(width, 0);
    std::vector<uint32_t> sums(width);
    for (int32_t y = y0; y <= y1;) {
        const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + kRowsPerFold, int64_t{y1} + 1));
        std::fill(sums.begin(), sums.end(), 0u);
        for (; y < end; ++y) addRow(plane, y, sums.data());
        for (size_t x = 0; x < width; ++x) profile[x] += sums[x];
    }
    subtractMinimum(profile);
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
    // profile by more than `turn` from the one before; as each extreme is
    // settled, the edge between it and the one before it lies where the
    // profile crosses the level halfway between them.
    bool seekingMax = at[0] * 2 >= range;
    if (!seekingMax) elements.push_back({0.0, 0.0});
    int32_t curPos = 0, lastPos = -1;
    int64_t cur = at[0];
    double begin = 0.0;
    auto settle = [&] {
        if (lastPos >= 0) {
            const double edge = crossing(at, lastPos, curPos);
            elements.push_back({begin, edge - begin});
            begin = edge;
        }
        lastPos = curPos;
    };
    for (int32_t i = 1; i < w; ++i) {
        const int64_t v = at[i];
        if (seekingMax ? v > cur : v < cur) {
            cur = v;
            curPos = i;
        } else if (seekingMax ? v < cur - turn : v > cur + turn) {
            settle();
            seekingMax = !seekingMax;
            cur = v;
            curPos = i;
        }
    }
    settle();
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

BandProfiles::BandProfiles(const PlaneView& plane, std::vector<int32_t> boundaries)
    : plane_(plane), width_(static_cast<size_t>(std::max(plane.width, 0))) {
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    // Snapshots only while they stay small beside the image; else each band
    // is summed on its own.
    if (boundaries.size() * width_ > kMaxSnapshotEntries) return;
    boundaries_ = boundaries;
    sums_.assign(boundaries_.size() * width_, 0);
    std::vector<uint32_t> running(width_, 0);
    std::vector<int64_t> base(width_, 0);
    int32_t folded = 0;
    size_t next = 0;
    for (int32_t y = 0; next < boundaries_.size(); ++y) {
        // Snapshot of the rows above y.
        while (next < boundaries_.size() && boundaries_[next] == y) {
            int64_t* snap = &sums_[next * width_];
            for (size_t x = 0; x < width_; ++x) snap[x] = base[x] + running[x];
            ++next;
        }
        if (next == boundaries_.size() || y >= plane.height) break;
        addRow(plane, y, running.data());
        if (++folded == kRowsPerFold) {
            for (size_t x = 0; x < width_; ++x) base[x] += running[x];
            std::fill(running.begin(), running.end(), 0u);
            folded = 0;
        }
    }
}

void BandProfiles::profile(int32_t y0, int32_t y1, std::vector<int64_t>& out) const {
    const auto a = std::lower_bound(boundaries_.begin(), boundaries_.end(), y0);
    const auto b = std::lower_bound(boundaries_.begin(), boundaries_.end(), y1 + 1);
    if (a == boundaries_.end() || b == boundaries_.end() || *a != y0 || *b != y1 + 1) {
        bandProfile(plane_, y0, y1, out);
        return;
    }
    const int64_t* top = &sums_[static_cast<size_t>(a - boundaries_.begin()) * width_];
    const int64_t* bottom = &sums_[static_cast<size_t>(b - boundaries_.begin()) * width_];
    out.resize(width_);
    for (size_t x = 0; x < width_; ++x) out[x] = bottom[x] - top[x];
    subtractMinimum(out);
}

BandRows bandRows(int32_t height, double span, int32_t k) {
    // B = height / 14; a band's end is held inside the image.
    const double b = height / 14.0;
    const int64_t y0 = static_cast<int64_t>(std::trunc(k * b));
    const int64_t y1 = std::min<int64_t>(y0 + static_cast<int64_t>(std::trunc(span * b)), height - 1);
    return {static_cast<int32_t>(y0), static_cast<int32_t>(y1)};
}

std::vector<int32_t> bandBoundaries(int32_t height) {
    std::vector<int32_t> rows{0, height};
    for (double span : {kCode39Span, kNumericSpan})
        for (int32_t k = 0; k < kBands; ++k) {
            const BandRows band = bandRows(height, span, k);
            rows.push_back(band.y0);
            rows.push_back(band.y1 + 1);
        }
    return rows;
}

namespace {

using ProfileReader = bool (*)(const std::vector<Element>&, std::string&, int32_t&);

// Bands k = 0 ... 12, each read forward and then mirrored; then the whole
// image, always or only while nothing was read.
void runBands(const BandProfiles& bands, int32_t width, int32_t height, ReadingState& state,
              double span, int32_t symbology, ProfileReader reader, bool wholeAlways) {
    std::vector<int64_t> profile;
    std::vector<Element> forward, backward;
    std::string text;
    auto readBand = [&](int32_t y0, int32_t y1) {
        bands.profile(y0, y1, profile);
        profileElements(profile, int64_t{y1} - y0 + 1, forward);
        for (bool mirrored : {false, true}) {
            if (mirrored) mirrorElements(forward, width, backward);
            int32_t position = 0;
            if (!reader(mirrored ? backward : forward, text, position)) continue;
            // A mirrored position counts columns from 1 at the right edge.
            acceptText(state, text, mirrored ? kBandBackward : kBandForward,
                       mirrored ? position + 1 : position, symbology, SecondRule::Agreeing);
            return;
        }
    };
    for (int32_t k = 0; k < kBands; ++k) {
        const BandRows band = bandRows(height, span, k);
        readBand(band.y0, band.y1);
    }
    if (wholeAlways || !state.anything()) readBand(0, height - 1);
}

}  // namespace

void runCode39BandStage(const BandProfiles& bands, const PlaneView& plane, ReadingState& state) {
    runBands(bands, plane.width, plane.height, state, kCode39Span, kCode39, readCode39Profile, false);
}

void runNumericBandStage(const BandProfiles& bands, const PlaneView& plane, ReadingState& state) {
    runBands(bands, plane.width, plane.height, state, kNumericSpan, kNumeric, readNumericProfile, true);
}

void runBandStages(const PlaneView& plane, ReadingState& state) {
    const BandProfiles bands(plane, bandBoundaries(plane.height));
    runCode39BandStage(bands, plane, state);
    if (!state.anything()) runNumericBandStage(bands, plane, state);
}

}  // namespace mv::barcode
