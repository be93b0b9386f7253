// locator.cpp: the band locator: a taught edge profile along x found again in
// new images, and the three-level column patterns that check the band's
// content near their taught places. One taught locator for the whole library.
#include "locator/locator.h"
#include "locator/locator_kernels.h"
#include "measure/histogram.h"

#include <algorithm>
#include <vector>

namespace mv {

Placement bestPlacement(const uint8_t* pattern, int32_t width, int32_t height, int32_t definedCount,
                        const uint8_t* window, int32_t windowWidth, int32_t windowHeight, int32_t expectedX,
                        int32_t expectedY) {
    // Defined bytes still to come after each pattern row.
    std::vector<int64_t> after(static_cast<size_t>(height) + 1, 0);
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = pattern + static_cast<size_t>(y) * static_cast<size_t>(width);
        int64_t defined = 0;
        for (int32_t x = 0; x < width; ++x) defined += row[x] != 128;
        after[static_cast<size_t>(y)] = after[static_cast<size_t>(y) + 1] + defined;
    }
    const MatchRow matchRow = locatorKernels().matchRow;
    // Matches of the placement at (px, py), or -1 once they cannot exceed `bound`.
    const auto countAt = [&](int32_t px, int32_t py, int64_t bound) {
        int64_t matches = 0;
        for (int32_t y = 0; y < height; ++y) {
            matches += matchRow(pattern + static_cast<size_t>(y) * static_cast<size_t>(width),
                                window + static_cast<size_t>(py + y) * static_cast<size_t>(windowWidth) + px, width);
            if (matches + after[static_cast<size_t>(y) + 1] <= bound) return int64_t{-1};
        }
        return matches;
    };
    Placement best{false, 0, 0, definedCount / 4};
    // The count at the expected place seeds the pruning: a placement that
    // cannot reach it is not the first best, and ties still go to the first
    // placement in scan order, so the result is that of the plain scan.
    int64_t seed = best.matches;
    if (expectedX >= 0 && expectedY >= 0 && expectedX + width <= windowWidth && expectedY + height <= windowHeight)
        seed = std::max(seed, countAt(expectedX, expectedY, -1) - 1);
    for (int32_t py = 0; py + height <= windowHeight; ++py) {
        for (int32_t px = 0; px + width <= windowWidth; ++px) {
            const int64_t matches = countAt(px, py, std::max(best.matches, seed));
            if (matches > best.matches) best = {true, px, py, matches};
        }
    }
    return best;
}

