// steps_measure.cpp: the step rows of histograms, projections, angle finding
// and the Hough transforms.
#include "steps.h"

#include <algorithm>
#include <cstdint>

namespace demo {
namespace {

// Appends the rows for steps that measure an image: histograms, projections, angles, edges,
// thresholds and Hough transforms. A row can have up to three stages: prepare sets up the context,
// the main function calls the library, and report writes attributes to the result. The stages have
// no other link than the context, so measured values travel from one to the next in its list of
// numbers, whose order both sides must agree on. Steps that find an angle also replace D with a
// levelled copy of S.
constexpr ParamType kInt = ParamType::Integer;

using Histogram = int32_t (*)(MVImage*, int32_t, int32_t, int32_t, int32_t, int32_t*);

// The histogram into the program's table, then its statistics. The table is
// cleared first, so that a failed count never reports the previous one; the
// numbers are written only when the statistics were computed.
StepRow histogramRow(const char* name, Histogram count, bool wholeImage) {
    // One builder serves all the histogram rows; the counting function and the whole-image flag
    // are copied into the row, since both parameters end with this call.
    StepRow row = makeRow(name, {{"LeftTailContrast", kInt, 5}, {"RightTailContrast", kInt, 95}},
                          [count, wholeImage](StepContext& c) {
                              // The table belongs to the program, so the counts remain there after
                              // the step has ended.
                              int32_t* table = c.program.histogram;
                              std::fill(table, table + 256, 0);
                              // The right and bottom limits are inclusive: a width of 640 gives
                              // 639. The step's code comes from the statistics below, not from
                              // this count.
                              if (wholeImage) count(c.S, 0, 0, c.W - 1, c.H - 1, table);
                              else count(c.S, c.L, c.T, c.R, c.B, table);
                              // Sized before the pointer is taken, because assign may move the
                              // storage. The six places must keep the order of the names in the
                              // report.
                              c.numbers.assign(6, 0);
                              int32_t* n = c.numbers.data();
                              return MV_HistogramInfo(table, c.integer("LeftTailContrast"),
                                                      c.integer("RightTailContrast"), &n[0], &n[1], &n[2], &n[3],
                                                      &n[4], &n[5]);
                          });
    row.report = [](StepContext& c, int32_t code) {
        if (code != MV_OK) return code;
        const char* const names[6] = {"LeftTail", "RightTail", "Mean", "Median", "Energy", "PixelCount"};
        for (int i = 0; i < 6; ++i) putInteger(c.result, names[i], c.numbers[static_cast<size_t>(i)]);
        return code;
    };
    return row;
}

// Angle attribute, then on success D becomes S turned level; the rotation's
// code is returned while ResultCode keeps the measurement's.
int32_t reportAngle(StepContext& c, int32_t code) {
    // After a failed measurement D is left as it was and no angle is written.
    if (code != MV_OK) return code;
    const int32_t a = c.numbers.at(0);
    putInteger(c.result, "Angle", a);
    c.program.deleteImage(c.D);
    // The copy gives D an image even when no turn follows, as with an angle of 0; the copy's code
    // is then the one returned.
    int32_t last = MV_CreateCopyImage(c.S, c.D);
    if (const std::optional<double> rotation = levellingRotation(a))
        last = MV_RotateImageSmoothed(c.S, c.D, halfOf(c.W), halfOf(c.H), *rotation);
    return last;
}

}  // namespace

// Declared ahead because addMeasureSteps calls it before its definition at the end. It must stay
// outside the unnamed namespace, or it would name a different function.
void addEdgeSteps(std::vector<StepRow>& rows);

// Turns a measured angle into the rotation that brings it to the nearer of level and upright. An
// angle of -30 gives 30 and 30 gives 330, both ending level; -60 gives -30 and 60 gives 30, both
// ending upright. The limits are not symmetrical: 45 gives 315 and ends level, while -45 gives -45
// and ends upright. Zero and anything outside -90 to 90 give no rotation.
std::optional<double> levellingRotation(int32_t a) {
    if (a >= -90 && a <= -45) return -90.0 - a;
    if (a >= -44 && a <= -1) return -double(a);
    if (a >= 1 && a <= 45) return 360.0 - a;
    if (a >= 46 && a <= 90) return 90.0 - a;
    return std::nullopt;
}

void addMeasureSteps(std::vector<StepRow>& rows) {
    rows.push_back(histogramRow("HistogramROI", MV_HistogramROI, false));
    rows.push_back(histogramRow("HistogramEllipse", MV_HistogramEllipse, false));
    // Uses the same counting function as HistogramROI; only the flag makes it ignore the region.
    rows.push_back(histogramRow("HistogramImage", MV_HistogramROI, true));
    rows.push_back(makeRow("ProjectH", {}, [](StepContext& c) { return MV_ProjectH(c.S, c.D, c.L, c.T, c.R, c.B); }));
    // Called at this point so that the edge rows fall between ProjectH and ProjectV; moving the
    // call changes the order of the list.
    addEdgeSteps(rows);
    rows.push_back(makeRow("ProjectV", {}, [](StepContext& c) { return MV_ProjectV(c.S, c.D, c.L, c.T, c.R, c.B); }));

    StepRow angle = makeRow("FindAngle", {{"SobelThreshold", kInt, 20}}, [](StepContext& c) {
        // The element must exist before its address is passed below, and reportAngle reads it from
        // the same place. The limits -90 and 90 match the range levellingRotation handles.
        c.numbers.assign(1, 0);
        return MV_FindAngle(c.S, c.D, c.L, c.T, c.R, c.B, &c.numbers[0], c.integer("SobelThreshold"), -90, 90);
    });
    angle.report = reportAngle;
    rows.push_back(std::move(angle));
    StepRow hough = makeRow("FindAngleHough", {{"Factor", kInt, 2}, {"SobelThreshold", kInt, 20}}, [](StepContext& c) {
        c.numbers.assign(1, 0);
        return MV_FindAngleHough(c.S, c.D, c.L, c.T, c.R, c.B, c.integer("Factor"), &c.numbers[0],
                                 c.integer("SobelThreshold"), -90, 90);
    });
    hough.report = reportAngle;
    rows.push_back(std::move(hough));

    // The gradient of the shrunk region votes; the temporaries go.
    rows.push_back(makeRow("HoughTransform", {{"Factor", kInt, 2}, {"SobelThreshold", kInt, 20}}, [](StepContext& c) {
        ImageHandle a, b;
        int32_t code = MV_ShrinkImage(c.S, a.out(), c.L, c.T, c.R, c.B, c.integer("Factor"));
        // Each stage runs only if the one before succeeded, so the first failing code is returned
        // and an empty handle is never measured. Coordinates now refer to the shrunk image, not to
        // S.
        if (code == MV_OK) code = MV_SobelFilter(a.get(), b.out(), 0, 0, MV_ImageWidth(a.get()) - 1, MV_ImageHeight(a.get()) - 1);
        // The vote leaves out a border: for a width of 320 it covers columns 1 to 317.
        if (code == MV_OK)
            code = MV_HoughTransform(b.get(), c.D, 1, 1, MV_ImageWidth(b.get()) - 3, MV_ImageHeight(b.get()) - 3,
                                     c.integer("SobelThreshold"), -90, 90);
        return code;
    }));
    // The enhanced transform runs on S and the region, not on the shrunk image.
    rows.push_back(makeRow("HoughTransformEnhanced", {{"Factor", kInt, 2}, {"SobelThreshold", kInt, 20}},
                           [](StepContext& c) {
                               ImageHandle a;
                               int32_t code = MV_ShrinkImage(c.S, a.out(), c.L, c.T, c.R, c.B, c.integer("Factor"));
                               if (code == MV_OK)
                                   code = MV_HoughEnhancedTransform(c.S, c.D, c.L, c.T, c.R, c.B,
                                                                    c.integer("SobelThreshold"), -90, 90);
                               return code;
                           }));
}

}  // namespace demo

