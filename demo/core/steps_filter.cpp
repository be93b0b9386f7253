// steps_filter.cpp: the step rows of the neighbourhood filters.
#include "steps.h"

namespace demo {
namespace {

// Appends to the caller's list the rows for filters that work on a pixel's surroundings. Each row
// joins a name and its parameters to a function that runs later on a step context, so nothing is
// filtered while the list is being built. Filters with a common signature share a table and a
// loop, and the others are written out singly. When a row runs, the source S, the target D and,
// where the filter takes one, the region L, T, R, B come from the context, and the library's code
// goes back as the step's result.
constexpr ParamType kInt = ParamType::Integer;

using RegionFilter = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t);

}  // namespace

void addFilterSteps(std::vector<StepRow>& rows) {
    const std::pair<const char*, RegionFilter> regionFilters[] = {
        {"Emboss", MV_SobelEmboss}, {"SobelFilter", MV_SobelFilter}, {"SobelMono", MV_SobelToMono}};
    // The init-capture copies the function pointer into the row. A reference to the loop's binding
    // would dangle, because the table is a local that ends with this function while the rows live
    // on.
    for (const auto& [name, call] : regionFilters)
        rows.push_back(makeRow(name, {}, [call = call](StepContext& c) { return call(c.S, c.D, c.L, c.T, c.R, c.B); }));
    rows.push_back(makeRow("SobelAngle", {{"Threshold", kInt, 2}}, [](StepContext& c) {
        // The name looked up here must match the one declared in the row above, so rename both
        // together.
        return MV_SobelAngle(c.S, c.D, c.L, c.T, c.R, c.B, c.integer("Threshold"));
    }));
    // Only S and D are passed on, so the region has no effect on this step.
    rows.push_back(makeRow("Gaussian", {}, [](StepContext& c) { return MV_GaussianFilter(c.S, c.D); }));
    using WindowFilter = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t);
    const std::pair<const char*, WindowFilter> windowFilters[] = {{"LocalContrast", MV_LocalContrast},
                                                                  {"SmoothedImage", MV_SmoothedImage}};
    for (const auto& [name, call] : windowFilters)
        rows.push_back(makeRow(name, {{"XSize", kInt, 16}, {"YSize", kInt, 16}, {"XStep", kInt, 8}, {"YStep", kInt, 8}},
                               [call = call](StepContext& c) {
                                   // The grid of means goes into a new image: a D it
                                   // was given and no longer holds is deleted, not lost.
                                   MVImage* given = *c.D;
                                   // Remembered before the call, because the call may overwrite
                                   // the pointer in D and the old image could then no longer be
                                   // reached.
                                   const int32_t code = call(c.S, c.D, c.L, c.T, c.R, c.B, c.integer("XSize"),
                                                             c.integer("YSize"), c.integer("XStep"), c.integer("YStep"));
                                   // The comparison with D matters: if the filter reused the
                                   // image, both pointers are equal and deleting it would leave D
                                   // pointing at a deleted image. The filter's code plays no part
                                   // in the decision and is returned unchanged.
                                   if (given != nullptr && *c.D != given && MV_IsMVImage(given)) c.program.deleteImage(&given);
                                   return code;
                               }));
    rows.push_back(makeRow("AutoBinarise",
                           {{"FilterSizeX", kInt, 16},
                            {"FilterSizeY", kInt, 16},
                            {"MinContrast", kInt, 32},
                            {"LowerThreshold", kInt, 32},
                            {"UpperThreshold", kInt, 128}},
                           [](StepContext& c) {
                               return MV_SmartBinarise(c.S, c.D, c.L, c.T, c.R, c.B, c.integer("FilterSizeX"),
                                                       c.integer("FilterSizeY"), c.integer("MinContrast"),
                                                       c.integer("LowerThreshold"), c.integer("UpperThreshold"));
                           }));
    rows.push_back(makeRow("Corner", {{"FilterSizeX", kInt, 8}, {"FilterSizeY", kInt, 8}}, [](StepContext& c) {
        // As with Gaussian, the region is not handed over; only the two filter sizes shape the
        // call.
        return MV_Corner(c.S, c.D, c.integer("FilterSizeX"), c.integer("FilterSizeY"));
    }));
    rows.push_back(makeRow("TopHat", {{"SourceRadius", kInt, 1}, {"DestRadius", kInt, 1}}, [](StepContext& c) {
        return MV_TopHatFilter(c.S, c.D, c.L, c.T, c.R, c.B, c.integer("SourceRadius"), c.integer("DestRadius"));
    }));
    rows.push_back(makeRow("Laplacian", {}, [](StepContext& c) { return MV_LaplacianFilter(c.S, c.D, 0); }));
}

}  // namespace demo
