// program.cpp: the demo's start and end, single steps, sequences, the
// commands of the Control group and the result graphics.
#include "program.h"

#include "documents.h"
#include "steps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace demo {

// Only the name is lowered, so the ending must be passed in lower case: "A.BMP" ends with ".bmp",
// but no name ends with ".BMP".
bool endsWithNoCase(const std::string& name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - ending.size() + i])) != ending[i]) return false;
    return true;
}

// An ending already there in any case is kept: "x.BMP" stays as it is, while "x" becomes "x.bmp".
std::string withEnding(const std::string& name, std::string_view ending) {
    return endsWithNoCase(name, ending) ? name : name + std::string(ending);
}

namespace {

// An attribute as an integer rounded half to even; 0 when it is no number.
int32_t integerOf(const pugi::xml_node& n, const char* name) {
    return parseInteger(n.attribute(name).value()).value_or(0);
}

DrawRequest rectangle(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    return DrawRequest::shape(DrawRequest::Rectangle, l, t, r, b, colour);
}

}  // namespace

void addProgramSteps(std::vector<StepRow>& rows) {
    // The main view shows S; code 0.
    rows.push_back(makeRow("DisplayOnly", {}, [](StepContext& c) {
        c.program.ui.showImage(c.S);
        c.program.ui.draw(DrawRequest::of(DrawRequest::Refresh));
        return int32_t{MV_OK};
    }));
}

// The body must use the members paths and settings, because the parameters have been moved from by
// then. Defaults are filled in before the sources load, and the catalogue document is read before
// the tree is built from it.
Program::Program(UserInterface& ui_, Paths paths_, Settings settings_)
    : ui(ui_), paths(std::move(paths_)), settings(std::move(settings_)), catalogue(ui_) {
    // The start table inverts grey values: 0 maps to 255 and 255 to 0.
    for (int i = 0; i < 256; ++i) pixelMapTable[i] = static_cast<uint8_t>(255 - i);
    // Only a missing key gets the default; a value from the settings file stays, even an empty
    // one.
    if (!settings.count("DefaultSource1")) settings["DefaultSource1"] = paths.data + "/images/coins.bmp";
    if (!settings.count("DefaultSource2")) settings["DefaultSource2"] = paths.data + "/images/coffee.bmp";
    if (!settings.count("PasteFile")) settings["PasteFile"] = paths.paste;
    // The start images are black until a picture replaces them.
    for (ImageHandle* slot : {&source1, &source2})
        if (MV_CreateImage(slot->out(), 1024, 768, 1) == MV_OK) MV_SetImageArea(slot->get(), 0, 0, 1023, 767, 0);
    // The codes are ignored on purpose of the fallback: a picture that fails to load leaves the
    // start image in its slot. The regions are set below for that case, since loadSource sets them
    // only on success.
    loadSource(1, settings["DefaultSource1"]);
    loadSource(2, settings["DefaultSource2"]);
    wholeRegion(region1, source1.get());
    wholeRegion(region2, source2.get());

    // A missing or unreadable catalogue gives an empty tree.
    loadDocument(catalogue.document(), paths.data + "/" + kCatalogueFile);
    // The callbacks capture this, so the object must stay at its address while the catalogue can
    // call them; copying is deleted in the class.
    catalogue.selectedImage = [this] { return selectedImage(); };
    catalogue.runCommand = [this](const std::string& command) { RunCommand(command); };
    catalogue.testStep = [this](int32_t node) { TestStep(node); };
    catalogue.BuildTree();
    sequencePath = paths.data + "/" + kSequenceFile;
}

Program::~Program() {
    // Images go through deleteImage rather than the handles' own destructors, so that the view
    // hears of each one before it disappears.
    for (ImageHandle* slot : {&source1, &source2, &dest}) deleteImage(slot->out());
    // Members are destroyed only after this body has run, which would be after
    // MV_TerminateThreads. The library objects are therefore released here by hand, before that
    // call.
    colourProfile.reset();
    searchModel.reset();
    modelList.reset();
    searchTool = MVSearch();
    MV_TerminateThreads();
}

// An empty slot is left alone, so callers need not test first. The view is told while the pointer
// is still valid; the other order would leave it holding a deleted image.
void Program::deleteImage(MVImage** image) {
    if (*image == nullptr) return;
    ui.releasing(*image);
    MV_DeleteImage(image);
}

