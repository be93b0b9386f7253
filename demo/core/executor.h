// executor.h: the step executor: one step element with its parameters and
// region runs its exports, is timed, and leaves a results document.
#pragma once

#include "region.h"

#include "morvane.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace demo {

class Program;

enum class ParamType { Integer, Real, Truth };

struct ParamSpec {
    const char* name;
    ParamType type;
    double defaultValue;  // truth: 0 or 1
    std::optional<double> sequenceDefault = {};  // a default of its own in a sequence
};

// How the callers prepare D before the step runs.
enum class DestRule {
    Copy,    // D becomes a copy of S
    Empty,   // D is deleted; the library creates it
    Keep,    // D stays as the previous step left it (sequences only)
    Mono,    // D becomes a new mono image of S's size (single steps only)
};

// Everything one execution reads and writes.
struct StepContext {
    Program& program;
    pugi::xml_node step;
    MVImage* S;
    MVImage* S2;
    MVImage** D;
    bool inSequence;
    int32_t W = 0, H = 0;
    int32_t L = 0, T = 0, R = 0, B = 0;
    std::vector<int32_t> ints;    // integer and truth parameters, in the row's order
    std::vector<double> reals;    // real parameters, in the row's order
    pugi::xml_node result;        // the step's result element (result data stage)
    std::vector<int32_t> numbers;  // out-values of the execution for the result data
    // Search hits of the execution for the result data: x, y, score, identifier.
    std::vector<std::array<double, 4>> hits;
    // A result list that the execution leaves for the result data; freed
    // with the context.
    std::shared_ptr<void> held;

    // Parameters by name, as the row lists them.
    int32_t integer(const char* name) const;
    double real(const char* name) const;
    bool truth(const char* name) const { return integer(name) != 0; }
    bool wholeImage() const { return L == 0 && T == 0 && R == 0 && B == 0; }

    const struct StepRow* row = nullptr;
};

struct StepRow {
    const char* name;
    std::vector<ParamSpec> params;
    DestRule single;    // D before a single step (TestStep)
    DestRule sequence;  // D before a sequence step
    // Parameter-stage extras (wrappers, D); none for most rows.
    std::function<void(StepContext&)> prepare;
    // Execution stage: returns the kept code.
    std::function<int32_t(StepContext&)> execute;
    // Result data stage: writes attributes and children; returns the code the
    // step returns (most rows return `code` unchanged).
    std::function<int32_t(StepContext&, int32_t code)> report;
    bool twoImages = false;
};

// The one table of steps, shared by the executor, the catalogue test and
// the runner's --list-steps.
const std::vector<StepRow>& stepTable();
const StepRow* findRow(const std::string& name);

// Outcome of one execution.
struct StepOutcome {
    int32_t code = MV_OK;      // the returned code
    int32_t resultCode = MV_OK;  // the ResultCode attribute (stage 5)
    double time = 0;            // milliseconds
    std::string failure;        // a conversion failure: which parameter and text
};

// GetParameter: the Value of the child named `name` that has one, or the
// default as text.
std::string GetParameter(const pugi::xml_node& step, const char* name, const std::string& fallback);
// GetStepROI: the step's region with the given defaults; a right or bottom
// edge that is not a number, or is negative, is rewritten in the element.
// False (region untouched) when an edge does not convert to 32 bits.
bool GetStepROI(pugi::xml_node step, int32_t left, int32_t top, int32_t right, int32_t bottom,
                clsROI& region, std::string* failure = nullptr);

// Result-code messages of the two callers.
std::string singleStepMessage(int32_t code);
std::string sequenceMessage(int32_t code);
// "0.0000 msecs".
std::string formatTime(double milliseconds);

}  // namespace demo
