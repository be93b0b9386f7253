// program.h: the demo's whole state (image slots, program-wide library
// objects, documents, selection, regions) and its operations: single steps,
// sequences, commands and result graphics. Construction is the program's
// start and destruction its end.
#pragma once

#include "blob_tool.h"
#include "catalogue.h"
#include "executor.h"
#include "handles.h"
#include "paths.h"
#include "region.h"
#include "search_tool.h"
#include "ui_port.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace demo {

class Program {
public:
    Program(UserInterface& ui, Paths paths, Settings settings);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs one step element (stages 1 to 9 of the executor).
    StepOutcome ExecuteStep(pugi::xml_node step, MVImage* S, MVImage* S2, MVImage** D, bool inSequence);
    // The "Test Step" button on a function node of the tree.
    void TestStep(int32_t functionNode);
    // A single step on one step element: D prepared, executed, the results
    // document saved, graphics drawn, message and time shown.
    StepOutcome runSingleStep(pugi::xml_node step);
    // Runs the sequence file; returns the last result code.
    int32_t ExecuteSequence();
    // Runs the steps of a sequence document already read.
    int32_t runSequence(const pugi::xml_document& sequence);
    // A command of the Control group.
    void RunCommand(const std::string& command);
    // Result graphics after a single step and after a sequence step.
    void DrawStepResults(const pugi::xml_node& step, const pugi::xml_node& result);
    void DrawSequenceStepResults(const pugi::xml_node& step, const pugi::xml_node& result);
    void DrawHistogram();

    // Trains every ".bmp" of the folder (sorted) into a new model list, each
    // named by its file name's first character; the first failing call's code.
    int32_t loadFont(const std::string& folder);
    // Loads an image file into a source slot, replacing it only on success.
    int32_t loadSource(int32_t which, const std::string& path);
    // The image of the selected pane (Source1, Source2 or Dest).
    MVImage* selectedImage() const;
    // Deletes an image after telling the view, which may be showing it.
    void deleteImage(MVImage** image);
    // A pane selected as if clicked: shown in the main view with its region.
    void clickPane(Pane pane);

    UserInterface& ui;
    Paths paths;
    Settings settings;
    Catalogue catalogue;
    std::string sequencePath;
    pugi::xml_document results;

    ImageHandle source1, source2, dest;
    clsROI region1, region2;  // one region per source image
    ProfileHandle colourProfile;
    MVBlob blobTool;
    SearchModelHandle searchModel;
    ModelListHandle modelList;
    MVSearch searchTool;
    int32_t histogram[256] = {};
    uint8_t pixelMapTable[256] = {};
    StepOutcome lastOutcome;
    bool colourPickArmed = false;
    // A sequence runs at most this many steps.
    int32_t sequenceStepLimit = std::numeric_limits<int32_t>::max();
    // Told after each step of a sequence with its element and outcome.
    std::function<void(const pugi::xml_node& step, const StepOutcome& outcome)> onSequenceStep;
    // The message of the last sequence that could not be read (empty if read).
    std::string sequenceFailure;

private:
    void wholeRegion(clsROI& region, MVImage* image);
    void drawBlobs(bool sequence);
    void drawFound(const pugi::xml_node& result, bool withCharacter);
    void drawEdges(const pugi::xml_node& result, const clsROI& region, bool sequence);
    void loadSourceCommand(int32_t which);
    void destToSource(int32_t which);
};

// The catalogue file name, the sequence's and the results document's.
inline constexpr const char* kCatalogueFile = "Morvane.xml";
inline constexpr const char* kSequenceFile = "MorvaneSequence.xml";
inline constexpr const char* kResultsFile = "MorvaneResults.xml";

}  // namespace demo