// Corners are inclusive: an image of 1024 by 768 gives the region 0, 0 to 1023, 767. The limits
// are replaced before the position, so those of a previous image no longer apply.
void Program::wholeRegion(clsROI& region, MVImage* image) {
    const int32_t w = MV_ImageWidth(image), h = MV_ImageHeight(image);
    region.setLimits(w - 1, h - 1);
    region.SetPosition(0, 0, w - 1, h - 1);
}

// The pointer is borrowed: the slot keeps ownership, and the pointer is stale once that slot is
// replaced or deleted.
MVImage* Program::selectedImage() const {
    switch (ui.selectedPane()) {
    case Pane::Source1: return source1.get();
    case Pane::Source2: return source2.get();
    case Pane::Dest: return dest.get();
    }
    return nullptr;
}

// A value of 1 for which means the first source and any other value the second. On failure neither
// the slot nor its region has been touched.
int32_t Program::loadSource(int32_t which, const std::string& path) {
    // The old image stays until the new one has loaded.
    ImageHandle loaded;
    const int32_t code = MV_LoadImage(path.c_str(), loaded.out());
    if (code != MV_OK) return code;
    ImageHandle& slot = which == 1 ? source1 : source2;
    // The move below would replace the image without telling the view, so the old one is deleted
    // explicitly first.
    deleteImage(slot.out());
    slot = std::move(loaded);
    wholeRegion(which == 1 ? region1 : region2, slot.get());
    return MV_OK;
}

// The selection must change first, because selectedImage asks the view which pane is selected.
void Program::clickPane(Pane pane) {
    ui.selectPane(pane);
    MVImage* image = selectedImage();
    ui.showImage(image);
    ui.draw(DrawRequest::of(DrawRequest::ClearOverlays));
    ui.draw(DrawRequest::of(DrawRequest::Refresh));
    ui.draw(DrawRequest::of(DrawRequest::RepaintPane, pane));
    // Only the two sources have a region, so nothing is outlined for Dest.
    if (pane != Pane::Dest) {
        const clsROI& r = pane == Pane::Source1 ? region1 : region2;
        ui.draw(rectangle(r.Left(), r.Top(), r.Right(), r.Bottom(), kGreen));
        ui.draw(DrawRequest::of(DrawRequest::DrawOverlays));
    }
}

// ---- Single steps ----

void Program::TestStep(int32_t functionNode) {
    // A node number that the tree does not hold is ignored.
    if (!catalogue.tree().valid(functionNode)) return;
    const std::string name = catalogue.tree().node(functionNode).text;
    // LoadFont is listed in the tree but is run as a command, since it asks for a folder and has
    // no step element to execute.
    if (name == "LoadFont") {
        RunCommand(name);
        return;
    }
    const pugi::xml_node step = findStep(catalogue.document(), name);
    if (!step) {
        ui.setMessage("Reload sequence");
        return;
    }
    runSingleStep(step);
}

// Prepares dest by the row's single rule, executes the step, saves the results document, then
// draws and reports. The outcome returned is that of the step, even when saving failed.
StepOutcome Program::runSingleStep(pugi::xml_node step) {
    const StepRow* row = findRow(step.name());
    // With Dest selected the step works on source1, so S never points at the image deleted below.
    MVImage* S = ui.selectedPane() == Pane::Source2 ? source2.get() : source1.get();
    MVImage* S2 = nullptr;
    // A step on two images ignores the selection and takes both sources in fixed order.
    if (row != nullptr && row->twoImages) S = source1.get(), S2 = source2.get();
    deleteImage(dest.out());
    // A name without a row gets a copy of S, the same default as in a sequence.
    const DestRule rule = row != nullptr ? row->single : DestRule::Copy;
    // Mono creates a new image of S's size and Copy duplicates S; under another rule dest stays
    // deleted.
    if (rule == DestRule::Mono) MV_CreateImage(dest.out(), MV_ImageWidth(S), MV_ImageHeight(S), 1);
    else if (rule == DestRule::Copy) MV_CreateCopyImage(S, dest.out());

    ui.setBusy(true);
    const StepOutcome outcome = ExecuteStep(step, S, S2, dest.out(), false);
    ui.setBusy(false);
    makeFolders(paths.output);
    const LoadResult saved = saveDocument(results, paths.output + "/" + kResultsFile);
    // The first child of Results is taken as the result of the step just run; runSequence relies
    // on the same order.
    const pugi::xml_node result = results.child("Results").first_child();
    DrawStepResults(step, result);
    // A failed save takes the message line in place of the step's own message.
    ui.setMessage(saved.ok ? singleStepMessage(outcome.code) : saved.message);
    ui.setTime(formatTime(parseReal(result.attribute("Time").value()).value_or(0)));
    return outcome;
}

