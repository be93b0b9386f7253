// code39_band.cpp: the Code 39 reader of band profiles: elements classed
// against running narrow and wide widths, with two uncertain classes settled
// so that a character has three wide elements.
#include "band_readers.h"
#include "code39_table.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mv::barcode {

namespace {

// Most characters a text may grow to before the reader gives up.
constexpr size_t kMaxCharacters = 254;
// Quiet zones before the start and after the stop, in narrow widths.
constexpr double kQuietZone = 5.0;
// Wide to narrow ratio of a start character.
// Narrow elements of less than this are not read from profiles.
constexpr double kMinNarrow = 0.75;
constexpr double kMinRatio = 1.8, kMaxRatio = 3.6;
// A character's width may differ this much from the start character's.
constexpr double kWidthTolerance = 0.25;
// Least gap between the settled classes of a character, in parts of the
// difference of the wide and narrow estimates.
constexpr double kMinSeparation = 0.2;
// Gap between characters, at most, in narrow widths.
constexpr double kMaxGap = 4.0;

enum class Class { Narrow, Wide, MaybeWide, MaybeNarrow };

struct Widths {
    double narrow, wide;
};

// The character whose first bar is element j, classed against `est`; 0 when
// its pattern is not in the set or an element is far outside both classes.
// On success `est` moves halfway towards the character's own widths.
char readCharacter(const std::vector<Element>& e, size_t j, Widths& est) {
    const double t = 0.5 * (est.narrow + est.wide);
    const double margin = (est.wide - est.narrow) / 6.0;
    std::array<Class, 9> cls{};
    int32_t wide = 0;
    for (size_t k = 0; k < 9; ++k) {
        const double w = e[j + k].width;
        if (w < 0.4 * est.narrow || w > 1.6 * est.wide) return 0;
        cls[k] = w > t + margin    ? Class::Wide
                 : w >= t          ? Class::MaybeWide
                 : w >= t - margin ? Class::MaybeNarrow
                                   : Class::Narrow;
        wide += cls[k] == Class::Wide;
    }
    // Uncertain elements in order, the likely wide ones first: wide while
    // the character has fewer than three wide elements.
    for (Class uncertain : {Class::MaybeWide, Class::MaybeNarrow})
        for (Class& c : cls)
            if (c == uncertain) c = wide < 3 ? (++wide, Class::Wide) : Class::Narrow;
    int32_t pattern = 0;
    double narrowSum = 0, wideSum = 0, widestNarrow = 0, narrowestWide = est.wide * 2;
    for (size_t k = 0; k < 9; ++k) {
        const bool isWide = cls[k] == Class::Wide;
        const double w = e[j + k].width;
        pattern = pattern << 1 | (isWide ? 1 : 0);
        (isWide ? wideSum : narrowSum) += w;
        if (isWide) narrowestWide = std::min(narrowestWide, w);
        else widestNarrow = std::max(widestNarrow, w);
    }
    // The settled classes must stand apart: a character whose narrowest wide
    // element is hardly wider than its widest narrow one is noise, whatever
    // pattern the settling gave it.
    if (narrowestWide - widestNarrow < kMinSeparation * (est.wide - est.narrow)) return 0;
    const char ch = code39Char(pattern);
    if (ch == 0) return 0;
    est.narrow = 0.5 * (est.narrow + narrowSum / 6.0);
    est.wide = 0.5 * (est.wide + wideSum / 3.0);
    return ch;
}

double charWidth(const std::vector<Element>& e, size_t j) {
    double w = 0;
    for (size_t k = 0; k < 9; ++k) w += e[j + k].width;
    return w;
}

// A text from the start character at element j, or false.
bool readFrom(const std::vector<Element>& e, size_t j, std::string& text) {
    // First estimates from the start character itself: its three widest
    // elements against the six others.
    std::array<double, 9> w;
    for (size_t k = 0; k < 9; ++k) w[k] = e[j + k].width;
    // The narrow estimate is at least the narrowest element: a quiet zone
    // shorter than 5 of those fails whatever the estimate.
    if (e[j - 1].width < kQuietZone * *std::min_element(w.begin(), w.end())) return false;
    std::sort(w.begin(), w.end());
    Widths est{(w[0] + w[1] + w[2] + w[3] + w[4] + w[5]) / 6.0, (w[6] + w[7] + w[8]) / 3.0};
    if (est.narrow < kMinNarrow || est.wide < kMinRatio * est.narrow || est.wide > kMaxRatio * est.narrow)
        return false;
    if (e[j - 1].width < kQuietZone * est.narrow) return false;
    if (readCharacter(e, j, est) != '*') return false;
    const double startWidth = charWidth(e, j);
    text.clear();
    for (size_t k = j + 10; k + 8 < e.size(); k += 10) {
        if (e[k - 1].width > kMaxGap * est.narrow) return false;
        if (std::abs(charWidth(e, k) - startWidth) > kWidthTolerance * startWidth) return false;
        const char ch = readCharacter(e, k, est);
        if (ch == 0) return false;
        if (ch == '*') {
            const bool quiet = k + 9 < e.size() && e[k + 9].width >= kQuietZone * est.narrow;
            return quiet && !text.empty();
        }
        if (text.size() == kMaxCharacters) return false;
        text += ch;
    }
    return false;
}

}  // namespace

bool readCode39Profile(const std::vector<Element>& elements, std::string& text,
                       int32_t& position) {
    // The quiet zone before the start is tested first at its least.
    return firstSymbol(elements, 9, kQuietZone * kMinNarrow, readFrom, text, position);
}

}  // namespace mv::barcode