namespace {

// One taught column group.
struct LocatorPattern {
    int32_t patternWidth = 0, patternHeight = 0;
    int32_t score = 0;
    int32_t foundX = 0, foundY = 0;
    int32_t trainLeft = 0, trainTop = 0, trainRight = 0, trainBottom = 0;
    int32_t searchLeft = 0, searchTop = 0, searchRight = 0, searchBottom = 0;
    std::vector<uint8_t> pattern;  // row by row: 255 bright, 0 dark, 128 no information
    int32_t columnStep = 1, rowStep = 0;
    int32_t definedCount = 0;
    int32_t offset = 0;  // from the taught window's left edge
};

struct LocatorState {
    int32_t profileLength = 0;
    int32_t top = 0, bottom = 0;  // rows top ... bottom - 1 are summed
    std::vector<int64_t> edges;    // entries 2 ... profileLength - 3
    int32_t bestOffset = 0;
    double bestScore = 0.0;
    int32_t taughtWidth = 0;
    std::vector<LocatorPattern> patterns;
};

// The training and search exports run on one thread at a time (they are not
// called by worker jobs).
LocatorState& state() {
    static LocatorState s;
    return s;
}

constexpr size_t kMaxPatterns = 1000;

int32_t checkLocatorImage(const MVImage* image) {
    if (image == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    if (image->data == nullptr || image->width <= 0 || image->height <= 0) return MV_ERR_PARAMETERS;
    return MV_OK;
}

bool windowFits(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return !(left < 0 || right >= image->width || left >= right ||
             int64_t{right} - left > image->width / 2 || top < 0 || bottom > image->height ||
             top >= bottom);
}

// Column sums of plane 0 over rows top ... bottom - 1 for columns left ... right,
// and the edge profile |P[j + 1] - P[j - 1]| for j = 2 ... length - 3.
std::vector<int64_t> edgeProfile(const MVImage* image, int32_t left, int32_t right, int32_t top,
                                 int32_t bottom) {
    const int32_t n = right - left + 1;
    std::vector<int64_t> sums(static_cast<size_t>(n), 0);
    columnSums(planeView(image, 0), left, n, top, bottom, sums.data());
    std::vector<int64_t> edges(static_cast<size_t>(n), 0);
    for (int32_t j = 2; j <= n - 3; ++j) {
        const int64_t d = sums[static_cast<size_t>(j + 1)] - sums[static_cast<size_t>(j - 1)];
        edges[static_cast<size_t>(j)] = d < 0 ? -d : d;
    }
    return edges;
}

void trainProfile(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<int64_t> edges = edgeProfile(image, left, right, top, bottom);
    LocatorState& s = state();
    s.profileLength = right - left + 1;
    s.top = top;
    s.bottom = bottom;
    s.edges.swap(edges);
}

int32_t trainLocator(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (int32_t rc = checkLocatorImage(image)) return rc;
    if (!windowFits(image, left, top, right, bottom)) return MV_ERR_TOO_MANY_RESULTS;
    trainProfile(image, left, top, right, bottom);
    return MV_OK;
}

// Squared differences and squared values of the image's edge profile at
// offset k against the taught one, summed exactly in Acc.
template <class Acc>
void scanOffsets(const std::vector<int64_t>& foundEdges, const std::vector<int64_t>& taughtEdges, int32_t n,
                 int32_t offsets, LocatorState& s) {
    // Both profiles in the accumulator's type.
    std::vector<Acc> found(foundEdges.size()), taught(taughtEdges.size());
    std::transform(foundEdges.begin(), foundEdges.end(), found.begin(), [](int64_t v) { return static_cast<Acc>(v); });
    std::transform(taughtEdges.begin(), taughtEdges.end(), taught.begin(), [](int64_t v) { return static_cast<Acc>(v); });
    for (int32_t k = 0; k < offsets; ++k) {
        Acc sum = 0, total = 0;
        const Acc* g = found.data() + k;
        const Acc* e = taught.data();
        for (int32_t j = 2; j <= n - 3; ++j) {
            const Acc d = g[j] - e[j];
            sum += d * d;
            total += g[j] * g[j];
        }
        if (total == 0) continue;
        const double similarity = 1.0 / (1.0 + static_cast<double>(sum) / static_cast<double>(total));
        if (similarity > s.bestScore) {
            s.bestScore = similarity;
            s.bestOffset = k;
        }
    }
}

int32_t findProfile(const MVImage* image) {
    LocatorState& s = state();
    if (image->height < s.bottom) return MV_ERR_TOO_MANY_RESULTS;
    const int32_t width = image->width, n = s.profileLength;
    s.bestScore = 0.0;
    if (n < 5 || width - n <= 0) return MV_OK;
    const std::vector<int64_t> found = edgeProfile(image, 0, width - 1, s.top, s.bottom);
    // Every edge value is at most 255 per row: 64 bits hold the sums of
    // squares unless the window has very many rows.
    const double maxEdge = 255.0 * (s.bottom - s.top);
    const double bound = maxEdge * maxEdge * (n - 4);
    if (bound < 9.0e18)
        scanOffsets<int64_t>(found, s.edges, n, width - n, s);
    else {
        __extension__ typedef __int128 Wide;
        scanOffsets<Wide>(found, s.edges, n, width - n, s);
    }
    return MV_OK;
}

int32_t findLocator(const MVImage* image, int32_t* offset, int32_t* score) {
    if (int32_t rc = checkLocatorImage(image)) return rc;
    if (offset == nullptr || score == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = findProfile(image)) return rc;
    *offset = state().bestOffset;
    *score = static_cast<int32_t>(state().bestScore * 100.0);
    return MV_OK;
}

// Levels of plane 0 over an inclusive rectangle inside the image.
struct Levels {
    int32_t lo = 16, hi = 240, mean = 128;
    int32_t spread() const { return hi - lo; }
};

Levels levels(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    HistogramStats st;
    histogramInfoRect(image, left, top, right, bottom, 5, 95, st);
    return {st.leftTail, st.rightTail, st.mean};
}

// The rows and polarity of the band whose column groups become patterns.
struct Band {
    int32_t top = 0, bottom = 0;  // inclusive rows
    int32_t quarterFrom = 0;      // the bottom row that the group width is taken from
    bool bright = false;
};

// Step 4's search for a band of strips of six rows that keep the contrast.
bool findBand(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t contrast, Band& band) {
    const auto strip = [&](int32_t last) { return levels(image, left, last - 5, right, last); };
    int32_t lastEnd = -1, lastTested = -1;
    bool tried = false, bright = false;
    for (int32_t e = top; e < bottom - 15;) {
        const Levels first = strip(e + 5);
        lastTested = e + 5;
        if (first.spread() < contrast) {
            ++e;
            continue;
        }
        bright = first.hi - first.mean >= first.mean - first.lo;
        tried = true;
        int32_t end = e + 5;
        while (end + 1 < bottom - 15) {
            lastTested = end + 1;
            if (strip(end + 1).spread() < contrast) break;
            ++end;
        }
        if (end - e + 1 >= 20) {
            band = {e, end, end, bright};
            return true;
        }
        lastEnd = end;
        e = end + 1 - 4;
    }
    const int32_t from = lastEnd >= 0 ? lastEnd : top;
    if (lastTested < 0 || lastTested - from + 1 < 20) return false;
    if (!tried) {
        const Levels all = levels(image, left, from, right, lastTested);
        bright = all.hi - all.mean >= all.mean - all.lo;
    }
    band = {from, lastTested, bottom, bright};
    return true;
}

// Pattern windows obey the search windows' test: inside the image.
bool insideImage(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return left >= 0 && top >= 0 && right < image->width && bottom < image->height &&
           left <= right && top <= bottom;
}

// Step 7: each row of the window against the middle of its own range.
LocatorPattern teachPattern(const MVImage* image, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
    LocatorPattern p;
    p.patternWidth = right - left + 1;
    p.patternHeight = bottom - top + 1;
    p.rowStep = p.patternWidth;
    p.trainLeft = left;
    p.trainTop = top;
    p.trainRight = right;
    p.trainBottom = bottom;
    p.pattern.assign(static_cast<size_t>(p.patternWidth) * static_cast<size_t>(p.patternHeight), 128);
    const PlaneView v = planeView(image, 0);
    for (int32_t y = 0; y < p.patternHeight; ++y) {
        uint8_t* out = p.pattern.data() + static_cast<size_t>(y) * static_cast<size_t>(p.patternWidth);
        int32_t k = 255, n = 0;
        for (int32_t x = 0; x < p.patternWidth; ++x) {
            const int32_t value = *v.at(left + x, top + y);
            k = std::min(k, value);
            n = std::max(n, value);
        }
        if (n - k <= 20) continue;
        const int32_t t = (k + n) / 2;
        for (int32_t x = 0; x < p.patternWidth; ++x) {
            const int32_t value = *v.at(left + x, top + y);
            if (value > (n + t) / 2) {
                out[x] = 255;
                ++p.definedCount;
            } else if (value < (k + t) / 2) {
                out[x] = 0;
                ++p.definedCount;
            }
        }
    }
    return p;
}

// Steps 5 and 6: column features over the band, their combined score, and the
// groups of strong columns taught as patterns.
void teachPatterns(const MVImage* image, int32_t left, int32_t right, const Band& band,
                   std::vector<LocatorPattern>& patterns) {
    const int32_t n = right - left + 1;
    std::vector<int64_t> f1(static_cast<size_t>(n)), f2(static_cast<size_t>(n));
    for (int32_t x = 0; x < n; ++x) {
        const Levels l = levels(image, left + x, band.top, left + x, band.bottom);
        f1[static_cast<size_t>(x)] = band.bright ? l.mean : 255 - l.mean;
        f2[static_cast<size_t>(x)] = l.spread();
    }
    const auto [min1, max1] = std::minmax_element(f1.begin(), f1.end());
    const auto [min2, max2] = std::minmax_element(f2.begin(), f2.end());
    if (*min1 == *max1 || *min2 == *max2) return;
    std::vector<int64_t> combined(static_cast<size_t>(n));
    for (size_t x = 0; x < combined.size(); ++x)
        combined[x] = (f1[x] - *min1) * 255 / (*max1 - *min1) + (f2[x] - *min2) * 255 / (*max2 - *min2);
    const auto [minC, maxC] = std::minmax_element(combined.begin(), combined.end());
    const int64_t threshold = *minC + (*maxC - *minC) * 10 / 100;
    const auto at = [&](int64_t x) { return combined[static_cast<size_t>(x - left)]; };

    const int64_t q = (int64_t{band.quarterFrom} - band.top) * 2 / 8;
    for (int64_t x = left; x < right && x + q < right && patterns.size() < kMaxPatterns;) {
        if (!(at(x) > threshold && at(x + 1) > threshold)) {
            ++x;
            continue;
        }
        int64_t width = q;
        while (width < 8 * q && x + width + 1 < right && at(x + width + 1) >= threshold) ++width;
        const auto gl = static_cast<int32_t>(x), gr = static_cast<int32_t>(std::min<int64_t>(x + width, right));
        if (insideImage(image, gl, band.top, gr, band.bottom)) {
            LocatorPattern p = teachPattern(image, gl, band.top, gr, band.bottom);
            p.offset = gl - left;
            patterns.push_back(std::move(p));
        }
        x = x + width + 1;
    }
}

int32_t trainShowGo(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t minPatterns) {
    if (int32_t rc = checkLocatorImage(image)) return rc;
    if (!windowFits(image, left, top, right, bottom)) return MV_ERR_TOO_MANY_RESULTS;
    LocatorState& s = state();
    s.taughtWidth = right - left + 1;
    trainProfile(image, left, top, right, bottom);
    s.patterns.clear();

    const int32_t c = (top + bottom) / 2;
    const Levels reference = levels(image, left, c - 4, right, c + 4);
    const int32_t contrast = reference.spread() / 2;
    Band band;
    if (!findBand(image, left, top, right, bottom, contrast, band)) return MV_OK;
    teachPatterns(image, left, right, band, s.patterns);
    return static_cast<int64_t>(s.patterns.size()) < minPatterns ? MV_ERR_DIMENSIONS : MV_OK;
}

// Matches a pattern inside a search window; false for a failed match (the
// window leaves the image or has no placement, the pattern has no defined
// byte, or no placement beats a quarter of the defined bytes).
bool matchPattern(const MVImage* image, LocatorPattern& p, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t expectedX, int32_t expectedY) {
    p.searchLeft = left;
    p.searchTop = top;
    p.searchRight = right;
    p.searchBottom = bottom;
    if (left < 0 || top < 0 || right >= image->width || bottom >= image->height || p.definedCount == 0)
        return false;
    const int32_t ww = right - left + 1, wh = bottom - top + 1;
    if (ww < p.patternWidth || wh < p.patternHeight) return false;

    // The window, three-levelled row by row.
    std::vector<uint8_t> win(static_cast<size_t>(ww) * static_cast<size_t>(wh));
    const PlaneView v = planeView(image, 0);
    for (int32_t y = 0; y < wh; ++y)
        threeLevelRow(v, left, top + y, ww, win.data() + static_cast<size_t>(y) * static_cast<size_t>(ww));

    const Placement best = bestPlacement(p.pattern.data(), p.patternWidth, p.patternHeight, p.definedCount,
                                         win.data(), ww, wh, expectedX, expectedY);
    if (!best.found) return false;
    p.foundX = best.x;
    p.foundY = best.y;
    p.score = static_cast<int32_t>(best.matches * 100 / p.definedCount);
    return true;
}

struct ShowGoResult {
    int32_t left = 0, right = 0, top = 0, bottom = 0, score = 0;
};

int32_t useShowGo(const MVImage* image, int32_t minScore, ShowGoResult& out) {
    LocatorState& s = state();
    if (int32_t rc = findProfile(image)) return rc;
    int32_t score = static_cast<int32_t>(s.bestScore * 100.0);
    // The locator's score only gates the checking.
    if (score > 1) score = 100;
    const int64_t offset = s.bestOffset;
    int64_t top = image->height - 1, bottom = 0, drift = 0;
    bool firstPattern = true;
    for (LocatorPattern& p : s.patterns) {
        const int64_t margin = firstPattern ? 10 : 4;
        firstPattern = false;
        const int64_t from = p.offset + drift + offset - margin;
        const int64_t to = std::min(offset + s.taughtWidth, p.offset + p.patternWidth + margin + offset);
        const bool fits = from >= INT32_MIN && to <= INT32_MAX;
        if (!fits || !matchPattern(image, p, static_cast<int32_t>(from), 0, static_cast<int32_t>(to),
                                   image->height - 1, static_cast<int32_t>(margin), p.trainTop)) {
            score = 0;
            continue;
        }
        score = std::min(score, p.score);
        top = std::min<int64_t>(top, p.foundY);
        bottom = std::max<int64_t>(bottom, int64_t{p.foundY} + p.patternHeight);
        drift += p.foundX - margin;
    }
    int32_t final = score <= 80 ? 0 : (3 * score - 240) / 2 + 70;
    if (final < minScore) final = 0;
    out.score = final;
    out.left = s.bestOffset;
    out.right = static_cast<int32_t>(std::min<int64_t>(offset + s.taughtWidth, INT32_MAX));
    out.top = static_cast<int32_t>(top);
    out.bottom = static_cast<int32_t>(bottom);
    return MV_OK;
}

}  // namespace

std::vector<PatternWindow> locatorPatternWindows() {
    std::vector<PatternWindow> out;
    for (const LocatorPattern& p : state().patterns)
        out.push_back({p.patternWidth, p.patternHeight, p.searchLeft, p.searchTop, p.searchRight, p.searchBottom});
    return out;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t TrainLocator(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return guarded([&] { return trainLocator(image, left, top, right, bottom); });
}

MV_API int32_t FindLocator(MVImage* image, int32_t* offset, int32_t* score) {
    return guarded([&] { return findLocator(image, offset, score); });
}

MV_API int32_t TrainShowGo(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t spare, int32_t minPatterns) {
    (void)spare;
    return guarded([&] { return trainShowGo(image, left, top, right, bottom, minPatterns); });
}

MV_API int32_t UseShowGo(MVImage* image, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom,
                         int32_t* score, int32_t minScore) {
    return guarded([&] {
        if (int32_t rc = checkLocatorImage(image)) return rc;
        if (left == nullptr || right == nullptr || top == nullptr || bottom == nullptr || score == nullptr)
            return MV_ERR_PARAMETERS;
        ShowGoResult r;
        if (int32_t rc = useShowGo(image, minScore, r)) {
            *score = 0;
            return rc;
        }
        *left = r.left;
        *right = r.right;
        *top = r.top;
        *bottom = r.bottom;
        *score = r.score;
        return MV_OK;
    });
}

}  // extern "C"