// ---- Sequences ----

int32_t Program::ExecuteSequence() {
    ui.draw(DrawRequest::of(DrawRequest::ClearOverlays));
    pugi::xml_document sequence;
    const LoadResult loaded = loadDocument(sequence, sequencePath);
    // Emptied on success, so a caller can tell an unreadable file from a step that itself ended
    // with MV_ERR_PARAMETERS; both return the same code.
    sequenceFailure = loaded.ok ? std::string() : loaded.message;
    if (!loaded.ok) {
        ui.setMessage("Sequence not readable: " + loaded.message);
        ui.setTime(formatTime(0));
        return MV_ERR_PARAMETERS;
    }
    return runSequence(sequence);
}

int32_t Program::runSequence(const pugi::xml_document& sequence) {
    std::vector<pugi::xml_node> steps;
    // The callback answers false for each node, so the search does not stop at a match and
    // collects the elements with a Function attribute, up to the step limit.
    findFirst(sequence, [&](const pugi::xml_node& n) {
        if (n.attribute("Function") && steps.size() < static_cast<std::size_t>(sequenceStepLimit)) steps.push_back(n);
        return false;
    });

    // The run works on copies; the program's sources stay as they are.
    ImageHandle work1, work2;
    MV_CreateCopyImage(source1.get(), work1.out());
    MV_CreateCopyImage(source2.get(), work2.out());
    // The clock starts after the working copies are made, so their cost is not part of the
    // reported time.
    MV_ResetTimeMicroSeconds();
    int32_t code = MV_OK;
    int32_t done = 0;
    for (const pugi::xml_node& step : steps) {
        // Progress counts finished steps and is reported before each one. If the third of five
        // fails, the view hears 0, 1 and 2, then 3 of 5 after the loop.
        ui.sequenceProgress(done++, static_cast<int32_t>(steps.size()));
        const std::string name = step.name();
        StepOutcome outcome;
        // These two steps are done here and not by ExecuteStep. They replace a working copy, so
        // later steps see the change while the program's own sources do not.
        if (name == "DestToSource1" || name == "DestToSource2") {
            ImageHandle copy;
            outcome.code = outcome.resultCode = MV_CreateCopyImage(dest.get(), copy.out());
            // The old working image goes only once the copy exists; a failing copy ends the run
            // through its code.
            if (outcome.code == MV_OK) {
                ImageHandle& work = name == "DestToSource1" ? work1 : work2;
                deleteImage(work.out());
                work = std::move(copy);
            }
        } else {
            // Source defaults to "1" and Graphics to "False". A value that does not parse stops
            // the sequence instead of falling back to the default.
            const std::optional<int32_t> source = parseInteger(GetParameter(step, "Source", "1"));
            const std::optional<bool> graphics = parseTruth(GetParameter(step, "Graphics", "False"));
            if (!source || !graphics) {
                outcome.code = outcome.resultCode = MV_ERR_PARAMETERS;
                // When both values are unreadable, only Source is named.
                outcome.failure = !source ? "Source = \"" + GetParameter(step, "Source", "1") + "\""
                                          : "Graphics = \"" + GetParameter(step, "Graphics", "False") + "\"";
            } else {
                // Source 1 makes work1 the main image and work2 the second; any other number swaps
                // them.
                MVImage* S = *source == 1 ? work1.get() : work2.get();
                MVImage* S2 = *source == 1 ? work2.get() : work1.get();
                const StepRow* row = findRow(name);
                const DestRule rule = row != nullptr ? row->sequence : DestRule::Copy;
                // Under a rule other than Empty or Copy, dest stays as the previous step left it,
                // so a step can build on an earlier result.
                if (rule == DestRule::Empty) deleteImage(dest.out());
                else if (rule == DestRule::Copy) MV_CreateCopyImage(S, dest.out());
                outcome = ExecuteStep(step, S, S2, dest.out(), true);
                if (outcome.code == MV_OK && *graphics)
                    DrawSequenceStepResults(step, results.child("Results").first_child());
            }
        }
        code = outcome.code;
        // Called before the loop breaks, so the listener also hears of the step that failed.
        if (onSequenceStep) onSequenceStep(step, outcome);
        if (code != MV_OK) break;
    }
    ui.sequenceProgress(done, static_cast<int32_t>(steps.size()));
    const double total = MV_GetTimeMicroSeconds() * 1000;
    // A DisplayOnly step may have put a working copy in the main view, so both are deleted through
    // deleteImage, which tells the view, and not left to the handles.
    deleteImage(work1.out());
    deleteImage(work2.out());
    ui.draw(DrawRequest::of(DrawRequest::Refresh));
    ui.draw(DrawRequest::of(DrawRequest::DrawOverlays));
    ui.draw(DrawRequest::of(DrawRequest::RepaintPane, Pane::Dest));
    ui.setMessage(sequenceMessage(code));
    ui.setTime(formatTime(total));
    return code;
}

