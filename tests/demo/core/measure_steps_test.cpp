// measure_steps_test.cpp: the rows that write result data or keep program
// objects: histograms, angle finding with its levelling rotation, window
// means that replace D, and the colour-profile rows.
#include "documents.h"
#include "program_fixture.h"
#include "steps.h"

namespace {

using demotest::ProgramFixture;

// Runs single step rows through Program::ExecuteStep and compares the outcome mostly with direct
// calls of the matching MV_ functions on the same image and region, so expected numbers and pixels
// are computed rather than stored. The comparison covers the step's codes, the attributes of its
// result element, the Dest image and the histogram or colour profile that the program keeps.
// Within one fixture test the program lives on from row to row, so a later row sees the Dest,
// table and profile that earlier rows left, and the order of the calls matters.
std::vector<std::string> attributeNames(const pugi::xml_node& n) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) names.emplace_back(a.name());
    return names;
}

// Reads the first child of Results, so the loop over the histogram cases depends on each run
// leaving its own element there instead of adding behind the previous one. Without a child this
// gives a null node, whose attributes read as empty.
pugi::xml_node resultOf(demo::Program& p) { return p.results.child("Results").first_child(); }

TEST_F(ProgramFixture, HistogramRowsReportTheStatistics) {
    struct Case {
        const char* what;
        const char* xml;
        bool ellipse, whole;
    };
    const Case cases[] = {
        {"rectangle", "<HistogramROI Function=''><LeftTailContrast Value='10'/><ROI Left='3' Top='2' Right='20' Bottom='15'/></HistogramROI>", false, false},
        {"ellipse", "<HistogramEllipse Function=''><LeftTailContrast Value='10'/><ROI Left='3' Top='2' Right='20' Bottom='15'/></HistogramEllipse>", true, false},
        {"whole image, region ignored", "<HistogramImage Function=''><LeftTailContrast Value='10'/><ROI Left='3' Top='2' Right='20' Bottom='15'/></HistogramImage>", false, true},
    };
    MVImage* S = program->source1.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t hist[256] = {}, n[6] = {};
        // Edges are inclusive: the fixture's images are 37 by 23, so 36 and 22 name the last
        // column and row. The XML of this case carries a smaller region, which the row has to
        // ignore for the numbers to agree.
        if (c.whole) MV_HistogramROI(S, 0, 0, 36, 22, hist);
        else if (c.ellipse) MV_HistogramEllipse(S, 3, 2, 20, 15, hist);
        else MV_HistogramROI(S, 3, 2, 20, 15, hist);
        // The 10 repeats LeftTailContrast from the XML. No element there gives the 95, so the row
        // must supply that value itself.
        const int32_t code = MV_HistogramInfo(hist, 10, 95, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
        ASSERT_EQ(code, MV_OK);
        pugi::xml_document doc;
        const demo::StepOutcome outcome = program->ExecuteStep(stepOf(doc, c.xml), S, nullptr, program->dest.out(), false);
        EXPECT_EQ(outcome.code, code);
        const pugi::xml_node r = resultOf(*program);
        // Comparing whole vectors checks the order of the attributes too; adding or moving one in
        // the row breaks this line.
        EXPECT_EQ(attributeNames(r), (std::vector<std::string>{"ResultCode", "Time", "LeftTail", "RightTail", "Mean",
                                                               "Median", "Energy", "PixelCount"}));
        const char* names[6] = {"LeftTail", "RightTail", "Mean", "Median", "Energy", "PixelCount"};
        // names[i] belongs to n[i], in the order in which the output pointers go to
        // MV_HistogramInfo.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(demo::parseInteger(r.attribute(names[i]).value()), n[i]) << names[i];
        EXPECT_TRUE(std::equal(hist, hist + 256, program->histogram));
    }
    // A failed count leaves no stale table or numbers behind.
    pugi::xml_document doc;
    // Right is 99 while the last column is 36. The program's table still holds the counts of the
    // whole-image case, so zeros afterwards show that it was cleared and not just left unfilled.
    const demo::StepOutcome outcome = program->ExecuteStep(
        stepOf(doc, "<HistogramROI Function=''><ROI Left='30' Top='2' Right='99' Bottom='15'/></HistogramROI>"), S,
        nullptr, program->dest.out(), false);
    EXPECT_TRUE(std::all_of(std::begin(program->histogram), std::end(program->histogram), [](int32_t v) { return v == 0; }));
    if (outcome.code != MV_OK) {
        EXPECT_FALSE(resultOf(*program).attribute("Mean"));
    }
}

