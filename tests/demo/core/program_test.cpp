// program_test.cpp: sequences, the commands of the Control group, single
// steps from the tree and the result graphics as drawing requests.
#include "documents.h"
#include "program_fixture.h"

#include <filesystem>

#include <fstream>

namespace {

using demo::DrawRequest;
using demotest::ProgramFixture;

// Drives the program from outside, by sequence files, tree selections, named commands and direct
// drawing calls, and reads the effects from its images and from what the recording interface
// collected. Input files go into the test's own output folder, and the paths a chooser is to
// return must be queued in ui.files before the command runs. Expected pixels are mostly copied or
// computed beforehand, because commands replace the images behind the program's handles. The
// recorder only appends to its lists, so tests that compare the drawing requests clear them before
// the call.
std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = demotest::testOutputDir() + "/" + name;
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
    // closed at the end of this statement, before a caller hands the path to the program.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<uint8_t> pixels(MVImage* image) { return mvtest::allPlanes(image); }

std::vector<uint8_t> negated(MVImage* image) {
    std::vector<uint8_t> v = mvtest::allPlanes(image);
    // Negating twice gives the original value back, 255 - (255 - b) = b, which the sequence with
    // two NegateImage steps relies on.
    for (uint8_t& b : v) b = static_cast<uint8_t>(255 - b);
    return v;
}

TEST_F(ProgramFixture, SequenceSourcesAndWorkingCopies) {
    const std::vector<uint8_t> source1 = pixels(program->source1.get());
    const std::vector<uint8_t> source2 = pixels(program->source2.get());
    // Must be taken while Dest is empty: the check at the end of the loop adds one for a Dest that
    // a run leaves behind.
    const size_t registered = mv::registeredImageCount();
    struct Run {
        const char* what;
        const char* xml;
        // Left empty where a run ends in an error; the pixels of Dest are then not compared.
        std::vector<uint8_t> dest;
        int32_t code;
        int32_t stepsRun;
    };
    // In the second run the first negation goes to Dest, DestToSource1 makes it the working
    // source, and the second negation restores the original pixels; without that hand-over the
    // result would stay negated. In the third run the failing SelectPlane counts as run but
    // AddValue does not, hence 2.
    const Run runs[] = {
        {"Source 2 runs on the second image", "<Seq><NegateImage Function=''><Source Value='2'/></NegateImage></Seq>",
         negated(program->source2.get()), MV_OK, 1},
        {"Dest back into the working Source1", R"(<Seq><NegateImage Function=''/><DestToSource1 Function=''/>
            <NegateImage Function=''/></Seq>)",
         source1, MV_OK, 3},
        {"a failing step ends the run", R"(<Seq><NegateImage Function=''/><SelectPlane Function=''><Index Value='4'/>
            </SelectPlane><AddValue Function=''/></Seq>)",
         {}, MV_ERR_PARAMETERS, 2},
        {"a word as Source ends the run", "<Seq><NegateImage Function=''><Source Value='two'/></NegateImage></Seq>",
         {}, MV_ERR_PARAMETERS, 1},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        program->sequencePath = writeFile("sequence.xml", r.xml);
        int32_t stepsRun = 0;
        // Set again on each pass because it holds a reference to that pass's own counter. It is
        // called for the failing step as well.
        program->onSequenceStep = [&](const pugi::xml_node&, const demo::StepOutcome&) { ++stepsRun; };
        EXPECT_EQ(program->ExecuteSequence(), r.code);
        EXPECT_EQ(stepsRun, r.stepsRun);
        if (!r.dest.empty()) {
            EXPECT_EQ(pixels(program->dest.get()), r.dest);
        }
        EXPECT_EQ(ui.status, demo::sequenceMessage(r.code));
        EXPECT_NE(ui.time.find(" msecs"), std::string::npos);
        // The program's sources are untouched and the working copies gone.
        EXPECT_EQ(pixels(program->source1.get()), source1);
        EXPECT_EQ(pixels(program->source2.get()), source2);
        // One Dest at most may be added to the starting count; a working copy that was not
        // released would show up here.
        EXPECT_EQ(mv::registeredImageCount(), registered + (program->dest.get() ? 1 : 0));
    }
}

TEST_F(ProgramFixture, UnreadableSequenceSaysSo) {
    program->sequencePath = writeFile("broken.xml", "<Seq><A Function=''>");
    program->ExecuteSequence();
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // parser's own wording open.
    EXPECT_EQ(ui.status.rfind("Sequence not readable: ", 0), 0u) << ui.status;
    program->sequencePath = demotest::testOutputDir() + "/absent.xml";
    program->ExecuteSequence();
    EXPECT_EQ(ui.status.rfind("Sequence not readable: ", 0), 0u) << ui.status;
}