// ---- Commands ----

void Program::loadSourceCommand(int32_t which) {
    // A cancelled dialog leaves everything as it was. After a successful load the pane is selected
    // as if clicked, which shows the new image with its region.
    const std::optional<std::string> name = ui.openFile(paths.output, "Image Files (*.bmp; *.jpg)|*.bmp;*.jpg");
    if (!name) return;
    ui.disableWindow(200);
    if (!endsWithNoCase(*name, "bmp") && !endsWithNoCase(*name, "jpg")) return;
    const int32_t code = loadSource(which, *name);
    if (code != MV_OK) {
        ui.setMessage(singleStepMessage(code));
        return;
    }
    clickPane(which == 1 ? Pane::Source1 : Pane::Source2);
    ui.setMessage("OK");
}

void Program::destToSource(int32_t which) {
    ImageHandle copy;
    // The copy is made before the slot is touched, so a failure keeps the old source and its
    // region. Dest itself stays, because the source receives its own image.
    const int32_t code = MV_CreateCopyImage(dest.get(), copy.out());
    if (code != MV_OK) {
        ui.setMessage(singleStepMessage(code));
        return;
    }
    ImageHandle& slot = which == 1 ? source1 : source2;
    deleteImage(slot.out());
    slot = std::move(copy);
    wholeRegion(which == 1 ? region1 : region2, slot.get());
    clickPane(which == 1 ? Pane::Source1 : Pane::Source2);
    if (which == 2) catalogue.clearSelectedStep();
}

// The code of a name's first character, decoded from UTF-8 (a byte that
// starts no valid sequence counts as itself).
int32_t firstCharacterCode(const std::string& name) {
    // An empty name gives 0.
    if (name.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    const unsigned char b0 = byte(0);
    // The number of bytes that follow the first: 1 for 0xC2 to 0xDF, 2 from 0xE0, 3 for 0xF0 to
    // 0xF7. 0xC0 and 0xC1 could begin only overlong forms, so they count as themselves.
    const int extra = b0 >= 0xF0 && b0 < 0xF8 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : 0;
    // Plain ASCII, a stray byte and a name too short for its sequence all end here with the first
    // byte.
    if (b0 < 0x80 || extra == 0 || name.size() <= static_cast<std::size_t>(extra)) return b0;
    // The shift leaves the payload bits of the first byte: 0x1F, 0x0F or 0x07. The bytes C3 84
    // give 3, then 3 * 64 + 4 = 196.
    int32_t code = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(static_cast<std::size_t>(k)) & 0xC0) != 0x80) return b0;
        code = (code << 6) | (byte(static_cast<std::size_t>(k)) & 0x3F);
    }
    return code;
}

int32_t Program::loadFont(const std::string& folder) {
    // The old list goes first, so it is lost even when the folder yields no model.
    modelList.reset();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception; the result is then MV_OK and no models.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && endsWithNoCase(entry.path().filename().string(), ".bmp"))
            files.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same order of models on each run.
    std::sort(files.begin(), files.end());
    int32_t failed = MV_OK;
    // A failing file does not stop the others: the remaining ones are still trained, and the first
    // failing code is returned.
    for (const std::filesystem::path& file : files) {
        ImageHandle image;
        int32_t code = MV_LoadImage(file.string().c_str(), image.out());
        // Each model starts from none; the list owns it once added.
        SearchModelHandle model;
        if (code == MV_OK)
            code = MV_OSModelTrain(image.get(), 0, model.out(), 0, 0, MV_ImageWidth(image.get()) - 1,
                                   MV_ImageHeight(image.get()) - 1, 3, 40);
        if (code == MV_OK) code = MV_OSModelListAddModel(modelList.out(), model.get(),
                                                         firstCharacterCode(file.filename().string()));
        // The list owns the model now, so the handle must let go or it would be freed twice. After
        // a failure the handle keeps it and frees it at the end of the round.
        if (code == MV_OK) model.release();
        int32_t count = 0;
        MV_OSModelListCount(modelList.get(), &count);
        if (code != MV_OK && failed == MV_OK) failed = code;
    }
    return failed;
}

