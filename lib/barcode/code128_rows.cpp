// code128_rows.cpp: the Code 128 decoder of the row stage: groups of six
// elements measured in modules of an eleventh of their width.
#include "reading_state.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace mv::barcode {

namespace {

constexpr int32_t kMinCharWidth = 23;
constexpr int32_t kStopKey = 6657;  // module counts 2 3 3 1 1 1 2
constexpr int32_t kStartA = 103, kStartC = 105;

// Value of each 6-element key (sum of (m - 1) * 4^(5 - i)), -1 for none.
const std::array<int16_t, 4096>& valueOfKey() {
    static const std::array<int16_t, 4096> table = [] {
        static const char* const modules[106] = {
        "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
        "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
        "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
        "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
        "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
        "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
        "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
        "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
        "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
        "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
        "114131", "311141", "411131", "211412", "211214", "211232",
        };
        std::array<int16_t, 4096> t;
        t.fill(-1);
        for (int16_t v = 0; v < 106; ++v) {
            int32_t key = 0;
            for (const char* m = modules[v]; *m; ++m) key = key * 4 + (*m - '1');
            t[static_cast<size_t>(key)] = v;
        }
        return t;
    }();
    return table;
}

// The six elements of the character at entry k, or zeros outside the scan.
int32_t charWidth(const RunScan& scan, int32_t k) {
    if (k < 0 || k + 2 >= scan.count) return 0;
    // Each bar starts where the space before it ends.
    if (k + 3 < scan.count) return scan.start[k + 3] - scan.start[k];
    int32_t w = 0;
    for (int32_t j = 0; j < 3; ++j) w += scan.bar[k + j] + scan.space[k + j];
    return w;
}

constexpr int32_t kStop = -2, kUnknown = -1;

// Value of the character of width `width` at entry k, kStop for the stop
// pattern, kUnknown for anything else (also for module counts outside 1 ... 4,
// which would alias other characters).
int32_t charValue(const RunScan& scan, int32_t k, int32_t width) {
    // Four times the module width; 64 bits, as eight times a width may not fit 32.
    const int64_t u = (8 * int64_t{width} / 11 + 1) / 2;
    if (u <= 0) return kUnknown;
    int64_t key = 0;
    for (int32_t j = 0; j < 6; ++j) {
        const int32_t w = j % 2 == 0 ? scan.bar[k + j / 2] : scan.space[k + j / 2];
        const int64_t m = (8 * int64_t{w} / u + 1) / 2;
        if (m < 1 || m > 4) return kUnknown;
        key = key * 4 + (m - 1);
    }
    if (k + 3 < scan.count) {
        const int64_t m = (8 * int64_t{scan.bar[k + 3]} / u + 1) / 2;
        if (m >= 1 && m <= 4 && key * 4 + (m - 1) == kStopKey) return kStop;
    }
    return valueOfKey()[static_cast<size_t>(key)];
}

// True when the first three elements of the character at entry k have the
// module counts 2, 1, 1 that the three start characters share. Module count
// m = (8 w / u + 1) / 2 holds exactly when (2m - 1) u <= 8 w < (2m + 1) u, which
// needs no division.
bool startsLikeStart(const RunScan& scan, int32_t k, int32_t width) {
    const int64_t u = (8 * int64_t{width} / 11 + 1) / 2;
    auto has = [u](int32_t w, int64_t m) {
        const int64_t e = 8 * int64_t{w};
        return (2 * m - 1) * u <= e && e < (2 * m + 1) * u;
    };
    return has(scan.bar[k], 2) && has(scan.space[k], 1) && has(scan.bar[k + 1], 1);
}

enum CodeSet { SetA, SetB, SetC };

// The text of the data values after a start; false when the symbol holds what
// the text cannot carry (FNC4, a NUL) or grows beyond the buffers.
bool decodeText(int32_t startValue, const int32_t* values, size_t count, std::string& text) {
    CodeSet set = static_cast<CodeSet>(startValue - kStartA);
    bool shift = false;
    for (size_t i = 0; i < count; ++i) {
        const int32_t v = values[i];
        // Shift reads the next character only in the other of sets A and B.
        const CodeSet cur = shift ? (set == SetA ? SetB : SetA) : set;
        shift = false;
        if (cur == SetC) {
            if (v < 100) {
                text += static_cast<char>('0' + v / 10);
                text += static_cast<char>('0' + v % 10);
            } else if (v == 100) {
                set = SetB;
            } else if (v == 101) {
                set = SetA;
            }
        } else if (v < 96) {
            const int32_t ch = cur == SetA ? (v < 64 ? v + 32 : v - 64) : v + 32;
            if (ch == 0) return false;
            text += static_cast<char>(ch);
        } else if (v == 98) {
            shift = true;
        } else if (v == 99) {
            set = SetC;
        } else if (v == 100 || v == 101) {
            // 101 in set A and 100 in set B are FNC4.
            if ((v == 101) == (cur == SetA)) return false;
            set = v == 100 ? SetB : SetA;
        }
        // FNC1 to FNC3 and start values add nothing.
        if (text.size() > kMaxText) return false;
    }
    return true;
}

}  // namespace

void decodeCode128Row(const RunScan& scan, bool backward, ReadingState& state) {
    const int32_t direction = backward ? kCode128Backward : kCode128Forward;
    std::vector<int32_t> values;
    std::string text;
    for (int32_t i = 0; i + 2 < scan.count; ++i) {
        // The flags leave out the last entry that could hold a start; it is
        // tested in full.
        if (scan.code128Starts != nullptr && scan.code128Starts[i] == 0 && i + 3 < scan.count) continue;
        const int32_t startWidth = charWidth(scan, i);
        if (startWidth < kMinCharWidth) continue;
        // Every start character begins with modules 2, 1, 1.
        if (!startsLikeStart(scan, i, startWidth)) continue;
        const int32_t startValue = charValue(scan, i, startWidth);
        if (startValue < kStartA || startValue > kStartC) continue;
        values.clear();
        bool stopped = false, complete = false;
        int32_t k = i, width = startWidth;
        for (;;) {
            const int32_t nextWidth = charWidth(scan, k + 3);
            if (std::abs(nextWidth - width) > 2 || nextWidth < kMinCharWidth) {
                complete = stopped;
                break;
            }
            // A stop ends the symbol; characters after it belong to nothing.
            if (stopped) break;
            k += 3;
            width = nextWidth;
            const int32_t v = charValue(scan, k, width);
            if (v == kStop) {
                stopped = true;
                continue;
            }
            // Start, check and stop plus at most two digits a character.
            if (v == kUnknown || values.size() > 2 * kMaxText + 2) break;
            values.push_back(v);
        }
        if (!complete || values.empty()) continue;
        // Check: start value plus position times value over the data
        // characters, modulo 103, is the last character before the stop.
        const size_t data = values.size() - 1;
        int64_t sum = startValue;
        for (size_t p = 0; p < data; ++p) sum += static_cast<int64_t>(p + 1) * values[p];
        if (sum % 103 != values[data]) continue;
        text.clear();
        if (!decodeText(startValue, values.data(), data, text) || text.empty()) continue;
        acceptText(state, text, direction, scan.start[i], kCode128,
                   SecondRule::DifferingLongerCode128);
        i = k;  // the walk goes on after the stop
    }
}

}  // namespace mv::barcode
