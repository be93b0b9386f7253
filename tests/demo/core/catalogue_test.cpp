// catalogue_test.cpp: the tree built from a catalogue, clicks, edits, the
// region handlers and documents that would break a spliced path.
#include "catalogue.h"
#include "documents.h"
#include "recording_ui.h"
#include "support/images.h"

#include <gtest/gtest.h>

namespace {

// The tests depend on the odd entries: Right is -1 and Bottom is no number, Fill is "TRUE" and not
// "True", NoRange has no Min or Max, and Ignored has no Group attribute. Tidying them up would
// remove the cases they provide.
const char* const kCatalogue = R"(<Groups>
  <Control Group=""><LoadSource1/><ExecuteSequence/></Control>
  <Filters Group="">
    <Gaussian Function=""/>
    <Blob Function="">
      <MinArea Value="10" ValueType="Int" Min="0" Max="100000"/>
      <Scale Value="0.5" ValueType="Double" Min="0" Max="1"/>
      <Fill Value="TRUE" ValueType="Bool"/>
      <Index Value="3" ValueType="List"/>
      <NoRange Value="4" ValueType="Int"/>
      <ROI Left="2" Top="3" Right="-1" Bottom="x"/>
    </Blob>
  </Filters>
  <Measure Group="">
    <HistogramROI Function=""><ROI Left="1" Top="2" Right="7" Bottom="5"/></HistogramROI>
  </Measure>
  <Ignored/>
</Groups>)";

// Wires the catalogue to a recording user interface and to callbacks that only note what they are
// given, so a test can click on nodes and then look at the lists. The ui member must stay above
// catalogue, which is constructed from it.
struct Fixture : ::testing::Test {
    demotest::RecordingUi ui;
    demo::Catalogue catalogue{ui};
    // The size 40 x 30 gives the last column 39 and last row 29 that the region tests expect.
    mvtest::Image image = mvtest::randomImage(40, 30, 1, 1);
    std::vector<std::string> commands;
    std::vector<int32_t> runs;

    void SetUp() override {
        // The document has to be loaded before BuildTree, which makes the nodes from it.
        // EditsByValueType calls SetUp again to get the original values back.
        ASSERT_TRUE(demo::loadDocumentBytes(catalogue.document(), kCatalogue).ok);
        catalogue.selectedImage = [this] { return image.get(); };
        catalogue.runCommand = [this](const std::string& c) { commands.push_back(c); };
        catalogue.testStep = [this](int32_t n) { runs.push_back(n); };
        catalogue.BuildTree();
    }
    // The node with this text under `parent` (-1: among the roots).
    int32_t find(const std::string& text, int32_t parent = -1) {
        // Returns the lowest id that matches, or -1. Without a parent the match may lie at any
        // depth, which is how find("Blob") reaches a step inside a group, so a text that occurs
        // twice needs its parent given.
        const demo::TreeModel& t = catalogue.tree();
        for (int32_t id = 0; id < t.size(); ++id)
            if (t.node(id).text == text && (parent < 0 || t.node(id).parent == parent)) return id;
        return -1;
    }
    // Reads the document and not the tree, so that an edit can be checked in both places.
    std::string valueOf(const char* parameter) {
        return demo::findStep(catalogue.document(), "Blob").child(parameter).attribute("Value").value();
    }
};

TEST_F(Fixture, TreeHoldsGroupsElementsValuesAndRegions) {
    const demo::TreeModel& t = catalogue.tree();
    ASSERT_EQ(t.roots().size(), 3u);
    EXPECT_EQ(t.node(t.roots()[0]).text, "Control");
    EXPECT_EQ(t.node(t.roots()[0]).key, "Control");
    const int32_t blob = find("Blob");
    EXPECT_EQ(t.node(blob).tag, "Function");
    EXPECT_EQ(t.node(find("Gaussian")).tag, "Function");
    const int32_t minArea = find("MinArea", blob);
    // A parameter node holds its value as a single child node, and that child is what the edit
    // test clicks on.
    ASSERT_EQ(t.node(minArea).children.size(), 1u);
    EXPECT_EQ(t.node(t.node(minArea).children[0]).text, "10");
    // The build writes 0 for an edge that is not a number.
    const int32_t roi = find("ROI", blob);
    // The -1 stays as it is at this stage; it is turned into a real column only when the step is
    // clicked.
    EXPECT_EQ(t.node(t.node(roi).children[0]).text, "2, 3, -1, 0");
    EXPECT_STREQ(demo::findStep(catalogue.document(), "Blob").child("ROI").attribute("Bottom").value(), "0");
    EXPECT_EQ(find("Ignored"), -1);
}

