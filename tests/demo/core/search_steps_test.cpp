// search_steps_test.cpp: the object-search rows against the search exports,
// the font command, the search object over angles, and the characters of
// model identifiers.
#include "documents.h"
#include "frame.h"
#include "program_fixture.h"
#include "search_tool.h"
#include "steps.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using demotest::ProgramFixture;
namespace fs = std::filesystem;

// Trains, stores, loads and uses search models through single steps, the LoadFont command and the
// MVSearch object, and compares much of the outcome with direct calls of the MV_OS functions. The
// test picture holds one textured square at a known place, so training has a fixed region and the
// search something to find. A trained model belongs to the program until it is added to the list,
// which then owns it. Several tests compare the number of registered images before and after to
// show that models and working copies release theirs.
const std::string kShare = MORVANE_SHARE_DIR;

// A textured square on grey noise, so that a model of it is found once.
mvtest::Image target(int32_t width, int32_t height, int32_t planes) {
    // The fixed seed gives the same noise on each call, so pictures of the same size made by
    // separate calls are identical.
    mvtest::Image noise = mvtest::randomImage(width, height, planes, 5);
    return mvtest::makeImage(width, height, planes, [&](int x, int y, int p) {
        // Columns 20 to 35 and rows 12 to 27: the training regions in the tests use these numbers
        // as inclusive edges, so change them together.
        const bool inside = x >= 20 && x < 36 && y >= 12 && y < 28;
        if (inside) return ((x - 20) / 4 + (y - 12) / 4) % 2 ? 230 : 20;
        // A pixel holds its planes in groups of 8 bits, so plane p is shifted down by 8 * p.
        const int32_t v = (MV_GetImagePixel(noise.get(), x, y) >> (8 * p)) & 0xFF;
        // Keeps the noise between 100 and 131, weak against the 20 and 230 of the square's 4-pixel
        // checks.
        return 100 + v / 8;
    });
}

bool samePixels(MVImage* a, MVImage* b) {
    const int32_t w = MV_ImageWidth(a), h = MV_ImageHeight(a), planes = MV_ImageDepth(a);
    // A width of zero or less counts as different, so two empty images do not pass as equal.
    if (w <= 0 || w != MV_ImageWidth(b) || h != MV_ImageHeight(b) || planes != MV_ImageDepth(b)) return false;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (MV_GetImagePixel(a, x, y) != MV_GetImagePixel(b, x, y)) return false;
    return true;
}

pugi::xml_node resultOf(demo::Program& program) { return program.results.child("Results").first_child(); }