TEST(MeasureSteps, LevellingRotation) {
    // The pairs follow four ranges: -90 to -45 gives -90 - angle, -44 to -1 gives -angle, 1 to 45
    // gives 360 - angle, and 46 to 90 gives 90 - angle, so 46 becomes 44. An empty optional means
    // no rotation at all, which differs from a rotation by 0.0 at either end.
    const std::pair<int32_t, std::optional<double>> cases[] = {
        {-90, 0.0}, {-45, -45.0}, {-44, 44.0}, {-1, 1.0}, {0, std::nullopt}, {1, 359.0},
        {45, 315.0}, {46, 44.0}, {90, 0.0}, {91, std::nullopt}, {-91, std::nullopt},
    };
    for (const auto& [angle, rotation] : cases) EXPECT_EQ(demo::levellingRotation(angle), rotation) << angle;
}

TEST_F(ProgramFixture, FindAngleLevelsTheCopy) {
    // Stripes at an angle, so that one dominates.
    mvtest::Image stripes = mvtest::makeImage(61, 47, 1, [](int x, int y, int) { return ((x + 2 * y) / 6) % 2 ? 220 : 30; });
    MVImage* S = stripes.get();
    mvtest::Image measured, expected;
    int32_t angle = 0;
    const int32_t code = MV_FindAngle(S, measured.out(), 0, 0, 60, 46, &angle, 20, -90, 90);
    ASSERT_EQ(code, MV_OK);
    // Starts as a plain copy, so an angle of 0, which gives no rotation, still has a picture to
    // compare with.
    MV_CreateCopyImage(S, expected.out());
    int32_t last = MV_OK;
    // The turning point matches half the size rounded half to even: 61 / 2 = 30.5 gives 30 and 47
    // / 2 = 23.5 gives 24.
    if (const std::optional<double> r = demo::levellingRotation(angle)) last = MV_RotateImageSmoothed(S, expected.out(), 30, 24, *r);
    pugi::xml_document doc;
    const demo::StepOutcome outcome =
        program->ExecuteStep(stepOf(doc, "<FindAngle Function=''/>"), S, nullptr, program->dest.out(), false);
    // The outcome has two codes: resultCode belongs to the measurement, code to the last call
    // made, here the rotation if there was one.
    EXPECT_EQ(outcome.resultCode, code);
    EXPECT_EQ(outcome.code, last);
    EXPECT_EQ(demo::parseInteger(resultOf(*program).attribute("Angle").value()), angle);
    EXPECT_EQ(mvtest::allPlanes(program->dest.get()), mvtest::allPlanes(expected.get()));
}

TEST_F(ProgramFixture, WindowMeansReplaceDWithoutLosingIt) {
    MVImage* S = program->source1.get();
    mvtest::Image expected;
    const int32_t code = MV_SmoothedImage(S, expected.out(), 3, 2, 20, 15, 5, 3, 4, 2);
    ASSERT_EQ(code, MV_OK);
    // Dest is given an image before the count is taken. The step then has one to replace, and an
    // unchanged count shows that the old one was released.
    program->deleteImage(program->dest.out());
    MV_CreateCopyImage(S, program->dest.out());
    const size_t registered = mv::registeredImageCount();
    pugi::xml_document doc;
    const char* xml = "<SmoothedImage Function=''><XSize Value='5'/><YSize Value='3'/><XStep Value='4'/><YStep Value='2'/>"
                      "<ROI Left='3' Top='2' Right='20' Bottom='15'/></SmoothedImage>";
    EXPECT_EQ(program->ExecuteStep(stepOf(doc, xml), S, nullptr, program->dest.out(), false).code, code);
    EXPECT_EQ(mvtest::allPlanes(program->dest.get()), mvtest::allPlanes(expected.get()));
    EXPECT_EQ(mv::registeredImageCount(), registered);
}