TEST_F(ProgramFixture, TestStepFromTheTree) {
    // Filling the catalogue's document does not give it a tree; BuildTree has to follow before
    // node ids can be looked up.
    ASSERT_TRUE(demo::loadDocumentBytes(program->catalogue.document(), R"(<Groups><Pixel Group="">
        <NegateImage Function=""/><AddValue Function=""><ValueToAdd Value="5" ValueType="Int" Min="0" Max="255"/></AddValue>
        <Gone Function=""/></Pixel></Groups>)").ok);
    program->catalogue.BuildTree();
    const demo::TreeModel& tree = program->catalogue.tree();
    // Returns the first node with this text, or -1 when there is none.
    const auto node = [&](const char* text) {
        for (int32_t id = 0; id < tree.size(); ++id)
            if (tree.node(id).text == text) return id;
        return -1;
    };
    // The second pane's image is the source when it is selected.
    ui.selectPane(demo::Pane::Source2);
    // Only the address is kept, for the comparison with ui.released; the image itself may be gone
    // after the step.
    MVImage* before = program->dest.get();
    // Selecting the node is enough to run its step; no separate call follows before Dest is
    // checked.
    program->catalogue.SelectNode(node("NegateImage"));
    EXPECT_EQ(pixels(program->dest.get()), negated(program->source2.get()));
    EXPECT_EQ(ui.status, "OK");
    EXPECT_NE(ui.time.find(" msecs"), std::string::npos);
    // The view was told before the old Dest went.
    if (before != nullptr) {
        EXPECT_EQ(ui.released.back(), before);
    }
    pugi::xml_document saved;
    // The fixture points the program's output path at this folder, so the results file is read
    // back from where the step saved it.
    ASSERT_TRUE(demo::loadDocument(saved, demotest::testOutputDir() + "/MorvaneResults.xml").ok);
    EXPECT_TRUE(saved.child("Results").child("NegateImage"));

    // A tree node whose element went from the document.
    demo::findStep(program->catalogue.document(), "Gone").remove_attribute("Function");
    program->TestStep(node("Gone"));
    EXPECT_EQ(ui.status, "Reload sequence");
}

TEST_F(ProgramFixture, Commands) {
    const std::vector<uint8_t> source1 = pixels(program->source1.get());
    // A picture that does not load keeps the source.
    ui.files = {writeFile("corrupt.bmp", "BM not a picture")};
    program->RunCommand("LoadSource1");
    EXPECT_EQ(pixels(program->source1.get()), source1);
    EXPECT_NE(ui.status, "OK");
    // A good one replaces it, and its pane is selected.
    ui.files = {std::string(MORVANE_DATA_DIR) + "/images/coins.bmp"};
    program->RunCommand("LoadSource2");
    EXPECT_EQ(ui.status, "OK");
    EXPECT_EQ(ui.selectedPane(), demo::Pane::Source2);
    // The fixture's images are 37 wide, so a greater width shows that the picture was replaced.
    // The region follows it, with an inclusive right edge of width - 1.
    EXPECT_GT(MV_ImageWidth(program->source2.get()), 37);
    EXPECT_EQ(program->region2.Right(), MV_ImageWidth(program->source2.get()) - 1);
    // A name with another ending is ignored.
    ui.files = {std::string(MORVANE_DATA_DIR) + "/images/README.md"};
    MVImage* kept = program->source1.get();
    program->RunCommand("LoadSource1");
    // The same address, not just equal pixels: the image was not even loaded again.
    EXPECT_EQ(program->source1.get(), kept);

    // SaveDest without an image.
    program->deleteImage(program->dest.out());
    program->RunCommand("SaveDest");
    EXPECT_EQ(ui.status, "No image to save");
    // Dest back into Source1; DestToSource2 also clears the selected step.
    MV_CreateCopyImage(program->source2.get(), program->dest.out());
    program->RunCommand("DestToSource1");
    EXPECT_EQ(pixels(program->source1.get()), pixels(program->dest.get()));
    // Given without an ending; the reload below expects the command to have added ".bmp".
    ui.files = {demotest::testOutputDir() + "/saved"};
    program->RunCommand("SaveDest");
    mvtest::Image reloaded;
    EXPECT_EQ(MV_LoadImage((demotest::testOutputDir() + "/saved.bmp").c_str(), reloaded.out()), MV_OK);
    // A folder that does not exist: reported, and no temporary file is left.
    ui.files = {demotest::testOutputDir() + "/no-such-folder/saved.bmp"};
    program->RunCommand("SaveDest");
    EXPECT_EQ(ui.status, "Other error");
    EXPECT_FALSE(std::filesystem::exists(demotest::testOutputDir() + "/no-such-folder"));
    // The missing folder cannot hold leftovers, so its parent is searched for names with ".tmp."
    // in them.
    for (const auto& entry : std::filesystem::directory_iterator(demotest::testOutputDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    program->RunCommand("PickColour");
    EXPECT_TRUE(program->colourPickArmed);
    // Both spellings show Source1 as a picture in the Dest pane.
    program->RunCommand("MVImageToPicture");
    program->RunCommand("MVImage To Picture");
    // No earlier command in this test shows a picture, so the count of 2 belongs to the two
    // spellings.
    ASSERT_EQ(ui.pictures.size(), 2u);
    EXPECT_EQ(ui.pictures[1].first, demo::Pane::Dest);
}

TEST_F(ProgramFixture, SettingsRoundTripAndMalformedFilesChangeNothing) {
    ASSERT_TRUE(demo::loadDocumentBytes(program->catalogue.document(), R"(<Groups><Pixel Group="">
        <AddValue Function=""><ValueToAdd Value="5" ValueType="Int" Min="0" Max="100000"/></AddValue></Pixel></Groups>)").ok);
    program->catalogue.BuildTree();
    // 70000 lies below the Max of 100000 but above 65535, so a value cut to 16 bits would not
    // survive the round trip.
    demo::findStep(program->catalogue.document(), "AddValue").child("ValueToAdd").attribute("Value").set_value("70000");
    const std::string path = demotest::testOutputDir() + "/settings";
    ui.files = {path};
    program->RunCommand("SaveSettings");
    EXPECT_EQ(ui.disabled.back(), "window 200");
    // Changed after saving, so that reading 70000 again proves the file was loaded.
    demo::findStep(program->catalogue.document(), "AddValue").child("ValueToAdd").attribute("Value").set_value("1");
    // The save got a name without an ending and the load names the file in full, which also checks
    // that ".xml" was added.
    ui.files = {path + ".xml"};
    program->RunCommand("LoadSettings");
    EXPECT_STREQ(demo::findStep(program->catalogue.document(), "AddValue").child("ValueToAdd").attribute("Value").value(),
                 "70000");
    EXPECT_EQ(program->catalogue.selectedStep(), -1);

    std::string nested;
    // Seventy nested elements, correctly closed, so that depth is the only reason to refuse the
    // text.
    for (int i = 0; i < 70; ++i) nested += "<a>";
    for (int i = 0; i < 70; ++i) nested += "</a>";
    // The oversized text has as many spaces as the limit has bytes plus 7 for the tags, so it
    // passes the limit by 7.
    const std::pair<const char*, std::string> bad[] = {
        {"not XML", "just words"},
        {"truncated", "<Groups><Pixel Group=\"\"><AddValue"},
        {"too deep", nested},
        {"oversized", "<a>" + std::string(demo::kMaxDocumentBytes, ' ') + "</a>"},
    };
    const int32_t treeSize = program->catalogue.tree().size();
    for (const auto& [what, text] : bad) {
        SCOPED_TRACE(what);
        // Cleared on each pass, so the single message expected below belongs to this file.
        ui.messages.clear();
        ui.files = {writeFile("bad.xml", text)};
        program->RunCommand("LoadSettings");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_FALSE(ui.messages[0].empty());
        EXPECT_EQ(program->catalogue.tree().size(), treeSize);
        EXPECT_TRUE(demo::findStep(program->catalogue.document(), "AddValue"));
    }
}

TEST_F(ProgramFixture, ResultGraphics) {
    struct Graphics {
        const char* what;
        const char* step;
        const char* result;
        std::vector<DrawRequest> expected;
    };
    using D = DrawRequest;
    const auto repaint = D::of(D::RepaintPane, demo::Pane::Dest);
    // The requests must match in number and order. In the first case Position 4 from Top 2 gives
    // the absolute 6, and Vertical='True' draws it as a line at y = 6 from Left 3 to Right 20.
    // Found points of 2.5 and 3.5 give a cross at 2, 4. Character and Found elements without
    // coordinates add no shape.
    const Graphics cases[] = {
        {"a vertical edge across the region", "<FindEdge><ROI Left='3' Top='2' Right='20' Bottom='15'/></FindEdge>",
         "<FindEdge Position='4' AbsolutePosition='6' Vertical='True'/>",
         {D::of(D::ClearHistogram), D::shape(D::Line, 3, 6, 20, 6, demo::kGreen), D::of(D::DrawOverlays)}},
        {"an edge at 0 is not drawn", "<FindEdge/>", "<FindEdge Position='0' AbsolutePosition='0' Vertical='False'/>",
         {D::of(D::ClearHistogram), D::of(D::DrawOverlays)}},
        {"characters and boxes", "<SegmentCode/>",
         "<SegmentCode Left='1' Top='2' Right='30' Bottom='20'><Character Left='2' Top='3' Right='5' Bottom='9'/>"
         "<Character/></SegmentCode>",
         {D::of(D::ClearHistogram), repaint, D::of(D::ClearOverlays), D::of(D::Refresh),
          D::shape(D::Rectangle, 1, 2, 30, 20, demo::kGreen), D::shape(D::Rectangle, 2, 3, 5, 9, demo::kGreen),
          D::of(D::DrawOverlays)}},
        {"code rows in yellow", "<FindCode/>",
         "<FindCode Left='0' Top='0' Right='9' Bottom='9' NumberOfRows='1'><CodeRow Left='1' Top='1' Right='8' Bottom='4'/></FindCode>",
         {D::of(D::ClearHistogram), repaint, D::of(D::ClearOverlays), D::of(D::Refresh),
          D::shape(D::Rectangle, 0, 0, 9, 9, demo::kGreen), D::shape(D::Rectangle, 1, 1, 8, 4, demo::kYellow),
          D::of(D::DrawOverlays)}},
        {"found points rounded half to even", "<OSModelUse/>",
         "<OSModelUse><Found PointX='2.5' PointY='3.5'/><Found/></OSModelUse>",
         {D::of(D::ClearHistogram), repaint, D::cross(2, 4, demo::kGreen), D::of(D::DrawOverlays)}},
        {"characters read", "<OSModelListUse/>", "<OSModelListUse><Found PointX='7' PointY='8' Character='A'/></OSModelListUse>",
         {D::of(D::ClearHistogram), D::label(7, 8, demo::kGreen, "A"), D::cross(7, 8, demo::kGreen),
          D::of(D::DrawOverlays)}},
        {"model files draw nothing", "<OSSaveModel/>", "<OSSaveModel/>", {D::of(D::ClearHistogram)}},
        {"other steps repaint Dest", "<AddValue/>", "<AddValue/>",
         {D::of(D::ClearHistogram), repaint, D::of(D::DrawOverlays)}},
    };
    for (const Graphics& g : cases) {
        SCOPED_TRACE(g.what);
        pugi::xml_document step, result;
        ASSERT_TRUE(step.load_string(g.step));
        ASSERT_TRUE(result.load_string(g.result));
        ui.drawn.clear();
        // No step is run: the drawing is worked out from these two hand-written elements.
        program->DrawStepResults(step.first_child(), result.first_child());
        EXPECT_EQ(ui.drawn, g.expected);
    }
}

TEST_F(ProgramFixture, HistogramGraph) {
    // Returns a copy of the requests of one drawing call; the earlier ones are cleared first.
    const auto lines = [&] {
        ui.drawn.clear();
        program->DrawHistogram();
        return ui.drawn;
    };
    std::fill(std::begin(program->histogram), std::end(program->histogram), 0);
    EXPECT_TRUE(lines().empty());  // nothing counted, nothing drawn
    program->histogram[7] = 1;     // a total of 1: the full bin reaches the top
    std::vector<DrawRequest> drawn = lines();
    ASSERT_EQ(drawn.size(), 256u);
    EXPECT_EQ(drawn[7], DrawRequest::shape(DrawRequest::HistogramLine, 7, 100, 7, 0, demo::kGreen));
    // An empty bin still sends its line, from 100 to 100 at the base, which is why the list holds
    // 256 entries.
    EXPECT_EQ(drawn[8], DrawRequest::shape(DrawRequest::HistogramLine, 8, 100, 8, 100, demo::kGreen));
    program->histogram[7] = 100;  // log scale: 100 of 10000 reaches half way
    // The total is now 10000. Bin 7 gets log 100 / log 10000 = 0.5 of the height, so its line ends
    // at 100 - 50 = 50; bin 9 gets about 0.999 and rounds to the top at 0.
    program->histogram[9] = 9900;
    drawn = lines();
    EXPECT_EQ(drawn[7].y2, 50);
    EXPECT_EQ(drawn[9].y2, 0);
}

}  // namespace