namespace demo {

void addEdgeSteps(std::vector<StepRow>& rows) {
    // The region's profile across its longer side (equal sides count as
    // vertical) is made in D; the first edge along it is reported.
    StepRow edge = makeRow("FindEdge", {{"MinContrast", ParamType::Integer, 10}, {"FilterSize", ParamType::Integer, 3}},
                           [](StepContext& c) {
                               // Set by prepare, which must therefore have run first; at throws if
                               // the list is empty.
                               const bool vertical = c.numbers.at(0) != 0;
                               ImageHandle mono;
                               MVImage* source = c.S;
                               // An image of depth 2 or more is converted first and the projection
                               // reads the copy; otherwise S itself is borrowed. S is never
                               // changed.
                               if (MV_ImageDepth(c.S) >= 2) {
                                   MV_ColourToMono(c.S, mono.out());
                                   source = mono.get();
                               }
                               int32_t code = vertical ? MV_ProjectV(source, c.D, c.L, c.T, c.R, c.B)
                                                       : MV_ProjectH(source, c.D, c.L, c.T, c.R, c.B);
                               mono.reset();
                               if (code != MV_OK) return code;
                               int32_t position = 0, contrast = 0;
                               code = MV_FindEdge(*c.D, 0, 0, MV_ImageWidth(*c.D) - 1, c.integer("MinContrast"),
                                                  c.integer("FilterSize"), &position, &contrast);
                               // Extends the list to direction, position, contrast and a closing
                               // 1. Report takes a length of four as the sign that an edge was
                               // found.
                               if (code == MV_OK) c.numbers.insert(c.numbers.end(), {position, contrast, 1});
                               return code;
                           });
    edge.prepare = [](StepContext& c) {
        // Replaces a region of zeros with the full image in the context itself, so the projection
        // and the report see the same limits.
        if (c.wholeImage()) c.R = c.W - 1, c.B = c.H - 1;
        // With L 10, R 109, T 20 and B 69 the differences are 49 down and 99 across, so the
        // profile is horizontal and 100 long. The 64-bit sums cannot overflow, and the length is
        // capped before it is narrowed.
        const bool vertical = !(int64_t{c.B} - c.T < int64_t{c.R} - c.L);
        const int64_t length = vertical ? int64_t{c.B} - c.T + 1 : int64_t{c.R} - c.L + 1;
        // D may hold the previous step's image: it goes before the new one.
        c.program.deleteImage(c.D);
        MV_CreateImage(c.D, static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), 257, 1);
        c.numbers.assign(1, vertical ? 1 : 0);
    };
    edge.report = [](StepContext& c, int32_t code) {
        if (code != MV_OK || c.numbers.size() < 4) return code;
        const bool vertical = c.numbers[0] != 0;
        const int32_t position = c.numbers[1];
        putInteger(c.result, "Position", position);
        // The position counts from the start of the profile, so the region's origin is added: with
        // T 20, a vertical position of 12 becomes 32.
        putInteger(c.result, "AbsolutePosition", int64_t{vertical ? c.T : c.L} + position);
        putInteger(c.result, "Contrast", c.numbers[2]);
        putTruth(c.result, "Vertical", vertical);
        return code;
    };
    rows.push_back(std::move(edge));

    // The threshold of the whole image; 128 when it cannot be found.
    rows.push_back(makeRow("AutoThreshold", {}, [](StepContext& c) {
        int32_t found = 128, t = 128;
        // The result goes through a second variable, so a value left behind by a failed search
        // cannot replace the 128.
        if (MV_FindThreshold(c.S, 0, 0, 0, 0, &found) == MV_OK) t = found;
        return MV_Binarise(c.S, c.D, t, 255);
    }));
    rows.push_back(makeRow("AnnularContrast", {}, [](StepContext& c) {
        int32_t value = 0;
        return MV_AnnularContrast(c.S, c.L, c.T, c.R, c.B, 100, &value);
    }));
}

}  // namespace demo