TEST_F(Fixture, ClickOnAStepShowsItsRegionAndRunsIt) {
    const int32_t blob = find("Blob");
    catalogue.SelectNode(blob);
    // testStep receives the tree node's id, not a position among the steps.
    EXPECT_EQ(runs, std::vector<int32_t>{blob});
    EXPECT_EQ(catalogue.selectedStep(), blob);
    // A negative right edge stands for the last column; the bottom 0 stays.
    const pugi::xml_node roi = demo::findStep(catalogue.document(), "Blob").child("ROI");
    EXPECT_STREQ(roi.attribute("Right").value(), "39");
    demo::clsROI& r = catalogue.stepRegion();
    // The document's Top of 3 lies below its Bottom of 0, and the region comes out with Top 0. The
    // last two values are the limits taken from the 40 x 30 image.
    EXPECT_EQ((std::vector<int32_t>{r.Left(), r.Top(), r.Right(), r.Bottom(), r.MaxRight(), r.MaxBottom()}),
              (std::vector<int32_t>{2, 0, 39, 0, 39, 29}));
    ASSERT_EQ(ui.drawn.size(), 3u);
    EXPECT_EQ(ui.drawn[1], demo::DrawRequest::shape(demo::DrawRequest::Rectangle, 2, 0, 39, 0, demo::kGreen));
    EXPECT_EQ(catalogue.tree().node(catalogue.regionNode()).text, "2, 0, 39, 0");
}

