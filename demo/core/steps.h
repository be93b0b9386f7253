// steps.h: what the step rows of each family share: the row builder (which
// fills in the two destination rules), the rounding of halves and centres,
// and the writers of result attributes.
#pragma once

#include "documents.h"
#include "executor.h"
#include "program.h"

#include <cstdint>
#include <vector>

namespace demo {

// A row with the destination rules that the two callers give its name.
StepRow makeRow(const char* name, std::vector<ParamSpec> params, std::function<int32_t(StepContext&)> execute);

// Each family adds its rows to the table.
void addPixelSteps(std::vector<StepRow>& rows);
void addGeometrySteps(std::vector<StepRow>& rows);
void addFilterSteps(std::vector<StepRow>& rows);
void addMeasureSteps(std::vector<StepRow>& rows);
void addColourSteps(std::vector<StepRow>& rows);
void addBlobSteps(std::vector<StepRow>& rows);
void addSearchSteps(std::vector<StepRow>& rows);
void addCodeSteps(std::vector<StepRow>& rows);
void addProgramSteps(std::vector<StepRow>& rows);

// Half of x, computed in double and rounded half to even.
inline int32_t halfOf(int64_t x) { return static_cast<int32_t>(roundHalfEven(static_cast<double>(x) / 2)); }
inline int32_t centreX(const StepContext& c) { return halfOf(int64_t{c.L} + c.R); }
inline int32_t centreY(const StepContext& c) { return halfOf(int64_t{c.T} + c.B); }
// Red x 65536 + Green x 256 + Blue, from the row's Red, Green and Blue.
inline int32_t packedColour(const StepContext& c) {
    // 64-bit, so that values beyond a byte wrap instead of overflowing.
    return static_cast<int32_t>(int64_t{c.integer("Red")} * 65536 + int64_t{c.integer("Green")} * 256 +
                                c.integer("Blue"));
}

// name with `ending` appended unless its last characters, lower-cased, are it.
bool endsWithNoCase(const std::string& name, std::string_view ending);
std::string withEnding(const std::string& name, std::string_view ending);

// The text of a model identifier's character: its remainder of 256 (never
// negative), 32 to 255 as Latin-1 in UTF-8, empty below 32.
std::string modelCharacter(int32_t identifier);

// The rotation that levels a measured angle, or none (0, or outside -90 ... 90).
std::optional<double> levellingRotation(int32_t angle);

// Result attributes in the documents' text forms.
inline void putInteger(pugi::xml_node n, const char* name, int64_t v) {
    n.append_attribute(name).set_value(formatInteger(v).c_str());
}
inline void putReal(pugi::xml_node n, const char* name, double v) {
    n.append_attribute(name).set_value(formatReal(v).c_str());
}
inline void putTruth(pugi::xml_node n, const char* name, bool v) { n.append_attribute(name).set_value(formatTruth(v)); }

}  // namespace demo
