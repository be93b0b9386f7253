// executor.cpp: the step executor's stages (name, region, parameters,
// stopwatch, execution, results document), the parameter and region lookups
// and the two callers' message tables.
#include "executor.h"

#include "documents.h"
#include "program.h"
#include "steps.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace demo {
namespace {

// The steps whose D a single step deletes, so that the library creates it;
// AutoBinarise gets a new mono image; every other step a copy of S.
const char* const kSingleEmpty[] = {
    "FindAngle", "FindAngleHough", "BayerToColourHalf", "BayerToColourFull", "ColourToMono",
    "CompareColourProfiles", "CopyImage", "CreateProfileMask", "ExpandImage", "GetColourProfile",
    "HoughTransform", "HoughTransformEnhanced", "MergeColourProfiles", "MonoToColour", "PolarUnwrap",
    "ProjectH", "ProjectV", "Rotate", "RotateCircleSmoothed", "RotateSmoothed", "SegmentColourProfile",
    "SelectColour", "SelectPlane", "ShrinkImage", "ShrinkImageSmoothed", "ShrinkMin", "ShrinkMax", "SobelMono",
    "SubImage", "DisplayOnly", "FindEdge", "HistogramEllipse", "HistogramROI", "HistogramImage",
    "AddColourRegionToProfile"};
// The same lists of a sequence: deleted, kept as the previous step left it,
// and a copy of S for every other step.
const char* const kSequenceEmpty[] = {
    "FindAngle", "FindAngleHough", "BayerToColourHalf", "BayerToColourFull", "ColourToMono", "CreateProfileMask",
    "CopyImage", "ExpandImage", "GetColourProfile", "HoughTransform", "HoughTransformEnhanced", "MonoToColour",
    "PolarUnwrap", "ProjectH", "ProjectV", "Rotate", "RotateSmoothed", "RotateCircleSmoothed",
    "SegmentColourProfile", "SelectColour", "SelectPlane", "ShrinkImage", "ShrinkImageSmoothed", "ShrinkMin",
    "ShrinkMax", "SmoothedImage", "SobelMono", "SubImage"};
// These five names are also in kSingleEmpty, so a single step deletes D for them while a sequence
// passes on the image it already has.
const char* const kSequenceKeep[] = {"DisplayOnly", "FindEdge", "HistogramEllipse", "HistogramROI",
                                     "HistogramImage"};

// Taking the array by reference gives its length at compile time, and comparing with a string_view
// compares the characters, not the pointers.
template <std::size_t N>
bool listed(const char* const (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// The default is returned as text so that it passes through the same conversion as a Value from
// the document. A sequence default of 0 still takes precedence, since its presence is tested and
// not its value.
std::string defaultText(const ParamSpec& param, bool inSequence) {
    const double v = inSequence && param.sequenceDefault ? *param.sequenceDefault : param.defaultValue;
    switch (param.type) {
    case ParamType::Integer: return formatInteger(static_cast<int64_t>(v));
    case ParamType::Real: return formatReal(v);
    case ParamType::Truth: return formatTruth(v != 0);
    }
    return {};
}

// Reads one edge for the region: a 32-bit number, or a failure naming it.
std::optional<int32_t> edge(const pugi::xml_node& roi, const char* name, std::string* failure) {
    const char* text = roi.attribute(name).value();
    const std::optional<int32_t> v = parseInteger(text);
    // The message quotes the text as it stands, for example: ROI Left = "abc".
    if (!v && failure) *failure = std::string("ROI ") + name + " = \"" + text + "\"";
    return v;
}

}  // namespace

// `prepare` and `report` stay empty here, and ExecuteStep tests them before calling. `execute` is
// called untested, so it must hold a function. Only the pointer `name` is kept, so the characters
// must live as long as the row.
StepRow makeRow(const char* name, std::vector<ParamSpec> params, std::function<int32_t(StepContext&)> execute) {
    StepRow row;
    row.name = name;
    row.params = std::move(params);
    const std::string_view n = name;
    // A name in no list gets a copy of S. The two rules are independent: AutoBinarise gets Mono as
    // a single step but Copy in a sequence, and CompareColourProfiles gets Empty and Copy.
    row.single = n == "AutoBinarise" ? DestRule::Mono : listed(kSingleEmpty, n) ? DestRule::Empty : DestRule::Copy;
    row.sequence = listed(kSequenceEmpty, n) ? DestRule::Empty
                   : listed(kSequenceKeep, n) ? DestRule::Keep
                                              : DestRule::Copy;
    row.execute = std::move(execute);
    return row;
}

const std::vector<StepRow>& stepTable() {
    // Built on the first call and constant afterwards, so pointers to its rows stay valid until
    // the program ends; findRow depends on that. The calls below fix the order in which readers
    // see the rows.
    static const std::vector<StepRow> table = [] {
        std::vector<StepRow> rows;
        addPixelSteps(rows);
        addGeometrySteps(rows);
        addFilterSteps(rows);
        addMeasureSteps(rows);
        addColourSteps(rows);
        addBlobSteps(rows);
        addSearchSteps(rows);
        addCodeSteps(rows);
        addProgramSteps(rows);
        return rows;
    }();
    return table;
}

const StepRow* findRow(const std::string& name) {
    static const std::unordered_map<std::string, const StepRow*> index = [] {
        std::unordered_map<std::string, const StepRow*> m;
        // emplace does not overwrite, so if two rows had the same name, the first in the table
        // would be found.
        for (const StepRow& row : stepTable()) m.emplace(row.name, &row);
        return m;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// Integer and truth parameters sit in `ints`, reals in `reals`, each in the
// row's order.
int32_t StepContext::integer(const char* name) const {
    // The index counts only parameters that are not real. With the types Integer, Real, Truth in a
    // row, the third parameter is ints[1]. The push order in ExecuteStep must match this.
    std::size_t i = 0;
    for (const ParamSpec& p : row->params) {
        if (p.type == ParamType::Real) continue;
        // at() throws when the value has not been read yet, so lookups by name belong after the
        // parameter stage. A name that the row lacks, or that names a real parameter, gives 0.
        if (std::string_view(p.name) == name) return ints.at(i);
        ++i;
    }
    return 0;
}

double StepContext::real(const char* name) const {
    // The mirror image of integer(): only real parameters advance the index, and an unlisted name
    // gives 0.
    std::size_t i = 0;
    for (const ParamSpec& p : row->params) {
        if (p.type != ParamType::Real) continue;
        if (std::string_view(p.name) == name) return reals.at(i);
        ++i;
    }
    return 0;
}

std::string GetParameter(const pugi::xml_node& step, const char* name, const std::string& fallback) {
    // A child of this name without a Value is skipped in favour of a later one. An empty Value
    // does count, so it is returned instead of the fallback and then fails to convert to a number.
    for (pugi::xml_node child = step.child(name); child; child = child.next_sibling(name))
        if (const pugi::xml_attribute v = child.attribute("Value")) return v.value();
    return fallback;
}

bool GetStepROI(pugi::xml_node step, int32_t left, int32_t top, int32_t right, int32_t bottom, clsROI& region,
                std::string* failure) {
    pugi::xml_node roi;
    // Only an ROI element with all four edges counts; incomplete ones are passed over. Without a
    // complete one the defaults apply and nothing is written to the element.
    for (pugi::xml_node c = step.child("ROI"); c; c = c.next_sibling("ROI"))
        if (c.attribute("Left") && c.attribute("Top") && c.attribute("Right") && c.attribute("Bottom")) {
            roi = c;
            break;
        }
    if (!roi) {
        region.SetPosition(left, top, right, bottom);
        return true;
    }
    // A right or bottom edge that is not a number, or is negative, stands for
    // the default edge and is written back.
    const auto replace = [&](const char* name, int32_t fallback) {
        pugi::xml_attribute a = roi.attribute(name);
        // For an image 640 wide, ExecuteStep passes 639, so Right = "-1" becomes "639" in the
        // document itself. "3000000000" is numeric and not negative, so it stays and fails in
        // edge() below.
        if (!isNumeric(a) || leadingNumber(a.value()) < 0) a.set_value(formatInteger(fallback).c_str());
    };
    // Both replacements must come before the edges are read, because edge() takes its text from
    // the attributes. Left and Top have no such fallback: a text that is not a number makes the
    // call fail.
    replace("Right", right);
    replace("Bottom", bottom);
    // All four edges are read even if one fails, so with several bad edges `failure` names the
    // last of them.
    const std::optional<int32_t> l = edge(roi, "Left", failure), t = edge(roi, "Top", failure),
                                 r = edge(roi, "Right", failure), b = edge(roi, "Bottom", failure);
    if (!l || !t || !r || !b) return false;
    region.SetPosition(*l, *t, *r, *b);
    return true;
}

std::string singleStepMessage(int32_t code) {
    switch (code) {
    case MV_OK: return "OK";
    case MV_ERR_DIMENSIONS: return "Image dimensions wrong";
    case MV_ERR_PARAMETERS: return "Invalid parameters";
    case MV_ERR_OTHER: return "Other error";
    case MV_ERR_TOO_MANY_RESULTS: return "Too many results";
    case MV_ERR_INTERNAL: return "Try catch fail";
    default: return "Unknown return code";
    }
}

// Differs from the single-step table: MV_ERR_OTHER has no case of its own here and reads "Unknown
// return code".
std::string sequenceMessage(int32_t code) {
    switch (code) {
    case MV_OK: return "OK";
    case MV_ERR_DIMENSIONS: return "Image dimensions wrong";
    case MV_ERR_PARAMETERS: return "Invalid parameters";
    case 98: return "Other error";  // the adapter's failed pixel-access query
    case MV_ERR_INTERNAL: return "Try catch fail";
    default: return "Unknown return code";
    }
}

std::string formatTime(double milliseconds) {
    char buffer[400];
    // Four decimals are always written, so 1.5 gives "1.5000 msecs".
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, milliseconds, std::chars_format::fixed, 4);
    return (ec == std::errc() ? std::string(buffer, end) : std::string("0.0000")) + " msecs";
}

// D is handed on as it comes, so the caller must have applied the row's DestRule beforehand. The
// results document and lastOutcome are replaced on each call, so read them before the next step
// runs.
StepOutcome Program::ExecuteStep(pugi::xml_node step, MVImage* S, MVImage* S2, MVImage** D, bool inSequence) {
    StepOutcome outcome;
    // Stage 1: the row of the name; an unknown name runs nothing.
    const StepRow* row = findRow(step.name());
    // The values follow the order in which StepContext declares its members, with `row` last; a
    // new member there must be matched here.
    StepContext c{*this, step, S, S2, D, inSequence, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}, row};
    // Stage 2: the region.
    c.W = MV_ImageWidth(S);
    c.H = MV_ImageHeight(S);
    clsROI region;
    // The default region is the whole image with inclusive edges, hence W - 1 and H - 1. A bad
    // edge clears `converted`, which skips the parameters, the execution and the report.
    bool converted = GetStepROI(step, 0, 0, c.W - 1, c.H - 1, region, &outcome.failure);
    c.L = region.Left(), c.T = region.Top(), c.R = region.Right(), c.B = region.Bottom();
    // Stage 3: parameters; a text that does not convert stops the step.
    if (row != nullptr && converted) {
        for (const ParamSpec& p : row->params) {
            const std::string text = GetParameter(step, p.name, defaultText(p, inSequence));
            bool ok = true;
            if (p.type == ParamType::Real) {
                const std::optional<double> v = parseReal(text);
                ok = v.has_value();
                c.reals.push_back(v.value_or(0));
            } else {
                std::optional<int32_t> v;
                // Truth values are stored as 0 or 1 among the integers, where StepContext::truth
                // finds them.
                if (p.type == ParamType::Integer) v = parseInteger(text);
                else if (const std::optional<bool> t = parseTruth(text)) v = int32_t{*t};
                ok = v.has_value();
                c.ints.push_back(v.value_or(0));
            }
            if (!ok) {
                outcome.failure = std::string(p.name) + " = \"" + text + "\"";
                converted = false;
                break;
            }
        }
        // Runs after all parameters are stored, so it can look them up by name, and before the
        // stopwatch, so its work is not timed.
        if (converted && row->prepare) row->prepare(c);
    }

    int32_t code = MV_OK;
    if (converted) {
        // Stages 4 to 6: the stopwatch brackets the execution only.
        double start = 0;
        // In a sequence the clock is left running and the difference is taken; a single step sets
        // it to zero and reads it directly.
        if (inSequence) start = MV_GetTimeMicroSeconds();
        else MV_ResetTimeMicroSeconds();
        // With an unknown name the code stays MV_OK, and the results document still gets an
        // element of that name.
        if (row != nullptr) code = row->execute(c);
        const double elapsed = MV_GetTimeMicroSeconds() - (inSequence ? start : 0.0);
        outcome.time = elapsed * 1000;
    } else {
        code = MV_ERR_PARAMETERS;
    }

    // Stage 7: a fresh results document.
    results.reset();
    c.result = results.append_child("Results").append_child(step.name());
    // ResultCode keeps the code of the execution, even when `report` returns a different one for
    // outcome.code. After a failed conversion it is MV_ERR_PARAMETERS and the time is 0.
    putInteger(c.result, "ResultCode", code);
    putReal(c.result, "Time", outcome.time);
    outcome.resultCode = code;
    outcome.code = code;
    // Stages 8 and 9: result data, and the code the step returns.
    if (converted && row != nullptr && row->report) outcome.code = row->report(c, code);
    lastOutcome = outcome;
    return outcome;
}

}  // namespace demo