TEST_F(Fixture, ClicksThatDoNothingOrRunCommands) {
    // Clicks in turn on a group, a command, a region, the region's text and an id that does not
    // exist. Only the command may have an effect.
    catalogue.SelectNode(find("Filters"));
    catalogue.SelectNode(find("LoadSource1"));
    const int32_t roi = find("ROI", find("Blob"));
    catalogue.SelectNode(roi);
    catalogue.SelectNode(catalogue.tree().node(roi).children[0]);
    catalogue.SelectNode(12345);
    EXPECT_EQ(commands, std::vector<std::string>{"LoadSource1"});
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(Fixture, EditsByValueType) {
    struct Case {
        const char* what;
        const char* parameter;
        // std::nullopt stands for a cancelled box and an empty string for a confirmed empty one.
        // The two differ for List, where an empty reply gives 0.
        std::optional<std::string> reply;
        const char* expected;
        const char* message;  // nullptr: none
    };
    // Each row starts from the values in kCatalogue, so "10" as the expected MinArea means
    // unchanged. Fill needs no reply because a click toggles it, and List is held only to the
    // 32-bit limits.
    const Case cases[] = {
        {"Int rounds half to even (2.5)", "MinArea", "2.5", "2", nullptr},
        {"Int rounds half to even (3.5)", "MinArea", "3.5", "4", nullptr},
        {"Int beyond 16 bits is kept", "MinArea", "99999", "99999", nullptr},
        {"Int out of range refused", "MinArea", "100001", "10", "Value must be between 0 and 100000"},
        {"an empty reply changes nothing", "MinArea", "", "10", nullptr},
        {"a cancelled box changes nothing", "MinArea", std::nullopt, "10", nullptr},
        {"text that is no number reads 0", "MinArea", "abc", "0", nullptr},
        {"Double refuses 1.5", "Scale", "1.5", "0.5", "Value must be between 0 and 1"},
        {"Double accepts 0.25", "Scale", "0.25", "0.25", nullptr},
        {"Bool not exactly True toggles to True", "Fill", std::nullopt, "True", nullptr},
        {"List takes any 32-bit number", "Index", "-7", "-7", nullptr},
        {"List beyond 32 bits refused", "Index", "3000000000", "3",
         "Value must be between -2147483648 and 2147483647"},
        {"List empty reply gives 0", "Index", "", "0", nullptr},
        {"Int without Min and Max not edited", "NoRange", "9", "4", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloads the document and rebuilds the tree so that no edit carries over to the next
        // case. SetUp does not empty the recorded lists, so they are cleared by hand.
        SetUp();
        runs.clear();
        ui.messages.clear();
        ui.replies = {c.reply};
        // Looked up again in every pass because the tree has just been rebuilt.
        const int32_t parameter = find(c.parameter, find("Blob"));
        catalogue.SelectNode(catalogue.tree().node(parameter).children[0]);  // the value node
        EXPECT_EQ(valueOf(c.parameter), c.expected);
        EXPECT_EQ(catalogue.tree().node(catalogue.tree().node(parameter).children[0]).text, c.expected);
        EXPECT_EQ(ui.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(runs.size(), 1u);  // the step runs after every edit
    }
}

TEST_F(Fixture, EntireImageAndStoreRegion) {
    // A step must be selected first, because SetEntireImage and StoreRegion act on the current
    // one. The click and SetEntireImage each run the step, which gives the two runs expected
    // below.
    catalogue.SelectNode(find("HistogramROI"));
    catalogue.SetEntireImage();
    const pugi::xml_node roi = demo::findStep(catalogue.document(), "HistogramROI").child("ROI");
    EXPECT_STREQ(roi.attribute("Right").value(), "0");
    EXPECT_EQ(catalogue.tree().node(catalogue.regionNode()).text, "0, 0, 0, 0");
    EXPECT_EQ(runs.size(), 2u);
    // Moves only the region object; the document and the node text follow when StoreRegion is
    // called.
    catalogue.stepRegion().SetPosition(4, 5, 6, 7);
    catalogue.StoreRegion();
    EXPECT_STREQ(roi.attribute("Bottom").value(), "7");
    EXPECT_EQ(catalogue.tree().node(catalogue.regionNode()).text, "4, 5, 6, 7");
}

TEST_F(Fixture, ExpandingAGroupCollapsesTheOthers) {
    const int32_t filters = find("Filters"), measure = find("Measure");
    // Set directly on the node, so the single entry in ui.disabled comes from the ExpandNode call.
    catalogue.tree().node(filters).expanded = true;
    catalogue.ExpandNode(measure);
    EXPECT_FALSE(catalogue.tree().node(filters).expanded);
    EXPECT_TRUE(catalogue.tree().node(measure).expanded);
    EXPECT_EQ(ui.disabled, std::vector<std::string>{"tree 100"});
}

// Apart from loading, nothing is compared: the test passes if building, clicking and the region
// handlers get through each document.
TEST(CatalogueDocuments, OddDocumentsDoNotBreakTheTree) {
    // In turn: a region with only one edge, an empty value with limits that are no numbers, a step
    // name starting with an underscore and a digit plus empty edges, and a root that is not
    // Groups.
    const char* const documents[] = {
        R"(<Groups><G Group=""><S Function=""><ROI Left="1"/></S><T Function=""/></G></Groups>)",
        R"(<Groups><G Group=""><S Function=""><P Value="" ValueType="Int" Min="a" Max="b"/></S></G></Groups>)",
        R"(<Groups><G Group=""><_5 Function=""><ROI Left="" Top="" Right="" Bottom=""/></_5></G></Groups>)",
        R"(<NotGroups/>)",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        demotest::RecordingUi ui;
        demo::Catalogue catalogue(ui);
        ASSERT_TRUE(demo::loadDocumentBytes(catalogue.document(), text).ok);
        // With no image there is no size to resolve edges against. The cast gives the lambda the
        // pointer return type that a bare nullptr would not.
        catalogue.selectedImage = [] { return static_cast<MVImage*>(nullptr); };
        catalogue.BuildTree();
        // A stock of replies, so that clicks on value nodes find an answer waiting.
        ui.replies.assign(100, std::string("5"));
        for (int32_t id = 0; id < catalogue.tree().size(); ++id) catalogue.SelectNode(id);
        catalogue.SetEntireImage();
        catalogue.StoreRegion();
    }
}

}  // namespace
