// code_steps_test.cpp: the code-finding, segmentation, point-checking and
// locator rows against their exports called directly, on a page of text.
#include "documents.h"
#include "program_fixture.h"

namespace {

using demotest::ProgramFixture;

// The defaulted comparison lets whole vectors of optional boxes be compared in one check.
struct Box {
    int32_t l = 0, t = 0, r = 0, b = 0;
    bool operator==(const Box&) const = default;
};

// Reads the boxes back from the result XML. A child without a Left attribute becomes an empty
// entry and keeps its place, matching what boxesFrom stores for a lookup that failed.
std::vector<std::optional<Box>> boxesOf(const pugi::xml_node& result, const char* child) {
    std::vector<std::optional<Box>> boxes;
    for (pugi::xml_node n : result.children(child)) {
        if (!n.attribute("Left")) {
            boxes.push_back(std::nullopt);
            continue;
        }
        boxes.push_back(Box{n.attribute("Left").as_int(), n.attribute("Top").as_int(), n.attribute("Right").as_int(),
                            n.attribute("Bottom").as_int()});
    }
    return boxes;
}

// The boxes of a list as the rows write them; the last lookup's code.
int32_t boxesFrom(RectList* rects, int32_t n, std::vector<std::optional<Box>>& boxes, int32_t code) {
    // List entries are numbered from 1. With n = 0 the loop does nothing and the code passed in is
    // returned, which is how a failed segmentation keeps its own code.
    for (int32_t j = 1; j <= n; ++j) {
        Box b;
        code = MV_RectListGetResult(rects, j, &b.l, &b.t, &b.r, &b.b);
        boxes.push_back(code == MV_OK ? std::optional<Box>(b) : std::nullopt);
    }
    return code;
}

bool samePixels(MVImage* a, MVImage* b) {
    const int32_t w = MV_ImageWidth(a), h = MV_ImageHeight(a);
    // Two images without any width count as different, so a comparison cannot succeed on empty
    // images.
    if (w <= 0 || w != MV_ImageWidth(b) || h != MV_ImageHeight(b) || MV_ImageDepth(a) != MV_ImageDepth(b)) return false;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (MV_GetImagePixel(a, x, y) != MV_GetImagePixel(b, x, y)) return false;
    return true;
}

// Puts the page of text into source1 before each test; the base SetUp must come first because
// program is used right after it.
struct CodeSteps : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_EQ(program->loadSource(1, std::string(MORVANE_DATA_DIR) + "/images/text.bmp"), MV_OK);
    }
    // Takes the first result whatever its name, which suits these tests because they run one step
    // at a time.
    pugi::xml_node result() { return program->results.child("Results").first_child(); }
    MVImage* copyOfSource() { return copyOf(program->source1.get()); }
};

