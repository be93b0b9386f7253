// shipped_data_test.cpp: the shipped catalogue against the step table, its
// commands, and an edit that survives saving and loading the settings.
#include "documents.h"
#include "program_fixture.h"

#include <set>

namespace {

using demotest::ProgramFixture;

// The test below compares these with the children of Groups/Control as sets, so their order is
// free, but a command added to or dropped from the shipped catalogue has to be mirrored here.
const char* const kCommands[] = {"LoadFont",     "LoadSettings", "SaveSettings", "LoadSequence",
                                 "ExecuteSequence", "LoadSource1", "LoadSource2", "SaveDest",
                                 "PickColour",   "DestToSource1", "DestToSource2", "MVImageToPicture"};

// The steps whose region is a window of the picture, not the whole of it.
const std::set<std::string> kWindowed = {"OSTrainModel", "OSTrainModelOCX", "TrainShowGo"};

// Checks both directions: the loop over the step table looks up every row and its parameters in
// the document, and the closing set comparison catches a catalogue step that has no row.
TEST_F(ProgramFixture, CatalogueHoldsEveryRowWithItsDefaults) {
    const pugi::xml_document& doc = program->catalogue.document();
    ASSERT_TRUE(doc.child("Groups")) << "shipped catalogue not read";
    std::set<std::string> commands;
    for (pugi::xml_node c : doc.child("Groups").child("Control").children()) commands.insert(c.name());
    EXPECT_EQ(commands, std::set<std::string>(std::begin(kCommands), std::end(kCommands)));

    std::set<std::string> steps;
    // The search serves as a visitor: the predicate returns false for every node, so no match ends
    // it early. A name met twice makes insert() report false, which the set alone would hide.
    demo::findFirst(doc, [&](const pugi::xml_node& n) {
        if (n.attribute("Function")) {
            EXPECT_TRUE(steps.insert(n.name()).second) << "twice: " << n.name();
        }
        return false;
    });
    std::set<std::string> rows;
    for (const demo::StepRow& row : demo::stepTable()) {
        rows.insert(row.name);
        SCOPED_TRACE(row.name);
        const pugi::xml_node step = demo::findStep(doc, row.name);
        ASSERT_TRUE(step);
        for (const demo::ParamSpec& p : row.params) {
            SCOPED_TRACE(p.name);
            const pugi::xml_node e = step.child(p.name);
            ASSERT_TRUE(e);
            const std::string type = e.attribute("ValueType").value();
            const std::string value = e.attribute("Value").value();
            if (p.type == demo::ParamType::Truth) {
                EXPECT_EQ(type, "Bool");
                // The table holds a truth default as a number and the catalogue holds it as text,
                // so any nonzero default is formatted as true before comparing. Such parameters
                // have no range to check.
                EXPECT_EQ(value, demo::formatTruth(p.defaultValue != 0));
                continue;
            }
            // parseReal gives an optional, so text that is not a number compares unequal and fails
            // here instead of being dereferenced.
            EXPECT_EQ(demo::parseReal(value), p.defaultValue);
            // List parameters are held to their default value only; the type and range checks
            // below do not apply to them.
            if (type == "List") continue;
            EXPECT_EQ(type, p.type == demo::ParamType::Integer ? "Int" : "Double");
            const std::optional<double> lo = demo::parseReal(e.attribute("Min").value());
            const std::optional<double> hi = demo::parseReal(e.attribute("Max").value());
            // Both limits must have parsed before they are dereferenced in the next two checks.
            ASSERT_TRUE(lo && hi);
            EXPECT_LE(*lo, p.defaultValue);
            EXPECT_GE(*hi, p.defaultValue);
        }
        // Whole-image regions are written as negatives, which a build keeps;
        // training steps get a central window that fits every picture.
        if (const pugi::xml_node roi = step.child("ROI")) {
            if (kWindowed.count(row.name)) {
                // A missing or unreadable edge becomes -1, which fails the checks on Left and Top,
                // and also those on Right and Bottom, since they must exceed the opposite edge.
                const auto edge = [&](const char* n) { return demo::parseInteger(roi.attribute(n).value()).value_or(-1); };
                EXPECT_GT(edge("Left"), 0);
                EXPECT_GT(edge("Top"), 0);
                EXPECT_GT(edge("Right"), edge("Left"));
                EXPECT_GT(edge("Bottom"), edge("Top"));
                // Edges are inclusive, so 255 and 191 are the largest that pass, and the window
                // fits a picture of 256 by 192.
                EXPECT_LT(edge("Right"), 256);
                EXPECT_LT(edge("Bottom"), 192);
            } else {
                EXPECT_STREQ(roi.attribute("Right").value(), "-1");
                EXPECT_STREQ(roi.attribute("Bottom").value(), "-1");
            }
        }
    }
    EXPECT_EQ(steps, rows);
}

TEST_F(ProgramFixture, AnEditSurvivesSaveAndLoad) {
    demo::Catalogue& catalogue = program->catalogue;
    const demo::TreeModel& tree = catalogue.tree();
    int32_t node = -1;
    // The parent's text is compared as well, because a parameter name alone need not identify the
    // step. The loop ends at the first match.
    for (int32_t id = 0; id < tree.size() && node < 0; ++id)
        if (tree.node(id).text == "ValueToMultiply" && tree.node(tree.node(id).parent).text == "MultiplyValue") node = id;
    ASSERT_GE(node, 0);
    // The reply has to be queued before SelectNode, since selecting the parameter node is what
    // asks for the new value.
    ui.replies = {std::string("2.75")};
    catalogue.SelectNode(node);
    const std::string path = demotest::testOutputDir() + "/edited.XML";
    ui.files = {path};
    program->RunCommand("SaveSettings");
    // Reloading the shipped document discards the edit in memory, so the value checked at the end
    // has to come from the saved file.
    ASSERT_TRUE(demo::loadDocument(catalogue.document(), std::string(MORVANE_DATA_DIR) + "/demo/Morvane.xml").ok);
    ui.files = {path};
    program->RunCommand("LoadSettings");
    EXPECT_STREQ(demo::findStep(catalogue.document(), "MultiplyValue").child("ValueToMultiply").attribute("Value").value(),
                 "2.75");
}

}  // namespace
