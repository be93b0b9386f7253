// view_handlers_test.cpp: the main view's pointer readout, clicks, drags,
// pad moves and pastes on the program, with the recording interface.
#include "documents.h"
#include "program_fixture.h"
#include "view_handlers.h"

namespace {

using demotest::ProgramFixture;

// Swaps the shipped catalogue for two steps, one with a region and one without, so that gestures
// can be tested on both. Region checks read the document through roi() and the tree through
// regionNodeText(), which shows whether a gesture updated both.
struct ViewHandlers : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(demo::loadDocumentBytes(program->catalogue.document(), R"(<Groups><Pixel Group="">
            <NegateImage Function=""><ROI Left="2" Top="3" Right="-1" Bottom="-1"/></NegateImage>
            <Binarise Function=""/></Pixel></Groups>)").ok);
        // The tree is built from the document, so this has to follow the load; node() searches the
        // tree and would otherwise not find the new steps.
        program->catalogue.BuildTree();
    }
    // Gives -1 when no node has this text. select() passes the result on unchecked, so it needs a
    // step that the document holds.
    int32_t node(const char* text) const {
        const demo::TreeModel& tree = program->catalogue.tree();
        for (int32_t id = 0; id < tree.size(); ++id)
            if (tree.node(id).text == text) return id;
        return -1;
    }
    std::string roi() {
        const pugi::xml_node r = demo::findStep(program->catalogue.document(), "NegateImage").child("ROI");
        return demo::joinRegion(r.attribute("Left").as_int(), r.attribute("Top").as_int(),
                                r.attribute("Right").as_int(), r.attribute("Bottom").as_int());
    }
    std::string regionNodeText() const {
        return program->catalogue.tree().node(program->catalogue.regionNode()).text;
    }
    // Results saved by a step run since the last call.
    bool stepRan() {
        // The answer is taken before the reset wipes the results. Because of that reset, a second
        // call without a new run in between returns false.
        const bool ran = program->results.child("Results").child("NegateImage");
        program->results.reset();
        return ran;
    }
    // Results are cleared after the selection, so whatever a later check finds was written by the
    // gesture under test.
    void select(const char* step) {
        program->catalogue.SelectNode(node(step));
        program->results.reset();
    }
};

TEST_F(ViewHandlers, PixelReadout) {
    // 37 x 23 mono sources; Source2 replaced by a colour image.
    mvtest::Image colour = mvtest::makeImage(5, 4, 3, [](int x, int y, int p) { return p == 0 ? x : p == 1 ? y : 200; });
    // The image pointers are borrowed from the program and from the local colour image, which both
    // outlive the table.
    struct Case {
        const char* what;
        MVImage* image;
        int32_t x, y;
        std::string coords, pixel;
    } cases[] = {
        {"mono inside", program->source1.get(), 3, 4, "3, 4",
         std::to_string(MV_GetImagePixel(program->source1.get(), 3, 4))},
        {"colour as three numbers, plane 0 first", colour.get(), 2, 3, "2, 3", "2 3 200"},
        {"left of the image", program->source1.get(), -1, 4, "", ""},
        {"below the image", program->source1.get(), 3, 23, "", ""},
        {"no image", nullptr, 0, 0, "", ""},
    };
    // Valid positions run from 0 to size minus 1, so row 23 of a 23-row image is already outside.
    // Outside positions and a null image give two empty strings.
    for (const Case& c : cases) {
        const demo::PixelReadout r = demo::pixelReadout(c.image, c.x, c.y);
        EXPECT_EQ(r.coords, c.coords) << c.what;
        EXPECT_EQ(r.pixel, c.pixel) << c.what;
    }
}

TEST_F(ViewHandlers, ClickMovesTheRegionAndRunsTheStep) {
    select("NegateImage");
    // The selection replaced the non-numeric and negative edges by the limits.
    EXPECT_EQ(regionNodeText(), "2, 3, 36, 22");
    // MoveTopLeft puts Left and Top at the click and keeps the opposite corner, so 2, 3, 36, 22
    // becomes 4, 5, 36, 22. The empty return means that no colour was picked.
    EXPECT_FALSE(demo::mainViewMouseUp(*program, 4, 5, demo::MoveTopLeft).has_value());
    EXPECT_EQ(roi(), "4, 5, 36, 22");
    EXPECT_EQ(regionNodeText(), "4, 5, 36, 22");
    EXPECT_TRUE(stepRan());
    // Green rectangle of the region in the main view.
    EXPECT_NE(std::find(ui.drawn.begin(), ui.drawn.end(),
                        demo::DrawRequest::shape(demo::DrawRequest::Rectangle, 4, 5, 36, 22, demo::kGreen)),
              ui.drawn.end());
    // A step without a region: the click does nothing.
    select("Binarise");
    demo::mainViewMouseUp(*program, 1, 1, demo::MoveWhole);
    // Looks for the Results element itself, not for one step's entry, so a run of either step
    // would fail the check.
    EXPECT_FALSE(program->results.child("Results"));
}