TEST_F(CodeSteps, FindCodeSegmentsEveryRowAsTheExportsDo) {
    // Taken before the step and compared at the very end, once the test has released its own
    // images and the result image.
    const size_t images = mv::registeredImageCount();
    pugi::xml_document doc;
    const demo::StepOutcome outcome = program->runSingleStep(stepOf(doc, R"(<FindCode Function="">
        <MinContrast Value="30"/><BlackLevel Value="40"/><WhiteLevel Value="120"/>
        <MinCharacterWidth Value="5"/><MinCharacterHeight Value="9"/>
        <ROI Left="3" Top="5" Right="440" Bottom="160"/></FindCode>)"));
    MVImage* S = program->source1.get();
    CodeResults* codes = nullptr;
    int32_t count = 0;
    // The region and the five limits repeat the XML. The values 1, 25 and 1 are not in it, so they
    // must agree with the step's defaults.
    const int32_t found = MV_FindCodes(S, 3, 5, 440, 160, 5, 9, 30, 40, 120, 1, 25, 1, &codes, &count);
    EXPECT_EQ(outcome.resultCode, found);
    ASSERT_EQ(found, MV_OK);
    ASSERT_GT(count, 0);
    std::vector<std::optional<Box>> expected;
    int32_t code = found;
    MVImage* D = nullptr;
    // Repeats the step's work for each code row. The boxes of all rows collect in expected, while
    // code and D are replaced in every pass and so end up describing the last row only.
    for (int32_t i = 1; i <= count; ++i) {
        int32_t height = 0;
        Box row;
        ASSERT_EQ(MV_GetCode(codes, i, &height, &row.l, &row.t, &row.r, &row.b), MV_OK);
        MV_DeleteImage(&D);
        // A fresh copy for each row, so nothing drawn for an earlier row remains in the image
        // compared with the step's result.
        MV_CreateCopyImage(S, &D);
        RectList* rects = nullptr;
        int32_t n = 0;
        code = MV_AutoSegment(S, &D, row.l, row.t, row.r, row.b, &n, &rects);
        code = boxesFrom(rects, code == MV_OK ? n : 0, expected, code);
        MV_RectListDeleteResults(&rects);
    }
    MV_DeleteCode(&codes);
    // The two codes differ in meaning: resultCode is that of the search for codes, and code is
    // that of the last call made for the last row.
    EXPECT_EQ(outcome.code, code);
    EXPECT_EQ(boxesOf(result(), "CodeRow"), expected);
    EXPECT_EQ(result().attribute("NumberOfRows").as_int(), count);
    EXPECT_EQ(result().attribute("Left").as_int(), 3);
    EXPECT_EQ(result().attribute("Bottom").as_int(), 160);
    EXPECT_TRUE(samePixels(program->dest.get(), D));
    MV_DeleteImage(&D);
    // Yellow rows over the green region.
    const auto yellow = std::count_if(ui.drawn.begin(), ui.drawn.end(), [](const demo::DrawRequest& r) {
        return r.kind == demo::DrawRequest::Rectangle && r.colour == demo::kYellow;
    });
    EXPECT_EQ(static_cast<size_t>(yellow), expected.size());
    // The result image is registered too, so it has to go before the count can match the one from
    // the start.
    program->dest.reset();
    EXPECT_EQ(mv::registeredImageCount(), images);  // no row's copy or list left
}

// The direct calls work on a mono image in both passes, while the step is handed the source as it
// is. Equal results for colour therefore mean that the step converts in the same way as
// MV_ColourToMono.
TEST_F(CodeSteps, SegmentCodeAndPointCheckerOnMonoAndColour) {
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "mono");
        if (colour) {
            MVImage* c = nullptr;
            ASSERT_EQ(MV_MonoToColour(program->source1.get(), &c), MV_OK);
            // The old page is released first; source1 then holds the colour image, which is why c
            // is not deleted in this test.
            program->source1.reset();
            *program->source1.out() = c;
        }
        MVImage* S = program->source1.get();
        MVImage* mono = nullptr;
        if (colour) {
            ASSERT_EQ(MV_ColourToMono(S, &mono), MV_OK);
        }
        MVImage* S0 = colour ? mono : S;

        pugi::xml_document seg;
        const demo::StepOutcome segmented = program->runSingleStep(
            stepOf(seg, R"(<SegmentCode Function=""><ROI Left="2" Top="4" Right="300" Bottom="120"/></SegmentCode>)"));
        MVImage* D = copyOf(S0);
        RectList* rects = nullptr;
        int32_t n = 0;
        const int32_t code = MV_AutoSegment(S0, &D, 2, 4, 300, 120, &n, &rects);
        EXPECT_EQ(segmented.resultCode, code);
        std::vector<std::optional<Box>> expected;
        // If segmentation failed, no boxes are read and last is simply that failure's code.
        const int32_t last = boxesFrom(rects, code == MV_OK ? n : 0, expected, code);
        MV_RectListDeleteResults(&rects);
        EXPECT_EQ(segmented.code, last);
        // Without this, two empty lists would count as a match.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(boxesOf(result(), "Character"), expected);
        EXPECT_TRUE(samePixels(program->dest.get(), D));
        MV_DeleteImage(&D);

        pugi::xml_document pts;
        const demo::StepOutcome checked = program->runSingleStep(
            stepOf(pts, R"(<PointChecker Function=""><ROI Left="2" Top="4" Right="300" Bottom="120"/></PointChecker>)"));
        // The variable is used again with a new copy, since the previous D shows the segmentation.
        D = copyOf(S0);
        PointList* points = nullptr;
        n = 0;
        const int32_t pcode = MV_PointChecker(S0, &D, 2, 4, 300, 120, &n, &points);
        EXPECT_EQ(checked.resultCode, pcode);
        std::vector<std::string> want, got;
        // The code is part of the loop condition, so a failed check leaves the expected list
        // empty.
        for (int32_t i = 1; pcode == MV_OK && i <= n; ++i) {
            int32_t x = 0, y = 0;
            // Coordinates 12 and 40 give "12,40". A failed lookup gives a lone comma, the same
            // text that the XML side yields when both attributes are missing, because pugixml
            // returns an empty string for them.
            want.push_back(MV_PointListGetResult(points, i, &x, &y) == MV_OK
                               ? std::to_string(x) + "," + std::to_string(y) : ",");
        }
        MV_PointListDeleteResults(&points);
        for (pugi::xml_node p : result().children("Point"))
            got.push_back(std::string(p.attribute("PointX").value()) + "," + p.attribute("PointY").value());
        EXPECT_EQ(got, want);
        EXPECT_TRUE(samePixels(program->dest.get(), D));
        MV_DeleteImage(&D);
        // Released last, because S0 points at it throughout the colour pass.
        MV_DeleteImage(&mono);
    }
}

