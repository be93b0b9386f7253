// numeric_band.cpp: the reader of the numeric band code: groups of four
// elements as 4-bit values between a start and a stop group, the last two
// digits a check over the others (the code is described in README.md here).
#include "band_readers.h"

#include <cmath>

namespace mv::barcode {

namespace {

constexpr int32_t kStartValue = 10;  // wide, narrow, wide, narrow
constexpr int32_t kStopValue = 11;   // wide, narrow, wide, wide; then a narrow bar
constexpr double kQuietZone = 5.0;   // narrow widths before the start and after the end
// Narrow elements of less than this are not read from profiles.
constexpr double kMinNarrow = 0.75;
constexpr double kMinRatio = 1.8, kMaxRatio = 4.5;
constexpr size_t kMaxDigits = 101;   // 99 data digits and the check

struct Widths {
    double narrow, wide;
};

// 1 for wide, 0 for narrow, -1 for a width in neither class.
int32_t classify(double w, const Widths& est) {
    const double t = 0.5 * (est.narrow + est.wide);
    const double margin = (est.wide - est.narrow) / 8.0;
    if (w < 0.5 * est.narrow || w > 1.6 * est.wide || std::abs(w - t) < margin) return -1;
    return w > t ? 1 : 0;
}

// The 4-bit value of the group at element j (weights 8, 4, 2, 1), or -1;
// the estimates follow the group's own widths.
int32_t readGroup(const std::vector<Element>& e, size_t j, Widths& est) {
    int32_t value = 0, wideCount = 0;
    double narrowSum = 0, wideSum = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int32_t c = classify(e[j + k].width, est);
        if (c < 0) return -1;
        value = value << 1 | c;
        wideCount += c;
        (c ? wideSum : narrowSum) += e[j + k].width;
    }
    if (wideCount > 0) est.wide = 0.5 * (est.wide + wideSum / wideCount);
    if (wideCount < 4) est.narrow = 0.5 * (est.narrow + narrowSum / (4 - wideCount));
    return value;
}

bool readFrom(const std::vector<Element>& e, size_t j, std::string& text) {
    Widths est{0.5 * (e[j + 1].width + e[j + 3].width), 0.5 * (e[j].width + e[j + 2].width)};
    if (est.narrow < kMinNarrow || est.wide < kMinRatio * est.narrow || est.wide > kMaxRatio * est.narrow)
        return false;
    if (e[j - 1].width < kQuietZone * est.narrow) return false;
    if (readGroup(e, j, est) != kStartValue) return false;
    std::string digits;
    for (size_t k = j + 4; k + 4 < e.size(); k += 4) {
        const int32_t value = readGroup(e, k, est);
        if (value == kStopValue) {
            // The closing narrow bar and the quiet zone after it.
            if (k + 5 >= e.size() || classify(e[k + 4].width, est) != 0 ||
                e[k + 5].width < kQuietZone * est.narrow || digits.size() < 3)
                return false;
            const size_t data = digits.size() - 2;
            int32_t sum = 0;
            for (size_t i = 0; i < data; ++i) sum = (sum + static_cast<int32_t>(i + 1) * (digits[i] - '0')) % 100;
            const int32_t check = (digits[data] - '0') * 10 + (digits[data + 1] - '0');
            if (check == 0 || check != sum) return false;
            text = digits.substr(0, data);
            return true;
        }
        if (value < 0 || value > 9 || digits.size() == kMaxDigits) return false;
        digits += static_cast<char>('0' + value);
    }
    return false;
}

}  // namespace

bool readNumericProfile(const std::vector<Element>& elements, std::string& text,
                        int32_t& position) {
    // The quiet zone before the start is tested first at its least.
    return firstSymbol(elements, 5, kQuietZone * kMinNarrow, readFrom, text, position);
}

}  // namespace mv::barcode
