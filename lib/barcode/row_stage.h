// row_stage.h: the row stage: the adaptive threshold of each row, its run
// lists in both directions and polarities, and the two row decoders.
#pragma once

#include "frame/rows.h"
#include "reading_state.h"

#include <cstdint>
#include <vector>

namespace mv::barcode {

// Runs per direction; a row with more transitions is cut there.
constexpr int32_t kRunsPerScan = 2000;
// The threshold that the first row starts from.
constexpr int32_t kInitialThreshold = 150;

// Recomputes the threshold row of a row of `width` pixels: T carries in and
// out; entry x + 5 of `table` (width + 5 entries) is the threshold of pixel x.
void thresholdRow(const uint8_t* row, int32_t width, int32_t& threshold, uint8_t* table);

// All runs of a row after the threshold, left to right: alternating dark and
// bright runs; the first run is dark when `firstDark`.
struct RowRuns {
    std::vector<int32_t> width;
    std::vector<int32_t> start;  // first column of the run, from 0 at the left
    bool firstDark = false;
    std::vector<int32_t> change;  // working space: the columns where runs begin
};
void findRuns(const uint8_t* row, const uint8_t* table, int32_t width, RowRuns& runs);

// The run tables of one scan: runs of the row in scan order, bars of the
// chosen polarity, cut at kRunsPerScan entries.
struct ScanTables {
    std::vector<int32_t> bar, space, start;
    std::vector<uint8_t> code39Starts, code128Starts;  // empty: not made
    RunScan view() const {
        return {bar.data(), space.data(), start.data(), static_cast<int32_t>(bar.size()),
                code39Starts.empty() ? nullptr : code39Starts.data(),
                code128Starts.empty() ? nullptr : code128Starts.data()};
    }
};
// Fills the scan's start flags (rows narrower than kMaxFlaggedWidth only).
void flagStarts(ScanTables& scan);
// backward: the right-to-left scan, columns counted from 1 at the right edge.
// darkBars: normal polarity (dark runs are bars), else inverted.
void buildScan(const RowRuns& runs, int32_t width, bool backward, bool darkBars,
               ScanTables& scan);

// Every row of the plane, in order, through both decoders.
void runRowStage(const PlaneView& plane, ReadingState& state);

}  // namespace mv::barcode