TEST_F(CodeSteps, FailedSegmentationWritesNoChildren) {
    // A uniform image has nothing to segment, and the FindCode region is reversed, with Left 30
    // beyond Right 5 and Top 20 below Bottom 2.
    setSources(mvtest::makeImage(41, 27, 1, [](int, int, int) { return 200; }), mvtest::randomImage(41, 27, 1, 3));
    for (const char* xml : {R"(<SegmentCode Function=""/>)", R"(<PointChecker Function=""/>)",
                            R"(<FindCode Function=""><ROI Left="30" Top="20" Right="5" Bottom="2"/></FindCode>)"}) {
        SCOPED_TRACE(xml);
        pugi::xml_document doc;
        program->runSingleStep(stepOf(doc, xml));
        EXPECT_FALSE(result().child("Character"));
        EXPECT_FALSE(result().child("Point"));
        EXPECT_FALSE(result().child("CodeRow"));
        // The region is still written when the step finds nothing, even for the two steps whose
        // XML has no ROI.
        EXPECT_TRUE(result().attribute("Left"));
    }
}

TEST_F(CodeSteps, LocatorRowsCallTheLocator) {
    pugi::xml_document train, use;
    const demo::StepOutcome trained = program->runSingleStep(
        stepOf(train, R"(<TrainShowGo Function=""><ROI Left="64" Top="32" Right="191" Bottom="159"/></TrainShowGo>)"));
    // Teaches the same window a second time through the export, so the searches that follow work
    // with equal training. The values 20 and 5 must match the step's defaults, as must the 50
    // passed to UseShowGo.
    EXPECT_EQ(trained.code, TrainShowGo(program->source1.get(), 64, 32, 191, 159, 20, 5));
    const demo::StepOutcome used = program->runSingleStep(stepOf(use, R"(<UseShowGo Function=""/>)"));
    int32_t l = 0, r = 0, t = 0, b = 0, score = 0;
    // Only the return codes are compared; the position and score are not checked.
    EXPECT_EQ(used.code, UseShowGo(program->source1.get(), &l, &r, &t, &b, &score, 50));
    // The taught window does not fit a small image: 4.
    setSources(mvtest::randomImage(37, 23, 1, 4), mvtest::randomImage(37, 23, 1, 5));
    // Right 191 and Bottom 159 lie outside the 37 x 23 image. The step must return whatever code
    // the export gives for that.
    EXPECT_EQ(program->runSingleStep(stepOf(train, R"(<TrainShowGo Function=""><ROI Left="64" Top="32" Right="191" Bottom="159"/></TrainShowGo>)")).code,
              TrainShowGo(program->source1.get(), 64, 32, 191, 159, 20, 5));
}

}  // namespace
