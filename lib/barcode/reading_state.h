// reading_state.h: the state of one barcode reading call, the run lists of one
// row and the acceptance rule that every reader hands its texts to.
#pragma once

#include <cstdint>
#include <string>

namespace mv::barcode {

// Directions and symbologies as reported to the caller.
enum Direction : int32_t {
    kNoDirection = 0,
    kCode39Backward = 1,
    kCode39Forward = 2,
    kCode128Backward = 2,
    kCode128Forward = 3,
    kBandBackward = 1,
    kBandForward = 2,
};
enum Symbology : int32_t {
    kNothing = 0,
    kCode39 = 16,
    kCode39NoStop = 17,
    kCode128 = 32,
    kNumeric = 64,
};

// Texts are NUL-terminated in 100-byte buffers, so at most 99 characters.
constexpr size_t kMaxText = 99;

struct Reading {
    std::string text;
    int32_t direction = kNoDirection;
    int32_t position = -1;
    void clear() { *this = Reading{}; }
};

struct ReadingState {
    Reading first, second;
    int32_t symbology = kNothing;
    bool anything() const { return !first.text.empty(); }
    bool full() const { return !first.text.empty() && !second.text.empty(); }
};

// How a text is held beside the first: row readings keep the first differing
// text as the second; band readings keep the second only while it agrees.
enum class SecondRule { Differing, DifferingLongerCode128, Agreeing };

// The one acceptance rule. Empty texts and texts longer than kMaxText are never
// accepted. Returns true when the state changed.
bool acceptText(ReadingState& state, const std::string& text, int32_t direction,
                int32_t position, int32_t symbology, SecondRule rule);

// Bars, spaces and start columns of one scan of a row: entry k is bar k, then
// the space after it; start[k] is the column where bar k begins (counted in
// the scan's own columns), so start[k + 1] - start[k] is bar k plus space k. A row that begins with a space has a first bar of
// width 0. Runs outside 0 ... count - 1 read as width 0.
struct RunScan {
    const int32_t* bar;
    const int32_t* space;
    const int32_t* start;
    int32_t count;
    // When not none: 0 at entries that cannot hold a Code 39 start after a
    // quiet zone, or a Code 128 start character (necessary tests made for all
    // entries at once); the decoders test the rest in full.
    const uint8_t* code39Starts = nullptr;
    const uint8_t* code128Starts = nullptr;
    int32_t barAt(int32_t k) const { return k >= 0 && k < count ? bar[k] : 0; }
    int32_t spaceAt(int32_t k) const { return k >= 0 && k < count ? space[k] : 0; }
};

// The row decoders: each walks one scan and hands complete texts to the state.
void decodeCode39Row(const RunScan& scan, bool backward, ReadingState& state);
void decodeCode128Row(const RunScan& scan, bool backward, ReadingState& state);

}  // namespace mv::barcode
