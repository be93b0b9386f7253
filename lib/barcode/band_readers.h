// band_readers.h: the band stages of the barcode reader: column profiles of
// bands of rows, their bars and spaces, and the Code 39 and numeric readers.
#pragma once

#include "frame/rows.h"
#include "reading_state.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mv::barcode {

// Column sums of rows y0 ... y1 of the plane, less their minimum.
void bandProfile(const PlaneView& plane, int32_t y0, int32_t y1, std::vector<int64_t>& profile);

// One bar or space of a profile, in pixel-edge coordinates (pixel x spans
// x ... x + 1).
struct Element {
    double start;
    double width;
};

// Bars and spaces of a profile. Element 0 is the space before the first bar
// (width 0 when a bar touches the start), then bars at odd and spaces at even
// indices; the last element reaches the profile's end. Empty when the profile
// is too flat to hold a symbol.
void profileElements(const std::vector<int64_t>& profile, int64_t rows,
                     std::vector<Element>& elements);
// The same elements read from the right end of a profile `width` wide: in
// reverse order, positions counted from the right, again beginning with a
// space.
void mirrorElements(const std::vector<Element>& forward, int32_t width,
                    std::vector<Element>& mirrored);

// The profile readers: true with the text and the first column of the
// symbol's first bar (in the profile's reading order) when a symbol reads.
bool readCode39Profile(const std::vector<Element>& elements, std::string& text,
                       int32_t& position);
bool readNumericProfile(const std::vector<Element>& elements, std::string& text,
                        int32_t& position);

// Column of the first pixel whose centre lies past an edge.
inline int32_t firstPixel(double edge) { return static_cast<int32_t>(std::ceil(edge - 0.5)); }

// Bands k = 0 ... kBands - 1 of rows trunc(k B) ... trunc(k B) + trunc(span B)
// with B = height / 14, the end held inside the image.
constexpr int32_t kBands = 13;
constexpr double kCode39Span = 2.0, kNumericSpan = 1.0;
struct BandRows {
    int32_t y0, y1;
};
BandRows bandRows(int32_t height, double span, int32_t k);
// Every row that begins a band of either stage or follows one, and 0 and
// height for the whole image.
std::vector<int32_t> bandBoundaries(int32_t height);

// Profiles of the bands between boundary rows, from column sums of the rows
// above each boundary taken in one pass over the plane; other bands (and all
// bands of very wide images) are summed on their own.
class BandProfiles {
public:
    BandProfiles(const PlaneView& plane, std::vector<int32_t> boundaries);
    // As bandProfile.
    void profile(int32_t y0, int32_t y1, std::vector<int64_t>& out) const;

private:
    PlaneView plane_;
    size_t width_;
    std::vector<int32_t> boundaries_;
    std::vector<int64_t> sums_;  // one row of width_ sums per boundary
};

// Tries each bar of the list, in order, as the first bar of a symbol of at
// least `length` elements that follows a space of at least `leastQuiet`; the
// first for which readFrom(elements, j, text) holds gives the position.
template <class ReadFrom>
bool firstSymbol(const std::vector<Element>& elements, size_t length, double leastQuiet,
                 ReadFrom readFrom, std::string& text, int32_t& position) {
    for (size_t j = 1; j + length <= elements.size(); j += 2) {
        if (elements[j - 1].width < leastQuiet) continue;
        if (readFrom(elements, j, text)) {
            position = firstPixel(elements[j].start);
            return true;
        }
    }
    return false;
}

// The stages: each band forward then mirrored, then the whole image. The
// Code 39 stage reads the whole image only while nothing was read, the
// numeric stage always.
void runCode39BandStage(const BandProfiles& bands, const PlaneView& plane, ReadingState& state);
void runNumericBandStage(const BandProfiles& bands, const PlaneView& plane, ReadingState& state);
// The Code 39 stage, then the numeric stage while nothing was read.
void runBandStages(const PlaneView& plane, ReadingState& state);

}  // namespace mv::barcode