// Dispatches on the command's name; an unknown name does nothing. In each branch with a dialog,
// cancelling returns before anything changes.
void Program::RunCommand(const std::string& command) {
    const std::string dataFilter = "Data Files (*.xml)|*.xml";
    if (command == "LoadFont") {
        const std::optional<std::string> folder = ui.chooseFolder(paths.data + "/Fonts");
        if (!folder) return;
        ui.disableWindow(200);
        ui.setMessage(singleStepMessage(loadFont(*folder)));
    } else if (command == "LoadSettings") {
        const std::optional<std::string> name = ui.openFile(paths.output, dataFilter);
        if (!name) return;
        ui.disableWindow(200);
        // The file is read into a separate document, so a failed load leaves the current catalogue
        // and its tree intact.
        pugi::xml_document replacement;
        const LoadResult loaded = loadDocument(replacement, *name);
        if (!loaded.ok) {
            ui.messageBox(loaded.message);
            return;
        }
        catalogue.document().reset(replacement);
        // The tree was built from the old content and must be rebuilt to match the new document.
        catalogue.BuildTree();
    } else if (command == "SaveSettings") {
        const std::optional<std::string> name = ui.saveFile(paths.output, dataFilter);
        if (!name) return;
        ui.disableWindow(200);
        const LoadResult saved = saveDocument(catalogue.document(), withEnding(*name, ".xml"));
        if (!saved.ok) ui.messageBox(saved.message);
    } else if (command == "LoadSequence") {
        const std::optional<std::string> name = ui.openFile(paths.output, dataFilter);
        if (!name) return;
        ui.disableWindow(200);
        // Only the path is kept. ExecuteSequence reads the file anew at each run, so edits made
        // between runs take effect.
        sequencePath = *name;
    } else if (command == "ExecuteSequence") {
        ExecuteSequence();
    } else if (command == "LoadSource1" || command == "LoadSource2") {
        // The last character is the slot number: "LoadSource2" gives 2.
        loadSourceCommand(command.back() - '0');
    } else if (command == "SaveDest") {
        // Tested before the dialog opens, so the user is not asked for a name in vain.
        if (MV_IsAllocated(dest.get()) == 0) {
            ui.setMessage("No image to save");
            return;
        }
        const std::optional<std::string> name = ui.saveFile(paths.output, "Image Files (*.bmp)|*.bmp");
        if (!name) return;
        ui.disableWindow(200);
        ui.setMessage(singleStepMessage(saveImageAtomically(dest.get(), withEnding(*name, ".bmp"))));
    } else if (command == "PickColour") {
        // Only arms the pick; no colour is read here.
        colourPickArmed = true;
    } else if (command == "DestToSource1" || command == "DestToSource2") {
        destToSource(command.back() - '0');
    } else if (command == "MVImageToPicture" || command == "MVImage To Picture") {
        // The pane keeps the picture by retaining it; this reference goes.
        MVPicture* picture = nullptr;
        const int32_t code = MV_ImageToPicture(source1.get(), &picture);
        if (code == MV_OK) ui.showPicture(Pane::Dest, picture);
        else ui.setMessage(singleStepMessage(code));
        MV_ReleasePicture(&picture);
    }
}

// ---- Result graphics ----

