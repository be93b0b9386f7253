// The pattern placement search against a plain scan written for the test:
// wherever the pruning is seeded, the first best placement is the same.
#include "locator/locator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Every placement counted in full; the first with the most matches above a
// quarter of the defined bytes.
mv::Placement plainScan(const std::vector<uint8_t>& pattern, int32_t pw, int32_t ph, int32_t defined,
                        const std::vector<uint8_t>& window, int32_t ww, int32_t wh) {
    // matches starts at the bar itself, so a placement has to beat it, not just reach it: with 10
    // defined bytes the bar is 10 / 4 = 2, and the first placement with 3 matches is taken. If
    // none is, found stays false.
    mv::Placement best{false, 0, 0, defined / 4};
    for (int32_t py = 0; py + ph <= wh; ++py)
        for (int32_t px = 0; px + pw <= ww; ++px) {
            int64_t matches = 0;
            for (int32_t y = 0; y < ph; ++y)
                for (int32_t x = 0; x < pw; ++x) {
                    const uint8_t p = pattern[static_cast<size_t>(y * pw + x)];
                    // A pattern byte of 128 is undefined and adds nothing, even where the window
                    // holds 128 too; the whole && expression is a bool and adds 0 or 1.
                    matches += p != 128 && p == window[static_cast<size_t>((py + y) * ww + px + x)];
                }
            // Strict, so that among equal counts the earliest in row order stays; the search under
            // test must break ties the same way.
            if (matches > best.matches) best = {true, px, py, matches};
        }
    return best;
}

}  // namespace

TEST(PatternMatch, SeededPruningKeepsThePlainResult) {
    std::mt19937 rng(23);
    const uint8_t levels[] = {0, 128, 255};
    for (int32_t round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int32_t pw = 3 + static_cast<int32_t>(rng() % 40), ph = 2 + static_cast<int32_t>(rng() % 12);
        // The window is at least as large as the pattern, so at least one placement fits and the
        // moduli below stay positive.
        const int32_t ww = pw + static_cast<int32_t>(rng() % 24), wh = ph + static_cast<int32_t>(rng() % 16);
        std::vector<uint8_t> pattern(static_cast<size_t>(pw * ph)), window(static_cast<size_t>(ww * wh));
        int32_t defined = 0;
        for (uint8_t& b : pattern) {
            b = levels[rng() % 3];
            defined += b != 128;
        }
        for (uint8_t& b : window) b = levels[rng() % 3];
        // Copies of the pattern, some with errors, so that ties and near-ties occur.
        for (int32_t copies = static_cast<int32_t>(rng() % 4); copies > 0; --copies) {
            const int32_t cx = static_cast<int32_t>(rng() % static_cast<uint32_t>(ww - pw + 1));
            const int32_t cy = static_cast<int32_t>(rng() % static_cast<uint32_t>(wh - ph + 1));
            // About one byte in eight is drawn anew, and may by chance get its old level back; a
            // later copy may overwrite part of an earlier one.
            for (int32_t y = 0; y < ph; ++y)
                for (int32_t x = 0; x < pw; ++x)
                    window[static_cast<size_t>((cy + y) * ww + cx + x)] =
                        rng() % 8 == 0 ? levels[rng() % 3] : pattern[static_cast<size_t>(y * pw + x)];
        }
        const mv::Placement expected = plainScan(pattern, pw, ph, defined, window, ww, wh);
        for (int32_t seed = 0; seed < 6; ++seed) {
            // Seed 0 passes -1 for ex. The others run from 0 to ww - pw + 1, one past the last
            // column that fits, and ey likewise for rows, so some seeds name a placement outside
            // the window.
            const int32_t ex = seed == 0 ? -1 : static_cast<int32_t>(rng() % static_cast<uint32_t>(ww - pw + 2));
            const int32_t ey = static_cast<int32_t>(rng() % static_cast<uint32_t>(wh - ph + 2));
            const mv::Placement got =
                mv::bestPlacement(pattern.data(), pw, ph, defined, window.data(), ww, wh, ex, ey);
            EXPECT_EQ(got.found, expected.found) << ex << "," << ey;
            if (!expected.found) continue;
            EXPECT_EQ(got.x, expected.x);
            EXPECT_EQ(got.y, expected.y);
            EXPECT_EQ(got.matches, expected.matches);
        }
    }
}