TEST_F(ProgramFixture, TrainedModelIsFoundWhereTheSearchExportFindsIt) {
    // Taken before the sources are swapped, which leaves the number unchanged: two images go and
    // two come.
    const size_t images = mv::registeredImageCount();
    setSources(target(61, 43, 1), target(61, 43, 1));
    pugi::xml_document doc;
    const demo::StepOutcome trained = program->runSingleStep(
        stepOf(doc, R"(<OSTrainModel Function=""><ROI Left="20" Top="12" Right="35" Bottom="27"/></OSTrainModel>)"));
    ASSERT_EQ(trained.code, MV_OK);
    // D is the model's own image.
    MVImage* modelImage = nullptr;
    // This is the model's own image and not a copy, so the test does not free it; it goes with the
    // model when the list is reset.
    ASSERT_EQ(MV_OSModelGetImage(program->searchModel.get(), &modelImage), MV_OK);
    EXPECT_TRUE(samePixels(program->dest.get(), modelImage));

    pugi::xml_document use;
    const demo::StepOutcome found = program->runSingleStep(stepOf(use, R"(<OSModelUse Function="">
        <MinimumScore Value="60"/><ROI Left="1" Top="2" Right="58" Bottom="40"/></OSModelUse>)"));
    ASSERT_EQ(found.code, MV_OK);
    double x = 0, y = 0, score = 0;
    int32_t count = 0;
    SearchResults* results = nullptr;
    // Repeats the score and region of the XML by hand; a change in one has to be made in the
    // other.
    ASSERT_EQ(MV_OSModelUse(program->source1.get(), program->searchModel.get(), 60, 1, 2, 58, 40, &x, &y, &score,
                            &count, &results),
              MV_OK);
    std::vector<std::pair<std::string, std::string>> expected;
    // The search can report a match through x, y and score alone, with a count of 0 and nothing in
    // the list; that match still makes one Found element.
    if (score > 0 && count == 0) expected.push_back({demo::formatReal(x), demo::formatReal(y)});
    // Results are numbered from 1, and those scoring below 10 are left out of the expected list.
    for (int32_t i = 1; i <= count; ++i) {
        ASSERT_EQ(MV_OSGetResult(results, i, &x, &y, &score), MV_OK);
        if (score >= 10) expected.push_back({demo::formatReal(x), demo::formatReal(y)});
    }
    MV_OSDeleteResults(&results);
    // Without this check two empty lists would compare equal and the test would prove nothing.
    ASSERT_FALSE(expected.empty());
    std::vector<std::pair<std::string, std::string>> written;
    for (pugi::xml_node f : resultOf(*program).children("Found"))
        written.push_back({f.attribute("PointX").value(), f.attribute("PointY").value()});
    // Both sides are text from the same number format, so no tolerance is needed.
    EXPECT_EQ(written, expected);
    // A green cross at the rounded place.
    EXPECT_NE(std::find(ui.drawn.begin(), ui.drawn.end(),
                        demo::DrawRequest::cross(static_cast<int32_t>(demo::roundHalfEven(std::stod(expected[0].first))),
                                                 static_cast<int32_t>(demo::roundHalfEven(std::stod(expected[0].second))),
                                                 demo::kGreen)),
              ui.drawn.end());

    // The list takes the model; the program's variable is then none.
    pugi::xml_document add;
    EXPECT_EQ(program->runSingleStep(stepOf(add, R"(<OSAddModelToList Function=""/>)")).code, MV_OK);
    EXPECT_EQ(program->searchModel.get(), nullptr);
    int32_t listed = 0;
    MV_OSModelListCount(program->modelList.get(), &listed);
    EXPECT_EQ(listed, 1);
    // Without a model the addition fails and the list keeps what it had.
    EXPECT_NE(program->runSingleStep(stepOf(add, R"(<OSAddModelToList Function=""/>)")).code, MV_OK);
    MV_OSModelListCount(program->modelList.get(), &listed);
    EXPECT_EQ(listed, 1);
    // Only the model held an image of its own.
    program->dest.reset();
    program->modelList.reset();
    EXPECT_EQ(mv::registeredImageCount(), images);
}

TEST_F(ProgramFixture, FailedSearchWritesNoNumbersAndFailedTrainingKeepsTheModel) {
    pugi::xml_document doc;
    // No model: the search fails and no Found child is written.
    const demo::StepOutcome none =
        program->runSingleStep(stepOf(doc, R"(<OSModelUse Function=""><MinimumScore Value="50"/></OSModelUse>)"));
    EXPECT_NE(none.code, MV_OK);
    EXPECT_FALSE(resultOf(*program).child("Found"));
    pugi::xml_document list;
    // The program has no model list yet in this test, so the list search has to fail as well.
    EXPECT_NE(program->runSingleStep(stepOf(list, R"(<OSModelListUse Function=""/>)")).code, MV_OK);
    EXPECT_FALSE(resultOf(*program).child("Found"));

    setSources(target(61, 43, 1), target(61, 43, 1));
    pugi::xml_document train;
    ASSERT_EQ(program->runSingleStep(stepOf(train, R"(<OSTrainModel Function="">
        <ROI Left="20" Top="12" Right="35" Bottom="27"/></OSTrainModel>)")).code, MV_OK);
    // Kept to compare addresses: a failed training must leave the very same object in place, not
    // an equal one.
    SearchModel* model = program->searchModel.get();
    // A flat region cannot be trained; the previous model stays.
    setSources(mvtest::makeImage(61, 43, 1, [](int, int, int) { return 90; }), target(61, 43, 1));
    EXPECT_NE(program->runSingleStep(stepOf(train, R"(<OSTrainModel Function="">
        <ROI Left="20" Top="12" Right="35" Bottom="27"/></OSTrainModel>)")).code, MV_OK);
    EXPECT_EQ(program->searchModel.get(), model);
}

TEST_F(ProgramFixture, ModelFilesThroughTheChoosers) {
    setSources(target(61, 43, 1), target(61, 43, 1));
    pugi::xml_document doc;
    ASSERT_EQ(program->runSingleStep(stepOf(doc, R"(<OSTrainModel Function="">
        <ROI Left="20" Top="12" Right="35" Bottom="27"/></OSTrainModel>)")).code, MV_OK);
    const std::string dir = demotest::testOutputDir() + "/models";
    fs::create_directories(dir);
    // The folder outlasts a test run, so files of an earlier run are removed; otherwise the
    // existence checks could pass without a save.
    fs::remove(dir + "/saved.MVMDL");
    fs::remove(dir + "/plain.mvmdl");
    // A capital ending is kept; a name without one gets ".mvmdl".
    ui.files = {dir + "/saved.MVMDL", dir + "/plain"};
    pugi::xml_document save;
    EXPECT_EQ(program->runSingleStep(stepOf(save, R"(<OSSaveModel Function=""/>)")).code, MV_OK);
    EXPECT_EQ(program->runSingleStep(stepOf(save, R"(<OSSaveModel Function=""/>)")).code, MV_OK);
    EXPECT_TRUE(fs::exists(dir + "/saved.MVMDL"));
    EXPECT_TRUE(fs::exists(dir + "/plain.mvmdl"));
    EXPECT_EQ(ui.choosers.back().find("Search Model (*.mvmdl)|*.mvmdl") != std::string::npos, true);

    // Loading replaces the model; a cancelled chooser changes nothing.
    ui.files = {dir + "/plain.mvmdl"};
    pugi::xml_document load;
    EXPECT_EQ(program->runSingleStep(stepOf(load, R"(<OSLoadModel Function=""/>)")).code, MV_OK);
    EXPECT_NE(program->searchModel.get(), nullptr);
    // The baseline for the cancelled load below, which must leave this same object in the program.
    SearchModel* loaded = program->searchModel.get();
    ui.files = {std::nullopt};
    EXPECT_EQ(program->runSingleStep(stepOf(load, R"(<OSLoadModel Function=""/>)")).code, MV_OK);
    EXPECT_EQ(program->searchModel.get(), loaded);

    // The list: added, saved with its ending, cleared, loaded back.
    pugi::xml_document add, saveList, clear, loadList;
    ASSERT_EQ(program->runSingleStep(stepOf(add, R"(<OSAddModelToList Function=""/>)")).code, MV_OK);
    ui.files = {dir + "/list"};
    EXPECT_EQ(program->runSingleStep(stepOf(saveList, R"(<OSSaveModelList Function=""/>)")).code, MV_OK);
    EXPECT_TRUE(fs::exists(dir + "/list.mvml"));
    // The list is emptied before loading, so the single model counted at the end can only come
    // from the file.
    EXPECT_EQ(program->runSingleStep(stepOf(clear, R"(<OSClearModelList Function=""/>)")).code, MV_OK);
    // Clearing leaves no list at all, not a list with zero models.
    EXPECT_EQ(program->modelList.get(), nullptr);
    ui.files = {dir + "/list.mvml"};
    EXPECT_EQ(program->runSingleStep(stepOf(loadList, R"(<OSLoadModelList Function=""/>)")).code, MV_OK);
    int32_t count = 0;
    MV_OSModelListCount(program->modelList.get(), &count);
    EXPECT_EQ(count, 1);
}

TEST(ModelCharacter, RemainderOf256AsUtf8) {
    // The remainder is taken as a value from 0 to 255, also for negative identifiers: 65 + 768 =
    // 833 leaves 65, -191 + 256 = 65 and -1 + 256 = 255. Values above 127 become two UTF-8 bytes,
    // 255 being C3 BF. The control codes 0 and 10 give an empty text, while 32 and 127 are kept.
    const struct {
        int32_t identifier;
        const char* text;
    } cases[] = {{65, "A"}, {65 + 256 * 3, "A"}, {-191, "A"}, {-1, "\xC3\xBF"}, {233, "\xC3\xA9"},
                 {10, ""},  {0, ""},           {32, " "},   {127, "\x7F"},    {INT32_MIN, ""}};
    for (const auto& c : cases) EXPECT_EQ(demo::modelCharacter(c.identifier), c.text) << c.identifier;
}

// Model identifiers of a list, in its order.
std::vector<int32_t> identifiers(ModelList* list) {
    // Starts at 0, so the result is empty when the call writes no count.
    int32_t count = 0;
    MV_OSModelListCount(list, &count);
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= count; ++i) {
        SearchModel* model = nullptr;
        MV_OSModelListModel(list, i, &model);
        // The model still belongs to the list and is not released here.
        ids.push_back(MV_OSModelGetIdentifier(model));
    }
    return ids;
}

TEST_F(ProgramFixture, LoadFontTrainsEveryBitmapByItsFirstCharacter) {
    if (!fs::exists(kShare + "/Fonts/A.bmp")) GTEST_SKIP() << "font not rendered";
    const size_t images = mv::registeredImageCount();
    const std::string dir = demotest::testOutputDir() + "/font";
    // A bitmap left from an earlier run would add a model and upset the exact list expected below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(kShare + "/Fonts/A.bmp", dir + "/A.bmp");
    // The small letter in the name makes this identifier 98 and not 66, and the capital ending
    // checks that endings match in either case.
    fs::copy_file(kShare + "/Fonts/B.bmp", dir + "/b.BMP");
    fs::copy_file(kShare + "/Fonts/C.bmp", dir + "/\xC3\xA9.bmp");  // first character U+00E9
    std::ofstream(dir + "/notes.txt") << "not a picture";
    std::ofstream(dir + "/Z.bmp") << "not a bitmap";  // fails and adds nothing
    ui.files = {dir};
    program->RunCommand("LoadFont");
    // The third name begins with the bytes C3 A9. It must give 233, the decoded character, and not
    // 195, its first byte. Z.bmp would have given 90, so its absence shows that the failed picture
    // was skipped.
    EXPECT_EQ(identifiers(program->modelList.get()), (std::vector<int32_t>{65, 98, 233}));
    EXPECT_EQ(ui.choosers.back(), "folder " + program->paths.data + "/Fonts");
    // A cancelled chooser keeps the list.
    ui.files = {std::nullopt};
    program->RunCommand("LoadFont");
    EXPECT_EQ(identifiers(program->modelList.get()).size(), 3u);
    // The loaded pictures are gone; the models' own images go with the list.
    program->modelList.reset();
    EXPECT_EQ(mv::registeredImageCount(), images);
}

TEST_F(ProgramFixture, EveryFontImageTrainsAndTheTextLineReadsBack) {
    if (!fs::exists(kShare + "/Fonts/A.bmp")) GTEST_SKIP() << "font not rendered";
    EXPECT_EQ(program->loadFont(kShare + "/Fonts"), MV_OK);
    std::vector<int32_t> expected;
    // Digits come before capitals, the order of their codes, and the comparison allows no other
    // bitmap in the folder.
    for (char ch = '0'; ch <= '9'; ++ch) expected.push_back(ch);
    for (char ch = 'A'; ch <= 'Z'; ++ch) expected.push_back(ch);
    EXPECT_EQ(identifiers(program->modelList.get()), expected);

    // Replaces Source1, which the search step below reads; the font has to be loaded first so that
    // there is a list to search with.
    ASSERT_EQ(program->loadSource(1, kShare + "/TextLine.bmp"), MV_OK);
    pugi::xml_document doc;
    ASSERT_EQ(program->runSingleStep(stepOf(doc, R"(<OSModelListUse Function=""/>)")).code, MV_OK);
    std::string text;
    for (pugi::xml_node f : resultOf(*program).children("Found")) text += f.attribute("Character").value();
    EXPECT_FALSE(text.empty());
    // Checks only that the characters read are letters or digits, not which text they form. The
    // cast matters because isalnum is undefined for negative char values.
    for (char ch : text) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << text;
}

TEST(SearchTool, TrainsOneModelPerAngleAndFindsTheObject) {
    mvtest::Image image = target(61, 43, 1);
    const size_t images = mv::registeredImageCount();
    demo::MVSearch tool;
    // From -10 to 10 in steps of 5, both ends included, makes five models, and each carries its
    // angle as identifier.
    tool.StartAngle = -10, tool.EndAngle = 10, tool.AngleAccuracy = 5;
    EXPECT_EQ(tool.Train(image.get(), 20, 12, 35, 27), MV_OK);
    // Failures during training are kept apart from the code that Train returns, so both are
    // checked.
    EXPECT_EQ(tool.trainingFailure(), MV_OK);
    EXPECT_EQ(identifiers(tool.Models()), (std::vector<int32_t>{-10, -5, 0, 5, 10}));
    EXPECT_EQ(tool.Use(image.get(), 0, 0, 60, 42), MV_OK);
    ASSERT_GE(tool.NumberOfResults(), 1);
    // Chooses the result that ResultX, ResultY and Score read; counting starts at 1.
    tool.SelectedResult = 1;
    double x = 0, y = 0, score = 0;
    int32_t count = 0, id = 0;
    SearchResults* results = nullptr;
    // Searches again with the tool's own models, score and region, so the same first result is
    // expected. The tool reports whole numbers, hence the rounding of the direct values below.
    ASSERT_EQ(MV_OSModelListUse(image.get(), -1, tool.Models(), tool.MinimumScore, 0, 0, 60, 42, &count, &results),
              MV_OK);
    ASSERT_EQ(MV_OSModelListResult(results, 1, &x, &y, &score, &id), MV_OK);
    MV_OSDeleteResults(&results);
    EXPECT_EQ(tool.ResultX(), demo::roundHalfEven(x));
    EXPECT_EQ(tool.ResultY(), demo::roundHalfEven(y));
    EXPECT_EQ(tool.Score(), demo::roundHalfEven(score));
    // Past the list: zeros, nothing read.
    tool.SelectedResult = tool.NumberOfResults() + 1;
    EXPECT_EQ(tool.ResultX(), 0);
    EXPECT_EQ(tool.Score(), 0);

    // A negative step counts down; no accuracy trains one unturned model.
    tool.StartAngle = 4, tool.EndAngle = -4, tool.AngleAccuracy = -4;
    tool.Train(image.get(), 20, 12, 35, 27);
    EXPECT_EQ(identifiers(tool.Models()), (std::vector<int32_t>{4, 0, -4}));
    // With an accuracy of 0 the angles are not used: StartAngle is still 4, yet the one model is
    // numbered 0.
    tool.AngleAccuracy = 0;
    tool.Train(image.get(), 20, 12, 35, 27);
    EXPECT_EQ(identifiers(tool.Models()), (std::vector<int32_t>{0}));
    // An end near the 32-bit limit ends at once with code 2 and no models.
    tool.StartAngle = 0, tool.EndAngle = INT32_MAX, tool.AngleAccuracy = 1;
    EXPECT_EQ(tool.Train(image.get(), 20, 12, 35, 27), MV_ERR_PARAMETERS);
    EXPECT_EQ(tool.Models(), nullptr);
    EXPECT_NE(tool.Use(image.get(), 0, 0, 60, 42), MV_OK);
    EXPECT_EQ(tool.NumberOfResults(), 0);
    EXPECT_EQ(mv::registeredImageCount(), images);  // no working copy left
}

TEST(SearchTool, SdkImageVariantsMatchTheLibraryImage) {
    mvtest::Image image = target(61, 43, 1);
    VSImage* wrapped = nullptr;
    // VS_CreateImage reports success as 1, unlike the MV_ functions, whose MV_OK is 0.
    ASSERT_EQ(VS_CreateImage(1, 61, 43, 0, &wrapped), 1);
    ASSERT_EQ(MVToCVImage(image.get(), &wrapped, 0, 0, 0), MV_OK);
    // Only the two end angles are set; the accuracy and the other settings stay at the same
    // initial values in both objects.
    demo::MVSearch direct, viaSdk;
    direct.StartAngle = viaSdk.StartAngle = -5;
    direct.EndAngle = viaSdk.EndAngle = 5;
    EXPECT_EQ(direct.Train(image.get(), 20, 12, 35, 27), MV_OK);
    EXPECT_EQ(viaSdk.TrainCV(wrapped, 20, 12, 35, 27), MV_OK);
    EXPECT_EQ(identifiers(viaSdk.Models()), identifiers(direct.Models()));
    direct.Use(image.get(), 0, 0, 60, 42);
    EXPECT_EQ(viaSdk.UseCV(wrapped, 0, 0, 60, 42), MV_OK);
    EXPECT_EQ(viaSdk.NumberOfResults(), direct.NumberOfResults());
    // A failed conversion runs nothing and still returns 0.
    EXPECT_EQ(viaSdk.UseCV(nullptr, 0, 0, 60, 42), MV_OK);
    // The return value does not show the failed conversion, so a caller has to look at lastCode.
    EXPECT_NE(viaSdk.lastCode(), MV_OK);
    VS_ReleaseImage(&wrapped);
}

TEST_F(ProgramFixture, SearchObjectRowsOverAFullTurn) {
    setSources(target(61, 43, 1), target(61, 43, 1));
    pugi::xml_document doc;
    const demo::StepOutcome trained = program->runSingleStep(stepOf(doc, R"(<OSTrainModelOCX Function="">
        <ROI Left="20" Top="12" Right="35" Bottom="27"/></OSTrainModelOCX>)"));
    // Compared with the tool's own record instead of MV_OK, so the test also holds if some angle
    // cannot be trained.
    EXPECT_EQ(trained.code, program->searchTool.trainingFailure());
    // Both ends count: 360 / 2 = 180 steps make 181 models.
    EXPECT_EQ(identifiers(program->searchTool.Models()).size(), 181u);  // -180 ... 180 in steps of 2
    pugi::xml_document use;
    ASSERT_EQ(program->runSingleStep(stepOf(use, R"(<OSModelUseOCX Function="">
        <MaximumNumberOfResults Value="3"/><MinimumScore Value="70"/></OSModelUseOCX>)")).code, MV_OK);
    demo::MVSearch& tool = program->searchTool;
    EXPECT_EQ(tool.MaximumNumberOfResults, 3);
    EXPECT_EQ(tool.MinimumScore, 70);
    EXPECT_EQ(tool.EndAngle, 355);
    std::vector<std::string> expected, written;
    for (int32_t i = 1; i <= tool.NumberOfResults(); ++i) {
        tool.SelectedResult = i;
        // A result scoring 9 or less still has its Found element, but without coordinates, so it
        // appears as a lone comma. This differs from OSModelUse, where weak results are left out.
        expected.push_back(tool.Score() > 9 ? std::to_string(tool.ResultX()) + "," + std::to_string(tool.ResultY()) : ",");
    }
    for (pugi::xml_node f : resultOf(*program).children("Found"))
        written.push_back(std::string(f.attribute("PointX").value()) + "," + f.attribute("PointY").value());
    EXPECT_FALSE(written.empty());
    // Equal lists also mean that the elements stand in the order of the tool's result numbers.
    EXPECT_EQ(written, expected);
}

}  // namespace
