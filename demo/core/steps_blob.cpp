// steps_blob.cpp: the step rows of blob segmentation through the program's
// blob object, and the comparison of two blob constellations.
#include "steps.h"

namespace demo {
namespace {

// Finds blobs in the step's region and reports them, or scores them against an earlier find. The
// Blob row works on the program's own blob object: prepare must load its limits before the search
// runs, and report then reads the blobs from the same object. Because that object outlives the
// step, CompareBlobResults can set its results against those of a local second object. Both rows
// share the limits and their loading.
constexpr ParamType kInt = ParamType::Integer, kTruth = ParamType::Truth;

// The limits both rows read, in this order; Blob adds its link radius.
std::vector<ParamSpec> limits() {
    return {{"LowerThreshold", kInt, 128}, {"UpperThreshold", kInt, 255}, {"MaxBlobs", kInt, 1000},
            {"MaxArea", kInt, 100000},     {"MinArea", kInt, 10}};
}

// The names must match those in limits(), as both rows declare their parameters there and read
// them here.
void setLimits(MVBlob& tool, const StepContext& c) {
    tool.setLowerThreshold(c.integer("LowerThreshold"));
    tool.setUpperThreshold(c.integer("UpperThreshold"));
    tool.setMaxNumberBlobsInspected(c.integer("MaxBlobs"));
    tool.setMaxArea(c.integer("MaxArea"));
    tool.setMinArea(c.integer("MinArea"));
}

}  // namespace

void addBlobSteps(std::vector<StepRow>& rows) {
    std::vector<ParamSpec> blobParams = limits();
    // limits() returns a new vector on each call, so these additions do not reach the compare row.
    blobParams.insert(blobParams.end(),
                      {{"LinkRadius", kInt, 1}, {"MaxTotalArea", kInt, 100000}, {"CreateResultImage", kTruth, 1, 0.0}});
    StepRow blob = makeRow("Blob", blobParams, [](StepContext& c) {
                               MVBlob& tool = c.program.blobTool;
                               tool.Use(c.S, c.L, c.T, c.R, c.B);
                               return tool.lastCode();
                           });
    blob.prepare = [](StepContext& c) {
        MVBlob& tool = c.program.blobTool;
        // The object is shared by all Blob steps, so every limit is set again and nothing carries
        // over from the step before.
        setLimits(tool, c);
        tool.setLinkRadius(c.integer("LinkRadius"));
        tool.setMaxTotalArea(c.integer("MaxTotalArea"));
    };
    // The blobs painted into a black copy of S, and one child per blob.
    blob.report = [](StepContext& c, int32_t code) {
        MVBlob& tool = c.program.blobTool;
        const int32_t n = tool.NumberOfBlobs();
        // The truth value is tested first, so no copy is made when no image is wanted. A failed
        // copy skips only the painting; the blobs are still listed below.
        if (c.truth("CreateResultImage") && MV_CreateCopyImage(c.S, c.D) == MV_OK) {
            // The corners are inclusive, hence width and height less 1. Clearing must come before
            // the painting, or the picture of S would remain between the blobs.
            MV_SetImageArea(*c.D, 0, 0, MV_ImageWidth(*c.D) - 1, MV_ImageHeight(*c.D) - 1, 0);
            for (int32_t i = 1; i <= n; ++i) {
                // Blobs count from 1, and the getters take no index: they read whichever blob was
                // selected last, so the selection has to come first.
                tool.SelectedBlob(i);
                tool.PaintBlob(*c.D, tool.XMin(), tool.YMin());
            }
        }
        putInteger(c.result, "NumberOfBlobs", n);
        for (int32_t i = 1; i <= n; ++i) {
            tool.SelectedBlob(i);
            pugi::xml_node b = c.result.append_child("Blob");
            putInteger(b, "CentreX", tool.CentreX());
            putInteger(b, "CentreY", tool.CentreY());
            putInteger(b, "MinX", tool.XMin());
            putInteger(b, "MinY", tool.YMin());
            putInteger(b, "MaxX", tool.XMax());
            putInteger(b, "MaxY", tool.YMax());
            putInteger(b, "Area", tool.Area());
            putInteger(b, "Perimeter", tool.PerimeterLength());
            putReal(b, "Roundness", tool.Roundness());
            putReal(b, "Angle", tool.Angle());
        }
        return code;
    };
    rows.push_back(std::move(blob));

    // The region's blobs, found by a second object, against the last Blob step's.
    std::vector<ParamSpec> compareParams = limits();
    compareParams.push_back({"MaxTotalArea", kInt, 100000});
    StepRow compare = makeRow("CompareBlobResults", compareParams,
                              [](StepContext& c) {
                                  // A local object keeps the program's blob results intact, so
                                  // several comparisons can follow one Blob step. Its link radius
                                  // is not set from the row, which has no such parameter.
                                  MVBlob found;
                                  setLimits(found, c);
                                  found.setMaxTotalArea(c.integer("MaxTotalArea"));
                                  found.Use(c.S, c.L, c.T, c.R, c.B);
                                  int32_t score = 0, angle = 0, x = 0, y = 0;
                                  const int32_t code =
                                      MV_BlobCompareResults(c.program.blobTool.ResultsHandle(), found.ResultsHandle(),
                                                            10, 5, 5, &score, &angle, &x, &y);
                                  // Filled only on success and in the order of the names in
                                  // report, which pairs the two by index; a change to one needs
                                  // the same change to the other.
                                  if (code == MV_OK) c.numbers = {score, angle, x, y};
                                  return code;
                              });
    compare.report = [](StepContext& c, int32_t code) {
        // A failed comparison writes no attributes, and the size test protects the four indexed
        // reads.
        if (code != MV_OK || c.numbers.size() != 4) return code;
        const char* const names[4] = {"Score", "Angle", "ResultX", "ResultY"};
        for (int i = 0; i < 4; ++i) putInteger(c.result, names[i], c.numbers[static_cast<size_t>(i)]);
        return code;
    };
    rows.push_back(std::move(compare));
}

}  // namespace demo