TEST_F(ViewHandlers, ColourPick) {
    // The pixel picked below, at 2, 1, is 10 + 2, 1 and 7, hence "12 1 7".
    mvtest::Image colour = mvtest::makeImage(5, 4, 3, [](int x, int y, int p) { return p == 0 ? 10 + x : p == 1 ? y : 7; });
    program->source2.reset();
    MV_CreateCopyImage(colour.get(), program->source2.out());
    select("NegateImage");
    program->RunCommand("PickColour");
    // A mono selection does not take the pick: the click goes to the region.
    EXPECT_FALSE(demo::mainViewMouseUp(*program, 3, 3, demo::MoveTopLeft).has_value());
    // The refused click leaves the pick armed, so the user can still go to a colour pane and click
    // there.
    EXPECT_TRUE(program->colourPickArmed);
    ui.selectPane(demo::Pane::Source2);
    // A successful pick returns the pixel as text and disarms, so one command serves one pick.
    EXPECT_EQ(demo::mainViewMouseUp(*program, 2, 1, demo::MoveWhole), std::optional<std::string>("12 1 7"));
    EXPECT_FALSE(program->colourPickArmed);
}

TEST_F(ViewHandlers, DragSpansTheCornersAndRunsTheStep) {
    select("NegateImage");
    // The drag runs from bottom right to top left; the corners are sorted per axis, so 30 to 6
    // gives Left 6 and Right 30.
    demo::mainViewDrag(*program, 30, 20, 6, 2);
    EXPECT_EQ(roi(), "6, 2, 30, 20");
    EXPECT_EQ(regionNodeText(), "6, 2, 30, 20");
    EXPECT_TRUE(stepRan());
    // Beyond the image: held to its limits.
    demo::mainViewDrag(*program, -5, -5, 100, 100);
    // Each edge is limited on its own: -5 becomes 0, and 100 becomes 36 across and 22 down, the
    // last column and row of a 37 by 23 image.
    EXPECT_EQ(roi(), "0, 0, 36, 22");
    // An armed pick stops the gesture.
    program->colourPickArmed = true;
    demo::mainViewDrag(*program, 1, 1, 2, 2);
    EXPECT_EQ(roi(), "0, 0, 36, 22");
}

TEST_F(ViewHandlers, PadMoveNudgesWithoutRunning) {
    select("NegateImage");
    // A whole move that would cross the border is refused, not clipped, so the region keeps its
    // size.
    demo::regionPadMove(*program, 3, demo::MoveWhole, demo::DirLeft);  // Left 2 - 3 < 0: nothing moves
    EXPECT_EQ(regionNodeText(), "2, 3, 36, 22");
    // Down by 2 in this mode changes Top alone, from 3 to 5.
    demo::regionPadMove(*program, 2, demo::MoveTopLeft, demo::DirDown);
    EXPECT_EQ(roi(), "2, 5, 36, 22");
    demo::regionPadMove(*program, 1, -1, demo::DirDown);  // no mode checked
    EXPECT_EQ(roi(), "2, 5, 36, 22");
    // Nothing has reset the results since select(), so this one check covers all three pad moves.
    EXPECT_FALSE(stepRan());
}

TEST_F(ViewHandlers, PasteReplacesOnlyOnSuccess) {
    // Kept only to compare identity: a failed paste must leave the very same image in place, along
    // with its region limits.
    MVImage* before = program->source1.get();
    const int32_t right = program->region1.Right();
    EXPECT_NE(demo::pasteIntoSelected(*program, demotest::testOutputDir() + "/no such paste.bmp"), MV_OK);
    EXPECT_EQ(program->source1.get(), before);
    EXPECT_EQ(program->region1.Right(), right);

    mvtest::Image picture = mvtest::randomImage(9, 7, 3, 5);
    const std::string path = demotest::testOutputDir() + "/paste_test.bmp";
    ASSERT_EQ(MV_SaveImage(picture.get(), path.c_str()), MV_OK);
    ui.selectPane(demo::Pane::Dest);
    ASSERT_EQ(demo::pasteIntoSelected(*program, path), MV_OK);
    // Compares every plane with the picture that was saved, so the paste has to preserve the
    // pixels through the file.
    EXPECT_EQ(mvtest::allPlanes(program->dest.get()), mvtest::allPlanes(picture.get()));
    ui.selectPane(demo::Pane::Source2);
    ASSERT_EQ(demo::pasteIntoSelected(*program, path), MV_OK);
    // The limits follow the pasted picture and are inclusive: 9 by 7 pixels give Right 8 and
    // Bottom 6.
    EXPECT_EQ(program->region2.Right(), 8);
    EXPECT_EQ(program->region2.Bottom(), 6);
    EXPECT_EQ(ui.shown.back(), program->source2.get());  // the pane was clicked
}

}  // namespace
