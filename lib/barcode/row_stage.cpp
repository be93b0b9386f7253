// row_stage.cpp: the row stage of the barcode reader: threshold rows, run
// lists of four scans per row and the Code 39 and Code 128 row decoders.
#include "row_stage.h"

#include "row_kernels.h"

#include <algorithm>

namespace mv::barcode {

namespace {

constexpr int32_t kWindow = 10;

// T moves a tenth of the way towards a level inside the window's dark part,
// when the window spans more than 20 levels: halfway between lo and hi while
// T is at most 50, three quarters above that. Written without branches, as
// windows of texture take either way at random.
inline int32_t nextThreshold(int32_t threshold, int32_t lo, int32_t hi) {
    const int32_t spread = hi - lo;
    const int32_t level = lo + (threshold <= 50 ? spread / 2 : 3 * spread / 4);
    const int32_t moved = (level + 9 * threshold) / 10;
    return spread > 20 ? moved : threshold;
}

}  // namespace

void thresholdRow(const uint8_t* row, int32_t width, int32_t& threshold, uint8_t* table) {
    int32_t t = threshold;
    // Window positions i = 0 ... width - 11 cover pixels i ... i + 9 and give
    // entry i + 10. lo is the window's smallest level and hi its
    // seventh-smallest, as a 256-bin histogram of the window would give them.
    constexpr int32_t kChunk = 256;
    uint8_t lo[kChunk], hi[kChunk];
    const RowKernels& kernels = rowKernels();
    for (int32_t i0 = 0; i0 < width - kWindow; i0 += kChunk) {
        const int32_t count = std::min(kChunk, width - kWindow - i0);
        kernels.windowLevels(row + i0, count, lo, hi);
        for (int32_t j = 0; j < count; ++j) {
            t = nextThreshold(t, lo[j], hi[j]);
            table[i0 + j + kWindow] = static_cast<uint8_t>(t);
        }
    }
    for (int32_t e = 5; e < kWindow && e < width + 5; ++e) table[e] = static_cast<uint8_t>(t);
    for (int32_t e = std::max(width, kWindow); e < width + 5; ++e) table[e] = static_cast<uint8_t>(t);
    threshold = t;
}

void findRuns(const uint8_t* row, const uint8_t* table, int32_t width, RowRuns& runs) {
    runs.width.clear();
    runs.start.clear();
    if (width <= 0) return;
    // A pixel is dark (a bar in normal polarity) when it is not brighter
    // than the threshold stored five entries on.
    runs.firstDark = row[0] <= table[5];
    runs.change.resize(static_cast<size_t>(width));
    const int32_t n = rowKernels().rowTransitions(row, table, width, runs.change.data());
    int32_t begin = 0;
    for (int32_t k = 0; k < n; ++k) {
        runs.width.push_back(runs.change[static_cast<size_t>(k)] - begin);
        runs.start.push_back(begin);
        begin = runs.change[static_cast<size_t>(k)];
    }
    runs.width.push_back(width - begin);
    runs.start.push_back(begin);
}

void buildScan(const RowRuns& runs, int32_t width, bool backward, bool darkBars,
               ScanTables& scan) {
    const int32_t n = static_cast<int32_t>(runs.width.size());
    scan.bar.resize(static_cast<size_t>(std::min(n / 2 + 1, kRunsPerScan)));
    scan.space.resize(scan.bar.size());
    scan.start.resize(scan.bar.size());
    int32_t* bar = scan.bar.data();
    int32_t* space = scan.space.data();
    int32_t* start = scan.start.data();
    const int32_t* w = runs.width.data();
    const int32_t* s = runs.start.data();
    // Run r is dark when r has the parity of the first run.
    const bool lastRowRunDark = (n % 2 == 1) == runs.firstDark;
    const bool firstScanDark = backward ? lastRowRunDark : runs.firstDark;
    int32_t count = 0;
    // A scan that begins with a space has a bar of width 0 before it.
    int32_t r = 0;
    if (n > 0 && firstScanDark != darkBars) {
        bar[0] = 0;
        space[0] = w[backward ? n - 1 : 0];
        start[0] = backward ? 1 : 0;
        count = 1;
        r = 1;
    }
    if (!backward) {
        for (; r < n && count < kRunsPerScan; r += 2, ++count) {
            bar[count] = w[r];
            start[count] = s[r];
            space[count] = r + 1 < n ? w[r + 1] : 0;
        }
    } else {
        // Run r of the scan is run n - 1 - r of the row; its first column,
        // counted from 1 at the right edge, is that of the run's last pixel.
        for (; r < n && count < kRunsPerScan; r += 2, ++count) {
            const int32_t i = n - 1 - r;
            bar[count] = w[i];
            start[count] = width - (s[i] + w[i] - 1);
            space[count] = i > 0 ? w[i - 1] : 0;
        }
    }
    scan.bar.resize(static_cast<size_t>(count));
    scan.space.resize(static_cast<size_t>(count));
    scan.start.resize(static_cast<size_t>(count));
}

void flagStarts(ScanTables& scan) {
    const RowKernels& kernels = rowKernels();
    const int32_t n = static_cast<int32_t>(scan.bar.size());
    scan.code39Starts.resize(static_cast<size_t>(n) + 1);
    scan.code128Starts.resize(static_cast<size_t>(n) + 1);
    kernels.code39Starts(scan.bar.data(), scan.space.data(), scan.start.data(), n, scan.code39Starts.data());
    kernels.code128Starts(scan.bar.data(), scan.space.data(), scan.start.data(), n, scan.code128Starts.data());
}

void runRowStage(const PlaneView& plane, ReadingState& state) {
    const int32_t width = plane.width;
    std::vector<uint8_t> gathered(plane.xStep == 1 ? 0 : static_cast<size_t>(width));
    std::vector<uint8_t> table(static_cast<size_t>(width) + 5);
    RowRuns runs;
    ScanTables forward, backward;
    int32_t threshold = kInitialThreshold;
    for (int32_t y = 0; y < plane.height; ++y) {
        const uint8_t* row = plane.row(y);
        if (plane.xStep != 1) {
            for (int32_t x = 0; x < width; ++x) gathered[static_cast<size_t>(x)] = row[static_cast<ptrdiff_t>(x) * plane.xStep];
            row = gathered.data();
        }
        if (y % 4 == 0) thresholdRow(row, width, threshold, table.data());
        findRuns(row, table.data(), width, runs);
        for (bool darkBars : {true, false}) {
            // The inverted pass runs only while a reading is missing.
            if (!darkBars && state.full()) break;
            buildScan(runs, width, false, darkBars, forward);
            buildScan(runs, width, true, darkBars, backward);
            if (width < kMaxFlaggedWidth) {
                flagStarts(forward);
                flagStarts(backward);
            }
            decodeCode39Row(forward.view(), false, state);
            decodeCode39Row(backward.view(), true, state);
            decodeCode128Row(forward.view(), false, state);
            decodeCode128Row(backward.view(), true, state);
        }
    }
}

}  // namespace mv::barcode
