// code39_rows.cpp: the Code 39 decoder of the row stage: groups of nine
// elements classed narrow or wide against an eighth of their width.
#include "code39_table.h"
#include "reading_state.h"

#include <algorithm>
#include <cstdlib>

namespace mv::barcode {

namespace {

// Characters narrower than this are not read along rows.
constexpr int32_t kMinCharWidth = 23;

struct Candidate {
    int32_t width = 0;   // first bar to fifth bar
    int64_t widest = 0;  // widest of the nine elements (64 bits: multiples of it are compared)
    char ch = 0;         // 0: a pattern outside the set
};

// The candidate character whose first bar is entry k; false when it does not
// lie inside the scan or is narrower than the limit.
bool readCandidate(const RunScan& scan, int32_t k, Candidate& c) {
    if (k < 0 || k + 4 >= scan.count) return false;
    int32_t element[9];
    for (int32_t j = 0; j < 4; ++j) {
        element[2 * j] = scan.bar[k + j];
        element[2 * j + 1] = scan.space[k + j];
    }
    element[8] = scan.bar[k + 4];
    int32_t width = 0, widest = 0;
    // The elements are runs of one row, so their sum stays within 32 bits.
    for (int32_t w : element) {
        width += w;
        widest = std::max(widest, w);
    }
    if (width < kMinCharWidth) return false;
    // Wide means wider than W / 8 rounded.
    const int64_t narrow = (2 * int64_t{width} / 8 + 1) / 2;
    int32_t pattern = 0;
    for (int32_t w : element) pattern = pattern << 1 | (w > narrow ? 1 : 0);
    c.width = width;
    c.widest = widest;
    c.ch = code39Char(pattern);
    return true;
}

}  // namespace

void decodeCode39Row(const RunScan& scan, bool backward, ReadingState& state) {
    const int32_t direction = backward ? kCode39Backward : kCode39Forward;
    for (int32_t i = 0; i + 4 < scan.count; ++i) {
        if (scan.code39Starts != nullptr && scan.code39Starts[i] == 0) continue;
        // Cheap tests first, with the same outcome: the candidate's width from
        // the start columns, and a quiet zone that could exceed twice its
        // widest element, which is at least a ninth of the width.
        const int32_t width = scan.start[i + 4] - scan.start[i] + scan.bar[i + 4];
        if (width < kMinCharWidth) continue;
        if (9 * int64_t{std::max(scan.spaceAt(i - 1), scan.barAt(i - 1))} <= 2 * int64_t{width}) continue;
        Candidate start;
        if (!readCandidate(scan, i, start) || start.ch != '*') continue;
        // A start counts only after a quiet zone of twice its widest element.
        if (scan.spaceAt(i - 1) <= 2 * start.widest && scan.barAt(i - 1) <= 2 * start.widest)
            continue;
        std::string text;
        Candidate current = start;
        for (int32_t k = i + 5;; k += 5) {
            Candidate next;
            if (!readCandidate(scan, k, next) || std::abs(next.width - current.width) > 2 ||
                next.ch == 0)
                break;
            const int64_t after = scan.spaceAt(k + 4);
            const bool last = after > 2 * next.widest || scan.barAt(k + 5) > 2 * next.widest;
            if (!last) {
                // A stop character without the quiet zone after it ends nothing
                // that could be read.
                if (next.ch == '*' || text.size() == kMaxText) break;
                text += next.ch;
                current = next;
                continue;
            }
            if (next.ch == '*') {
                // "**" holds nothing; texture forms it easily, so the walk goes on.
                if (text.empty()) break;
                acceptText(state, text, direction, scan.start[i], kCode39, SecondRule::Differing);
                return;
            }
            text += next.ch;
            // Without its stop a text counts only before a wide quiet zone, and
            // only while no reading with the stop is held.
            if (after > 3 * next.widest && state.symbology != kCode39)
                acceptText(state, text, direction, scan.start[i], kCode39NoStop,
                           SecondRule::Differing);
            return;
        }
    }
}

}  // namespace mv::barcode