// Every blob in blue (cross, area, contour), then the largest in green; a
// single step also repaints Dest and closes the largest contour.
void Program::drawBlobs(bool sequence) {
    MVBlob& tool = blobTool;
    if (tool.NumberOfBlobs() <= 0) return;
    // Contour points are numbered from 1 and lie relative to the blob's box, so XMin and YMin are
    // added. Four points give three lines, and a fourth back to the first when closed.
    const auto outline = [&](uint32_t colour, bool closed) {
        const int32_t n = tool.PerimeterLength();
        if (n < 2) return;
        const int32_t x0 = tool.XMin(), y0 = tool.YMin();
        int32_t fx = 0, fy = 0, px = 0, py = 0;
        tool.PerimeterPoint(1, fx, fy);
        px = fx, py = fy;
        for (int32_t k = 2; k <= n; ++k) {
            int32_t x = 0, y = 0;
            tool.PerimeterPoint(k, x, y);
            ui.draw(DrawRequest::shape(DrawRequest::Line, x0 + px, y0 + py, x0 + x, y0 + y, colour));
            px = x, py = y;
        }
        if (closed) ui.draw(DrawRequest::shape(DrawRequest::Line, x0 + px, y0 + py, x0 + fx, y0 + fy, colour));
    };
    // Like outline, this reads whichever blob the tool has selected, so a selection must come
    // before each call.
    const auto mark = [&](uint32_t colour) {
        const int32_t x = tool.CentreX(), y = tool.CentreY();
        ui.draw(DrawRequest::cross(x, y, colour));
        ui.draw(DrawRequest::label(x + 5, y + 5, colour, formatInteger(tool.Area())));
    };
    for (int32_t i = 1; i <= tool.NumberOfBlobs(); ++i) {
        tool.SelectedBlob(i);
        mark(kBlue);
        outline(kBlue, false);
    }
    // Drawn last so that the green lies over the blue marks of the same blob. The largest blob
    // also stays selected in the tool afterwards.
    tool.SelectedLargestBlob();
    mark(kGreen);
    if (!sequence) ui.draw(DrawRequest::of(DrawRequest::RepaintPane, Pane::Dest));
    outline(kGreen, !sequence);
}

void Program::drawFound(const pugi::xml_node& result, bool withCharacter) {
    for (pugi::xml_node f = result.child("Found"); f; f = f.next_sibling("Found")) {
        // An entry without both coordinates is skipped, since integerOf would otherwise place it
        // at 0.
        if (!f.attribute("PointX") || !f.attribute("PointY")) continue;
        const int32_t x = integerOf(f, "PointX"), y = integerOf(f, "PointY");
        if (withCharacter) ui.draw(DrawRequest::label(x, y, kGreen, f.attribute("Character").value()));
        ui.draw(DrawRequest::cross(x, y, kGreen));
    }
}

// Only edges with a positive position are drawn.
void Program::drawEdges(const pugi::xml_node& result, const clsROI& region, bool sequence) {
    // Results of another kind, or without a Vertical attribute, draw nothing.
    if (std::string_view(result.name()) != "FindEdge" || !result.attribute("Vertical")) return;
    if (parseReal(result.attribute("Position").value()).value_or(0) <= 0) return;
    const bool vertical = parseTruth(result.attribute("Vertical").value()).value_or(false);
    // In a sequence the position is counted from the region's edge: Top 100 and Position 20 put
    // the line at 120. A single step takes the absolute position from the result.
    const int32_t at = sequence ? (vertical ? region.Top() : region.Left()) + integerOf(result, "Position")
                                : integerOf(result, "AbsolutePosition");
    // With Vertical set the position runs along y, so the edge appears as a horizontal line across
    // the region.
    if (vertical) ui.draw(DrawRequest::shape(DrawRequest::Line, region.Left(), at, region.Right(), at, kGreen));
    else ui.draw(DrawRequest::shape(DrawRequest::Line, at, region.Top(), at, region.Bottom(), kGreen));
}

