// blob_steps_test.cpp: the blob object, the Blob and CompareBlobResults rows
// against the blob exports, FindEdge's profile, and the blob graphics.
#include "blob_tool.h"
#include "documents.h"
#include "frame.h"
#include "program_fixture.h"

namespace {

using demo::DrawRequest;
using demotest::ProgramFixture;

// Three bright squares (36, 96 and 16 pixels) on black.
mvtest::Image squares() {
    // The ranges are half-open, so the largest square covers columns 15 to 26 and rows 12 to 19,
    // 12 x 8 = 96 pixels. Later tests expect exactly these inclusive edges, so moving a square
    // means changing their numbers too.
    return mvtest::makeImage(41, 29, 1, [](int x, int y, int) {
        const bool a = x >= 3 && x < 9 && y >= 4 && y < 10;
        const bool b = x >= 15 && x < 27 && y >= 12 && y < 20;
        const bool c = x >= 32 && x < 36 && y >= 2 && y < 6;
        return a || b || c ? 200 : 10;
    });
}

// Runs the same region once through Use and once through UseCV and expects the same blobs, then
// goes the other way and paints a blob into an SDK image.
TEST(BlobTool, SdkImageVariantsWrapForTheCall) {
    mvtest::Image image = squares();
    VSImage* cv = nullptr;
    ASSERT_EQ(VS_CreateImage(1, 41, 29, 0, &cv), 1);
    ASSERT_EQ(MVToCVImage(image.get(), &cv, 0, 0, 0), MV_OK);
    // Counted after the test's own image exists and before either run, so any wrapper that UseCV
    // left registered would show as a difference.
    const size_t registered = mv::registeredImageCount();
    demo::MVBlob direct, viaSdk;
    ASSERT_TRUE(direct.Use(image.get(), 0, 0, 40, 28));
    ASSERT_TRUE(viaSdk.UseCV(cv, 0, 0, 40, 28));
    EXPECT_EQ(viaSdk.NumberOfBlobs(), direct.NumberOfBlobs());
    EXPECT_EQ(mv::registeredImageCount(), registered);  // the wrapping is gone
    // The largest blob painted into a black SDK image lands where it was.
    viaSdk.SelectedLargestBlob();
    VSImage* black = nullptr;
    ASSERT_EQ(VS_CreateImage(1, 41, 29, 0, &black), 1);
    viaSdk.PaintBlobCV(black, viaSdk.XMin(), viaSdk.YMin());
    EXPECT_EQ(viaSdk.lastCode(), MV_OK);
    {
        mvtest::Image back;  // goes before the SDK image it wraps
        ASSERT_EQ(CVToMV(black, back.out()), MV_OK);
        // The target began black, so each non-zero pixel was painted and their number must equal
        // the area of the selected blob.
        int32_t painted = 0;
        for (int32_t y = 0; y < 29; ++y)
            for (int32_t x = 0; x < 41; ++x) painted += MV_GetImagePixel(back.get(), x, y) != 0;
        EXPECT_EQ(painted, viaSdk.Area());
    }
    VS_ReleaseImage(&black);
    VS_ReleaseImage(&cv);
    // A failed wrapping runs nothing.
    EXPECT_FALSE(viaSdk.UseCV(nullptr, 0, 0, 40, 28));
    // UseCV reports only true or false, so the reason for a failure has to be read from lastCode.
    EXPECT_NE(viaSdk.lastCode(), MV_OK);
}

TEST(BlobTool, ParametersAreBuiltOnceAndFailuresCountNothing) {
    mvtest::Image image = squares();
    demo::MVBlob tool;
    // The first run builds parameters without any setter.
    ASSERT_TRUE(tool.Use(image.get(), 0, 0, 40, 28));
    // Kept only to compare addresses after the second run; the test never releases it.
    BlobParams* first = tool.Parameters();
    ASSERT_NE(first, nullptr);
    // Without linking each 12-pixel line of the large square stands alone;
    // the lines of the small ones are below the default 10.
    EXPECT_EQ(tool.NumberOfBlobs(), 8);
    EXPECT_TRUE(tool.Use(image.get(), 0, 0, 40, 28));
    EXPECT_EQ(tool.Parameters(), first);  // unchanged members: reused
    // Both changes must reach the next run: linking joins the lines of each square into one blob,
    // and the minimum of 20 then drops the square of 16, which takes the count from 8 to 2.
    tool.setMinArea(20);
    tool.setLinkRadius(1);
    EXPECT_TRUE(tool.Use(image.get(), 0, 0, 40, 28));
    EXPECT_EQ(tool.NumberOfBlobs(), 2);  // 36 and 96 pixels; the 16 is too small
    tool.SelectedLargestBlob();
    EXPECT_EQ(tool.Area(), 96);
    // The bounds are inclusive. Their midpoints, (15 + 26) / 2 = 20.5 and (12 + 19) / 2 = 15.5,
    // are the centres that the next two checks expect in rounded form.
    EXPECT_EQ((std::vector<int32_t>{tool.XMin(), tool.YMin(), tool.XMax(), tool.YMax()}),
              (std::vector<int32_t>{15, 12, 26, 19}));
    EXPECT_EQ(tool.CentreX(), 20);  // 20.5 rounds to the even 20
    EXPECT_EQ(tool.CentreY(), 16);  // 15.5 rounds to 16
    // A failed run leaves no blobs and no selection.
    EXPECT_FALSE(tool.Use(image.get(), 0, 0, 400, 28));
    EXPECT_EQ(tool.NumberOfBlobs(), 0);
    EXPECT_EQ(tool.Selected(), nullptr);
    EXPECT_EQ(tool.ResultsHandle(), nullptr);
}

// Computes the expected values with direct export calls, runs the step on the same image and
// region, and compares codes, rows and pixels. The later parts rely on the blobs that the Blob
// step leaves in program->blobTool, so the order of the parts matters.
TEST_F(ProgramFixture, BlobRowMatchesTheExports) {
    mvtest::Image image = squares();
    MVImage* S = image.get();
    BlobParams* params = nullptr;
    // The step's XML sets only the lower threshold 150 and the minimum area 12. The other
    // arguments must equal the step's own defaults, so a changed default has to be changed here as
    // well.
    ASSERT_EQ(MV_SetBlobParamsEx(&params, 150, 255, 1000, 100000, 12, 100000, 1, 0, 0, 0), MV_OK);
    BlobResults* results = nullptr;
    int32_t count = 0;
    // The region matches the ROI in the XML and contains all three squares, each of which has at
    // least 12 pixels.
    ASSERT_EQ(MV_BlobUseEx(params, S, &results, 2, 1, 38, 27, &count), MV_OK);
    pugi::xml_document doc;
    const char* xml = "<Blob Function=''><LowerThreshold Value='150'/><MinArea Value='12'/>"
                      "<ROI Left='2' Top='1' Right='38' Bottom='27'/></Blob>";
    const demo::StepOutcome outcome = program->ExecuteStep(stepOf(doc, xml), S, nullptr, program->dest.out(), false);
    EXPECT_EQ(outcome.code, MV_OK);
    // This is a handle into program->results, and the drawing at the end uses it again, so the
    // node has to stay in that document until then.
    const pugi::xml_node r = program->results.child("Results").child("Blob");
    EXPECT_EQ(demo::parseInteger(r.attribute("NumberOfBlobs").value()), count);
    mvtest::Image painted;
    MV_CreateCopyImage(S, painted.out());
    // Blanks the whole copy, with inclusive edges 40 and 28, so that it keeps the size and depth
    // of S but holds nothing except the blobs painted in the loop.
    MV_SetImageArea(painted.get(), 0, 0, 40, 28, 0);
    int32_t i = 0;
    for (pugi::xml_node b = r.child("Blob"); b; b = b.next_sibling("Blob")) {
        // Blob numbers start at 1 in the exports, so the counter goes up before the lookup.
        ++i;
        Blob* blob = nullptr;
        ASSERT_EQ(MV_BlobGet(results, i, &blob), MV_OK);
        int32_t perimeter = 0;
        double roundness = 0, angle = 0;
        MV_BlobPerimeterLength(blob, &perimeter);
        MV_BlobRoundness(blob, &roundness);
        MV_BlobAngle(blob, &angle);
        const std::vector<std::string> names = {"CentreX", "CentreY", "MinX", "MinY", "MaxX", "MaxY", "Area", "Perimeter", "Roundness", "Angle"};
        std::vector<std::string> seen;
        // Collected in document order, so the comparison fails on a reordered attribute as well as
        // on a missing or extra one.
        for (pugi::xml_attribute a = b.first_attribute(); a; a = a.next_attribute()) seen.emplace_back(a.name());
        EXPECT_EQ(seen, names);
        // The row holds a whole number while the export's centre can end in a half: 20.5 for the
        // largest square is written as 20.
        EXPECT_EQ(demo::parseInteger(b.attribute("CentreX").value()), demo::roundHalfEven(MV_BlobCentreX(blob)));
        EXPECT_EQ(demo::parseInteger(b.attribute("MinX").value()), MV_BlobMinX(blob));
        EXPECT_EQ(demo::parseInteger(b.attribute("MaxY").value()), MV_BlobMaxY(blob));
        EXPECT_EQ(demo::parseInteger(b.attribute("Area").value()), MV_BlobArea(blob));
        EXPECT_EQ(demo::parseInteger(b.attribute("Perimeter").value()), perimeter);
        // Compared without a tolerance, so the text in the row must carry enough digits to give
        // back the same double.
        EXPECT_EQ(demo::parseReal(b.attribute("Roundness").value()), roundness);
        EXPECT_EQ(demo::parseReal(b.attribute("Angle").value()), angle);
        MV_BlobPaint(blob, painted.get(), MV_BlobMinX(blob), MV_BlobMinY(blob), -1);
    }
    // The loop follows the rows, not the export's list, so without this check missing rows would
    // go unnoticed.
    EXPECT_EQ(i, count);
    // The result image: the blobs painted on black.
    EXPECT_EQ(mvtest::allPlanes(program->dest.get()), mvtest::allPlanes(painted.get()));

    // The region's blobs, found with the object's default link radius 0,
    // against the Blob step's.
    BlobResults* found = nullptr;
    ASSERT_EQ(MV_SetBlobParamsEx(&params, 150, 255, 1000, 100000, 12, 100000, 0, 0, 0, 0), MV_OK);
    ASSERT_EQ(MV_BlobUseEx(params, S, &found, 2, 1, 38, 27, &count), MV_OK);
    int32_t score = 0, rotation = 0, x = 0, y = 0;
    // Called before the CompareBlobResults step runs, while program->blobTool still holds the
    // results of the Blob step.
    const int32_t code = MV_BlobCompareResults(program->blobTool.ResultsHandle(), found, 10, 5, 5, &score, &rotation, &x, &y);
    MV_DeleteBlobResults(&found);
    pugi::xml_document doc2;
    const char* compare = "<CompareBlobResults Function=''><LowerThreshold Value='150'/><MinArea Value='12'/>"
                          "<ROI Left='2' Top='1' Right='38' Bottom='27'/></CompareBlobResults>";
    EXPECT_EQ(program->ExecuteStep(stepOf(doc2, compare), S, nullptr, program->dest.out(), false).code, code);
    // If the comparison fails, only the codes are compared and no attributes are read.
    if (code == MV_OK) {
        const pugi::xml_node c = program->results.child("Results").child("CompareBlobResults");
        EXPECT_EQ(demo::parseInteger(c.attribute("Score").value()), score);
        EXPECT_EQ(demo::parseInteger(c.attribute("ResultX").value()), x);
    }
    MV_DeleteBlobResults(&results);
    MV_DeleteBlobParams(&params);

    // The graphics: per blob a blue cross, area and contour; the largest in green.
    ui.drawn.clear();
    program->DrawStepResults(doc.first_child(), r);
    ASSERT_FALSE(ui.drawn.empty());
    EXPECT_EQ(ui.drawn.front(), DrawRequest::of(DrawRequest::ClearHistogram));
    EXPECT_EQ(ui.drawn[1].kind, DrawRequest::Cross);
    EXPECT_EQ(ui.drawn[1].colour, demo::kBlue);
    // The largest blob has a cross, an area and a contour, so at least three requests must be
    // green.
    const auto greens = std::count_if(ui.drawn.begin(), ui.drawn.end(), [](const DrawRequest& d) { return d.colour == demo::kGreen; });
    EXPECT_GT(greens, 2);
    EXPECT_EQ(ui.drawn.back(), DrawRequest::of(DrawRequest::DrawOverlays));
    // No blobs: nothing but the frame of the graphics.
    ASSERT_FALSE(program->blobTool.Use(S, 0, 0, 400, 5));
    ui.drawn.clear();
    program->DrawStepResults(doc.first_child(), r);
    EXPECT_EQ(ui.drawn, (std::vector<DrawRequest>{DrawRequest::of(DrawRequest::ClearHistogram),
                                                  DrawRequest::of(DrawRequest::DrawOverlays)}));
}

TEST_F(ProgramFixture, FindEdgeProfilesTheLongerSide) {
    // A vertical step edge at x = 120 in a wide image.
    mvtest::Image image = mvtest::makeImage(230, 130, 1, [](int x, int, int) { return x < 120 ? 20 : 220; });
    struct Case {
        const char* what;
        const char* roi;
        int32_t width;
        bool vertical;
    };
    // Edges are inclusive: 209 - 10 + 1 = 200 columns against 104 - 5 + 1 = 100 rows, and 169 - 70
    // + 1 = 100 columns against the same 100 rows. The tie must choose the vertical profile.
    const Case cases[] = {
        {"200 x 100: across", "<ROI Left='10' Top='5' Right='209' Bottom='104'/>", 200, false},
        {"100 x 100: along (equal sides)", "<ROI Left='70' Top='5' Right='169' Bottom='104'/>", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        const std::string xml = std::string("<FindEdge Function=''>") + c.roi + "</FindEdge>";
        const size_t registered = mv::registeredImageCount();
        const demo::StepOutcome outcome =
            program->ExecuteStep(stepOf(doc, xml.c_str()), image.get(), nullptr, program->dest.out(), true);
        EXPECT_EQ(MV_ImageWidth(program->dest.get()), c.width);
        EXPECT_EQ(MV_ImageHeight(program->dest.get()), 257);
        // The previous D was replaced, not lost.
        EXPECT_LE(mv::registeredImageCount(), registered + (registered == 0 ? 1 : 0) + 1);
        const pugi::xml_node r = program->results.child("Results").child("FindEdge");
        mvtest::Image profile;
        MV_CreateImage(profile.out(), c.width, 257, 1);
        const int32_t l = c.vertical ? 70 : 10;
        // Builds the expected profile directly. In the vertical case the right edge is 70 + 100 -
        // 1 = 169, as in the ROI.
        ASSERT_EQ(c.vertical ? MV_ProjectV(image.get(), profile.out(), l, 5, l + c.width - 1, 104)
                             : MV_ProjectH(image.get(), profile.out(), 10, 5, 209, 104),
                  MV_OK);
        int32_t position = 0, contrast = 0;
        // The XML gives no parameters for the search, so 10 and 3 must equal the step's defaults.
        const int32_t code = MV_FindEdge(profile.get(), 0, 0, c.width - 1, 10, 3, &position, &contrast);
        EXPECT_EQ(outcome.code, code);
        // The image changes only with x, so the vertical profile need not contain an edge; then
        // only the codes are compared.
        if (code == MV_OK) {
            EXPECT_EQ(demo::parseInteger(r.attribute("Position").value()), position);
            // The absolute position adds the start of the profiled side, Left 10 or Top 5, so
            // position 110 in the wide case means image column 120.
            EXPECT_EQ(demo::parseInteger(r.attribute("AbsolutePosition").value()), (c.vertical ? 5 : 10) + position);
            EXPECT_STREQ(r.attribute("Vertical").value(), c.vertical ? "True" : "False");
        }
    }
}

}  // namespace