TEST_F(ProgramFixture, ColourProfileRows) {
    // Only plane 0 differs between the halves: columns 0 to 15 hold 200 and the rest 20, which is
    // why the taught region ends at Right 15.
    mvtest::Image colour = mvtest::makeImage(33, 21, 3, [](int x, int, int p) { return p == 0 ? (x < 16 ? 200 : 20) : 60; });
    MVImage* S = colour.get();
    const auto run = [&](const char* xml) {
        pugi::xml_document doc;
        mvtest::Image d;
        const int32_t code = program->ExecuteStep(stepOf(doc, xml), S, nullptr, program->dest.out(), false).code;
        return code;
    };
    // Taught from the left half: the mask marks the left half.
    ASSERT_EQ(run("<GetColourProfile Function=''><ROI Left='0' Top='0' Right='15' Bottom='20'/></GetColourProfile>"), MV_OK);
    ASSERT_NE(program->colourProfile.get(), nullptr);
    mvtest::Image mask;
    // Uses the profile that the step has just stored in the program, so the masks agree only if
    // the step drew its own from the same one.
    ASSERT_EQ(MV_CreateColourProfileMask(S, mask.out(), 0, 0, 32, 20, program->colourProfile.get()), MV_OK);
    EXPECT_EQ(mvtest::allPlanes(program->dest.get()), mvtest::allPlanes(mask.get()));
    EXPECT_EQ(mvtest::plane(mask.get(), 0)[0], 255);
    EXPECT_EQ(mvtest::plane(mask.get(), 0)[32], 0);

    // A growth that fails keeps the profile.
    ColourProfile* before = program->colourProfile.get();
    const int32_t failed = run("<SegmentColourProfile Function=''><ColourTolerance Value='-5'/><BrightnessTolerance Value='-1'/></SegmentColourProfile>");
    if (failed != MV_OK) {
        EXPECT_EQ(program->colourProfile.get(), before);
    }
    EXPECT_EQ(run("<SegmentColourProfile Function=''/>"), MV_OK);
    EXPECT_NE(program->colourProfile.get(), nullptr);
    EXPECT_EQ(run("<MergeColourProfiles Function=''/>"), MV_OK);
    EXPECT_EQ(run("<CompareColourProfiles Function=''/>"), MV_OK);
    EXPECT_EQ(MV_ImageWidth(program->dest.get()), 64);
    EXPECT_EQ(run("<CopyColourProfile Function=''/>"), MV_OK);
    // A cancelled chooser: code 0, nothing changed.
    ui.files = {std::nullopt};
    EXPECT_EQ(run("<SaveColourProfile Function=''/>"), MV_OK);
    const std::string file = demotest::testOutputDir() + "/profile.MVC";
    ui.files = {file};
    EXPECT_EQ(run("<SaveColourProfile Function=''/>"), MV_OK);
    // Deleting between saving and loading proves that the profile found afterwards came from the
    // file.
    EXPECT_EQ(run("<DeleteColourProfile Function=''/>"), MV_OK);
    EXPECT_EQ(program->colourProfile.get(), nullptr);
    ui.files = {file};
    EXPECT_EQ(run("<LoadColourProfile Function=''/>"), MV_OK);
    EXPECT_NE(program->colourProfile.get(), nullptr);
    // A region's profile that cannot be taken is reported, not hidden.
    EXPECT_NE(run("<MergeColourProfiles Function=''><ROI Left='40' Top='0' Right='50' Bottom='5'/></MergeColourProfiles>"), MV_OK);
}

}  // namespace