void Program::DrawStepResults(const pugi::xml_node& step, const pugi::xml_node& result) {
    ui.draw(DrawRequest::of(DrawRequest::ClearHistogram));
    // The same choice as in runSingleStep, so the default region fits the image the step worked
    // on.
    MVImage* reference = ui.selectedPane() == Pane::Source2 ? source2.get() : source1.get();
    const int32_t w = MV_ImageWidth(reference), h = MV_ImageHeight(reference);
    clsROI region;
    GetStepROI(step, 0, 0, w - 1, h - 1, region);
    // Four zero corners stand for the whole image.
    if (region.Left() == 0 && region.Top() == 0 && region.Right() == 0 && region.Bottom() == 0) {
        region.setLimits(w - 1, h - 1);
        region.SetPosition(0, 0, w - 1, h - 1);
    }
    const std::string name = step.name();
    const auto repaintDest = [&] { ui.draw(DrawRequest::of(DrawRequest::RepaintPane, Pane::Dest)); };
    // A child lacking one of its four sides is skipped.
    const auto boxes = [&](const char* child, uint32_t colour) {
        for (pugi::xml_node n = result.child(child); n; n = n.next_sibling(child))
            if (n.attribute("Left") && n.attribute("Top") && n.attribute("Right") && n.attribute("Bottom"))
                ui.draw(rectangle(integerOf(n, "Left"), integerOf(n, "Top"), integerOf(n, "Right"),
                                  integerOf(n, "Bottom"), colour));
    };
    // The old overlays are cleared before the result's rectangle is added; the other order would
    // wipe it out again.
    const auto freshView = [&] {
        repaintDest();
        ui.draw(DrawRequest::of(DrawRequest::ClearOverlays));
        ui.draw(DrawRequest::of(DrawRequest::Refresh));
        ui.draw(rectangle(integerOf(result, "Left"), integerOf(result, "Top"), integerOf(result, "Right"),
                          integerOf(result, "Bottom"), kGreen));
    };
    if (name == "Blob") {
        drawBlobs(false);
    } else if (name == "FindCode") {
        freshView();
        if (parseReal(result.attribute("NumberOfRows").value()).value_or(0) > 0) boxes("CodeRow", kYellow);
    } else if (name == "FindEdge") {
        drawEdges(result, region, false);
    } else if (name == "HistogramEllipse" || name == "HistogramROI" || name == "HistogramImage") {
        // The bars come from the program's histogram array, not from the result element.
        DrawHistogram();
    } else if (name == "OSTrainModel" || name == "OSTrainModelOCX" || name == "OSModelUse" ||
               name == "OSModelUseOCX") {
        repaintDest();
        drawFound(result, false);
    } else if (name == "OSModelListUse") {
        drawFound(result, true);
    } else if (name == "PointChecker") {
        freshView();
        for (pugi::xml_node p = result.child("Point"); p; p = p.next_sibling("Point"))
            if (p.attribute("PointX") && p.attribute("PointY"))
                ui.draw(DrawRequest::cross(integerOf(p, "PointX"), integerOf(p, "PointY"), kGreen));
    } else if (name == "SegmentCode") {
        freshView();
        boxes("Character", kGreen);
    } else if (name == "OSLoadModel" || name == "OSSaveModel" || name == "OSLoadModelList" ||
               name == "OSSaveModelList" || name == "OSClearModelList" || name == "OSAddModelToList") {
        return;  // nothing at all, not even the overlays
    } else {
        repaintDest();
    }
    ui.draw(DrawRequest::of(DrawRequest::DrawOverlays));
}

void Program::DrawSequenceStepResults(const pugi::xml_node& step, const pugi::xml_node& result) {
    const std::optional<bool> graphics = parseTruth(GetParameter(step, "Graphics", "False"));
    // An unreadable value counts as off. The test is repeated here because the method can also be
    // called from outside runSequence.
    if (!graphics || !*graphics) return;
    const int32_t w = MV_ImageWidth(source1.get()), h = MV_ImageHeight(source1.get());
    clsROI region;
    GetStepROI(step, 0, 0, w - 1, h - 1, region);
    const std::string name = step.name();
    // Other steps draw nothing in a sequence. DrawOverlays is not requested here; runSequence asks
    // for it once, after its last step.
    if (name == "Blob") drawBlobs(true);
    else if (name == "FindEdge") drawEdges(result, region, true);
    else if (name == "HistogramEllipse" || name == "HistogramROI" || name == "HistogramImage") DrawHistogram();
}

void Program::DrawHistogram() {
    // The sum is 64 bits wide, because 256 counts of 32 bits can exceed an int32_t.
    int64_t total = 0;
    for (int32_t count : histogram) total += count;
    if (total <= 0) return;
    // Scales the logarithm so that a bin holding the whole total reaches 100. With a total of
    // 10000, a count of 100 gets height 50 and a count of 1 gets 0.
    const double scale = std::log(static_cast<double>(total)) / 100;
    for (int32_t i = 0; i < 256; ++i) {
        double d = 0;
        // A total of 1 has a logarithm of 0: its one full bin reaches the top.
        if (histogram[i] > 0) d = scale > 0 ? std::log(static_cast<double>(histogram[i])) / scale : 100;
        // The base line is at 100 and a full bin ends at 0. An empty bin is still sent, as a line
        // from 100 to 100.
        ui.draw(DrawRequest::shape(DrawRequest::HistogramLine, i, 100, i,
                                   static_cast<int32_t>(roundHalfEven(100 - d)), kGreen));
    }
}

}  // namespace demo
