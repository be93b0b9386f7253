// executor_test.cpp: each step row against its exports called directly, on
// mono, colour and sub-images with asymmetric regions and parameters; the
// region and parameter rules, conversion failures and the message tables.
#include "documents.h"
#include "program_fixture.h"

#include <functional>

namespace {

using demotest::ProgramFixture;
using Direct = std::function<int32_t(MVImage* S, MVImage* S2, MVImage** D)>;

// The region every case uses: L != T and R - L != B - T.
constexpr int32_t L = 3, T = 2, R = 20, B = 15;
// A macro, because only string literals can be joined to the XML pieces around them. Its numbers
// repeat L, T, R and B and must change with them. So must the figures that the direct calls write
// out: the centre is (3 + 20) / 2 = 11.5, rounded to 12, and (2 + 15) / 2 = 8.5, rounded to 8,
// since ties go to the even number; the circle's radius is (20 - 3) / 2 = 8.5, again 8.
#define ROI "<ROI Left=\"3\" Top=\"2\" Right=\"20\" Bottom=\"15\"/>"

// Pairs a step's XML with the export call it must equal. The function has to return the code the
// step should report and leave in D what the step should leave there, starting from the same kind
// of destination.
struct Case {
    const char* what;
    const char* xml;
    bool copyFirst;  // D starts as a copy of S (else none)
    Direct direct;
};

const Case kCases[] = {
    {"AddValue", "<AddValue Function=''><ValueToAdd Value='7'/></AddValue>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_AddValue(S, D, 7); }},
    {"AddValue default", "<AddValue Function=''/>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_AddValue(S, D, 1); }},
    {"Binarise", "<Binarise Function=''><LowerThreshold Value='100'/><UpperThreshold Value='200.4'/></Binarise>",
     true, [](MVImage* S, MVImage*, MVImage** D) { return MV_Binarise(S, D, 100, 200); }},
    {"CopyArea lands at the same place", "<CopyArea Function=''>" ROI "</CopyArea>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_CopyArea(S, D, L, T, R, B, L, T); }},
    {"CopyImage reflected from a copy",
     "<CopyImage Function=''><Reflect Value='True'/><Invert Value='False'/></CopyImage>", false,
     [](MVImage* S, MVImage*, MVImage** D) {
         // The step begins with no destination, yet the reflected result must equal one drawn over
         // a full copy of S, so the copy is made first. The rotated row below does without it.
         // Together the two rows fix the order of the last three arguments: reflect, rotate,
         // invert.
         MV_CreateCopyImage(S, D);
         return MV_CopyColourImage(S, D, 1, 0, 0);
     }},
    {"CopyImage rotated into none", "<CopyImage Function=''><Rotate Value='true'/><Invert Value='1'/></CopyImage>",
     false, [](MVImage* S, MVImage*, MVImage** D) { return MV_CopyColourImage(S, D, 0, 1, 1); }},
    {"MultiplyValue", "<MultiplyValue Function=''><ValueToMultiply Value='1.5'/></MultiplyValue>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_MultiplyValue(S, D, 1.5); }},
    {"PixelMap inverts", "<PixelMap Function=''/>", true,
     [](MVImage* S, MVImage*, MVImage** D) {
         // Without parameters the step must apply the inverting table, which sends 0 to 255 and
         // 255 to 0.
         uint8_t table[256];
         for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
         return MV_PixelMap(S, D, table);
     }},
    {"RescaleImage", "<RescaleImage Function=''><ValueToAdd Value='-3'/><ValueToMultiply Value='0.5'/></RescaleImage>",
     true, [](MVImage* S, MVImage*, MVImage** D) { return MV_RescaleImage(S, D, -3, 0.5); }},
    {"SelectColour", "<SelectColour Function=''><Red Value='200'/><Green Value='10'/><ColourTolerance Value='10.5'/></SelectColour>",
     false, [](MVImage* S, MVImage*, MVImage** D) { return MV_SelectColour(S, D, 200, 10, 30, 10.5, 100); }},
    {"SetImageArea packs red high", "<SetImageArea Function=''><Red Value='1'/><Green Value='2'/><Blue Value='3'/>" ROI "</SetImageArea>",
     true, [](MVImage*, MVImage*, MVImage** D) { return MV_SetImageArea(*D, L, T, R, B, 65536 + 512 + 3); }},
    {"SubImage", "<SubImage Function=''>" ROI "</SubImage>", false,
     [](MVImage* S, MVImage*, MVImage** D) {
         // The result is a copy of the mapped region, not the map itself, so the temporary map can
         // go as soon as the copy exists. The copy is tried only after a successful map, which
         // lets rc keep the first failure.
         MVImage* m = nullptr;
         int32_t rc = MV_CreateMapImage(S, &m, L, T, R, B);
         if (rc == MV_OK) rc = MV_CreateCopyImage(m, D);
         MV_DeleteImage(&m);
         return rc;
     }},
    {"SelectPlane", "<SelectPlane Function=''><Index Value='1'/></SelectPlane>", false,
     [](MVImage* S, MVImage*, MVImage** D) {
         // Only the colour source has a second plane. For the mono ones the step must report
         // whatever code the export gives.
         MVImage* m = nullptr;
         int32_t rc = MV_GetPlaneImage(S, &m, 1);
         if (rc == MV_OK) rc = MV_CreateCopyImage(m, D);
         MV_DeleteImage(&m);
         return rc;
     }},
    {"SelectPlane beyond the planes", "<SelectPlane Function=''/>", false,
     [](MVImage* S, MVImage*, MVImage** D) {
         MVImage* m = nullptr;
         // The step names no Index, so this pins the default of 3. No source has that many planes
         // beyond its first, and rc stays the code of the plane request even if a copy follows.
         const int32_t rc = MV_GetPlaneImage(S, &m, 3);
         if (rc == MV_OK) MV_CreateCopyImage(m, D);
         MV_DeleteImage(&m);
         return rc;
     }},
    {"ShrinkImageSmoothed", "<ShrinkImageSmoothed Function=''><Factor Value='3'/>" ROI "</ShrinkImageSmoothed>", false,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_ShrinkImageSmoothed(S, D, L, T, R, B, 3); }},
    {"ExpandImage", "<ExpandImage Function=''>" ROI "</ExpandImage>", false,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_ExpandImage(S, D, L, T, R, B, 2); }},
    {"Rotate about the region's centre (11.5 -> 12, 8.5 -> 8)", "<Rotate Function=''><Angle Value='17'/>" ROI "</Rotate>",
     false, [](MVImage* S, MVImage*, MVImage** D) { return MV_RotateImage(S, D, 12, 8, 17.0); }},
    {"RotateSmoothed, zero region about the image's centre",
     "<RotateSmoothed Function=''><ROI Left='0' Top='0' Right='0' Bottom='0'/></RotateSmoothed>", false,
     [](MVImage* S, MVImage*, MVImage** D) {
         // A region of all zeros stands for the whole image here. Dividing by 2.0 keeps the half
         // for the rounding: the mono source, 37 by 23, gives 18.5 and 11.5, hence 18 and 12.
         // Integer division would give 11 for the second.
         return MV_RotateImageSmoothed(S, D, static_cast<int32_t>(demo::roundHalfEven(MV_ImageWidth(S) / 2.0)),
                                       static_cast<int32_t>(demo::roundHalfEven(MV_ImageHeight(S) / 2.0)), 30.0);
     }},
    {"RotateCircleSmoothed radius half of R - L (8.5 -> 8)", "<RotateCircleSmoothed Function=''>" ROI "</RotateCircleSmoothed>",
     false, [](MVImage* S, MVImage*, MVImage** D) { return MV_RotateCircleSmoothed(S, D, 12, 8, 8, 30.0); }},
    {"PolarUnwrap 200 lines high: radii 60 and 100",
     "<PolarUnwrap Function=''><ROI Left='3' Top='5' Right='30' Bottom='204'/></PolarUnwrap>", false,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_PolarUnwrap(S, D, 16, 104, 60, 100, 45, 540); }},
    {"PolarUnwrap inner radius at least 1", "<PolarUnwrap Function=''><MinRadius Value='7'/>" ROI "</PolarUnwrap>", false,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_PolarUnwrap(S, D, 12, 8, 1, 6, 45, 540); }},
    {"CylinderUnwrapV into none", "<CylinderUnwrapV Function=''>" ROI "</CylinderUnwrapV>", true,
     [](MVImage* S, MVImage*, MVImage** D) {
         // The case starts with a copy in D, but the outcome must be that of an unwrap into no
         // image, so the copy is dropped before the call.
         MV_DeleteImage(D);
         return MV_CylinderUnwrapV(S, D, L, T, R, B);
     }},
    {"DrawStretchedCircle adds", "<DrawStretchedCircle Function=''><AddValue Value='True'/>" ROI "</DrawStretchedCircle>",
     true, [](MVImage*, MVImage*, MVImage** D) { return MV_DrawStretchedCircle(*D, L, T, R, B, 30, 1); }},
    {"AffineShear", "<AffineShear Function=''><HAngle Value='12.5'/><VAngle Value='-3'/>" ROI "</AffineShear>", true,
     [](MVImage* S, MVImage*, MVImage** D) {
         // The record is needed only for this one warp, about the region's rounded centre, and is
         // deleted once the code is held in rc.
         TransformData* t = nullptr;
         MV_CreateShearTransform(&t, 12.5, -3);
         const int32_t rc = MV_AffineTransform(S, D, t, 12, 8);
         MV_DeleteTransformData(&t);
         return rc;
     }},
    {"AffineScale by zero warps with the refused record", "<AffineScale Function=''><HScale Value='0'/>" ROI "</AffineScale>",
     true, [](MVImage* S, MVImage*, MVImage** D) {
         // The code of the creation is ignored on purpose. The step must go on to warp with
         // whatever record a horizontal scale of 0 leaves, and report the code of the warp. The
         // vertical scale is absent from the XML and defaults to 1.
         TransformData* t = nullptr;
         MV_CreateRescaleTransform(&t, 0, 1);
         const int32_t rc = MV_AffineTransform(S, D, t, 12, 8);
         MV_DeleteTransformData(&t);
         return rc;
     }},
    {"SobelAngle", "<SobelAngle Function=''><Threshold Value='3'/>" ROI "</SobelAngle>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_SobelAngle(S, D, L, T, R, B, 3); }},
    {"SobelMono into none, whole image", "<SobelMono Function=''/>", false,
     [](MVImage* S, MVImage*, MVImage** D) {
         // Right and bottom are inclusive, so the last column and row are the size less one.
         return MV_SobelToMono(S, D, 0, 0, MV_ImageWidth(S) - 1, MV_ImageHeight(S) - 1);
     }},
    {"AutoBinarise", "<AutoBinarise Function=''><FilterSizeX Value='6'/><FilterSizeY Value='4'/><MinContrast Value='10'/>" ROI "</AutoBinarise>",
     true, [](MVImage* S, MVImage*, MVImage** D) { return MV_SmartBinarise(S, D, L, T, R, B, 6, 4, 10, 32, 128); }},
    {"Corner", "<Corner Function=''><FilterSizeX Value='5'/><FilterSizeY Value='3'/></Corner>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_Corner(S, D, 5, 3); }},
    {"TopHat", "<TopHat Function=''><SourceRadius Value='2'/>" ROI "</TopHat>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_TopHatFilter(S, D, L, T, R, B, 2, 1); }},
    {"AutoThreshold binarises at the found level", "<AutoThreshold Function=''>" ROI "</AutoThreshold>", true,
     [](MVImage* S, MVImage*, MVImage** D) {
         // The step carries a region, yet the level is sought with zeros for all four edges. If
         // the search fails, t is set to 128 again, in case the call changed it, and the image is
         // still binarised, from 128 to 255.
         int32_t t = 128;
         if (MV_FindThreshold(S, 0, 0, 0, 0, &t) != MV_OK) t = 128;
         return MV_Binarise(S, D, t, 255);
     }},
    {"AnnularContrast", "<AnnularContrast Function=''>" ROI "</AnnularContrast>", true,
     [](MVImage* S, MVImage*, MVImage**) {
         // Only a number is measured, so D is left out of the call. The later pixel comparison
         // then proves that the step left its copy of S untouched.
         int32_t v = 0;
         return MV_AnnularContrast(S, L, T, R, B, 100, &v);
     }},
    {"Gaussian", "<Gaussian Function=''/>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_GaussianFilter(S, D); }},
    {"LocalContrast", "<LocalContrast Function=''><XSize Value='5'/><YSize Value='3'/><XStep Value='4'/><YStep Value='2'/>" ROI "</LocalContrast>",
     true, [](MVImage* S, MVImage*, MVImage** D) { return MV_LocalContrast(S, D, L, T, R, B, 5, 3, 4, 2); }},
    {"ProjectV into none", "<ProjectV Function=''>" ROI "</ProjectV>", false,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_ProjectV(S, D, L, T, R, B); }},
    {"HoughTransform of the shrunk gradient", "<HoughTransform Function=''><SobelThreshold Value='5'/>" ROI "</HoughTransform>",
     false, [](MVImage* S, MVImage*, MVImage** D) {
         // Three stages: shrink the region by 2, take the gradient of the whole shrunk image, then
         // transform that with a border left out. SobelThreshold goes to the last stage, not to
         // the gradient call. Each stage runs only if the one before succeeded, so b is not
         // measured unless it was made, and both temporaries are deleted on every path.
         MVImage *a = nullptr, *b = nullptr;
         int32_t rc = MV_ShrinkImage(S, &a, L, T, R, B, 2);
         if (rc == MV_OK) rc = MV_SobelFilter(a, &b, 0, 0, MV_ImageWidth(a) - 1, MV_ImageHeight(a) - 1);
         if (rc == MV_OK) rc = MV_HoughTransform(b, D, 1, 1, MV_ImageWidth(b) - 3, MV_ImageHeight(b) - 3, 5, -90, 90);
         MV_DeleteImage(&a);
         MV_DeleteImage(&b);
         return rc;
     }},
    {"HoughTransformEnhanced on S", "<HoughTransformEnhanced Function=''>" ROI "</HoughTransformEnhanced>", false,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_HoughEnhancedTransform(S, D, L, T, R, B, 20, -90, 90); }},
    {"Laplacian", "<Laplacian Function=''/>", true,
     [](MVImage* S, MVImage*, MVImage** D) { return MV_LaplacianFilter(S, D, 0); }},
    {"SubtractImage of two images", "<SubtractImage Function=''/>", true,
     [](MVImage* S, MVImage* S2, MVImage** D) { return MV_SubtractImage(S, S2, D); }},
    {"a name no row knows runs nothing", "<NoSuchStep Function=''><X Value='abc'/></NoSuchStep>", true,
     [](MVImage*, MVImage*, MVImage**) { return int32_t{MV_OK}; }},
};

// Mono, colour and a sub-image at an odd offset, each with a second image
// of its shape.
struct Source {
    // For the sub-image, parent holds the larger image that image was mapped from, so that it
    // stays allocated while the cases run. It is empty for the other two.
    const char* what;
    mvtest::Image image, second, parent;
};
// No source is square, so an exchange of width and height would show.
std::vector<Source> sources() {
    std::vector<Source> s;
    s.push_back({"mono", mvtest::randomImage(37, 23, 1, 1), mvtest::randomImage(37, 23, 1, 2), {}});
    s.push_back({"colour", mvtest::randomImage(29, 19, 3, 3), mvtest::randomImage(29, 19, 3, 4), {}});
    Source sub{"sub-image", {}, mvtest::randomImage(31, 22, 1, 5), mvtest::randomImage(45, 33, 1, 6)};
    // The edges are inclusive: 35 - 5 + 1 = 31 wide and 28 - 7 + 1 = 22 high. That must match the
    // size of second above, which the two-image step needs.
    MV_CreateMapImage(sub.parent.get(), sub.image.out(), 5, 7, 35, 28);
    s.push_back(std::move(sub));
    return s;
}

// A destination that was never made yields no bytes, so two missing images compare as equal
// instead of being read.
std::vector<uint8_t> bytesOf(MVImage* image) {
    if (MV_IsAllocated(image) == 0) return {};
    return mvtest::allPlanes(image);
}

// Runs each case on each source twice, once by the direct call and once by ExecuteStep, and
// compares codes, sizes, pixels and the results document. The unknown step passes only if its
// unreadable X value is never converted, since a conversion failure would change the code.
TEST_F(ProgramFixture, EveryRowMatchesItsExports) {
    for (Source& source : sources()) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(source.what) + ": " + c.what);
            pugi::xml_document doc;
            const pugi::xml_node step = stepOf(doc, c.xml);
            mvtest::Image expected, actual;
            if (c.copyFirst) {
                // Each run gets a copy of its own, because both write to their destination.
                MV_CreateCopyImage(source.image.get(), expected.out());
                MV_CreateCopyImage(source.image.get(), actual.out());
            }
            // Both runs read the same S and S2, so the comparison relies on neither call changing
            // its sources.
            const int32_t code = c.direct(source.image.get(), source.second.get(), expected.out());
            const demo::StepOutcome outcome =
                program->ExecuteStep(step, source.image.get(), source.second.get(), actual.out(), false);
            EXPECT_EQ(outcome.code, code);
            EXPECT_EQ(outcome.resultCode, code);
            // The failure text is for values that could not be converted. A code returned by an
            // export leaves it empty, even when it is an error.
            EXPECT_TRUE(outcome.failure.empty()) << outcome.failure;
            // Sizes must agree even after a refused call; pixels are compared only after success.
            EXPECT_EQ(MV_ImageWidth(actual.get()), MV_ImageWidth(expected.get()));
            EXPECT_EQ(MV_ImageHeight(actual.get()), MV_ImageHeight(expected.get()));
            // A refused call may leave a destination it made unwritten.
            if (code == MV_OK) {
                EXPECT_EQ(bytesOf(actual.get()), bytesOf(expected.get()));
            }
            // The results document: Results > step name with ResultCode, Time.
            const pugi::xml_node result = program->results.child("Results").first_child();
            // The first child has to be the step just run, so every run must start its results
            // afresh: a row added after older ones would fail here. A step without a row gets its
            // element too.
            EXPECT_STREQ(result.name(), step.name());
            EXPECT_STREQ(result.first_attribute().name(), "ResultCode");
            EXPECT_EQ(demo::parseInteger(result.attribute("ResultCode").value()), code);
            EXPECT_STREQ(result.first_attribute().next_attribute().name(), "Time");
            // A time that does not parse becomes -1 and so fails the check.
            EXPECT_GE(demo::parseReal(result.attribute("Time").value()).value_or(-1), 0.0);
        }
    }
}

// A value that cannot be converted stops the step before any export runs: the code is
// MV_ERR_PARAMETERS, the failure text names the culprit, and the destination keeps its pixels.
// Empty text is refused as well; it does not fall back to the default as a missing parameter does.
TEST_F(ProgramFixture, ConversionFailuresRunNothing) {
    struct Failure {
        const char* what;
        const char* xml;
        const char* named;
    };
    const Failure cases[] = {
        {"a word", "<AddValue Function=''><ValueToAdd Value='abc'/></AddValue>", "ValueToAdd = \"abc\""},
        {"an empty value", "<MultiplyValue Function=''><ValueToMultiply Value=''/></MultiplyValue>", "ValueToMultiply"},
        {"beyond 32 bits", "<AddValue Function=''><ValueToAdd Value='3000000000'/></AddValue>", "3000000000"},
        {"a comma decimal", "<MultiplyValue Function=''><ValueToMultiply Value='3,2'/></MultiplyValue>", "3,2"},
        {"a truth that is no word", "<CopyImage Function=''><Rotate Value='yes'/></CopyImage>", "Rotate"},
        {"a left edge that is a word", "<CopyArea Function=''><ROI Left='x' Top='1' Right='5' Bottom='5'/></CopyArea>",
         "ROI Left"},
        {"a top edge beyond 32 bits", "<CopyArea Function=''><ROI Left='1' Top='1e12' Right='5' Bottom='5'/></CopyArea>",
         "ROI Top"},
    };
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.what);
        pugi::xml_document doc;
        mvtest::Image d;
        MV_CreateCopyImage(program->source1.get(), d.out());
        // Taken before the run, so that even a partial write by the step would show.
        const std::vector<uint8_t> before = mvtest::allPlanes(d.get());
        const demo::StepOutcome outcome =
            program->ExecuteStep(stepOf(doc, f.xml), program->source1.get(), nullptr, d.out(), false);
        EXPECT_EQ(outcome.code, MV_ERR_PARAMETERS);
        EXPECT_NE(outcome.failure.find(f.named), std::string::npos) << outcome.failure;
        EXPECT_EQ(mvtest::allPlanes(d.get()), before);
        const pugi::xml_node result = program->results.child("Results").first_child();
        // A refused step is still recorded, with a time of exactly 0 as nothing was run.
        EXPECT_STREQ(result.attribute("ResultCode").value(), "2");
        EXPECT_STREQ(result.attribute("Time").value(), "0");
    }
}

// GetStepROI gets the image's bounds, 0, 0, 36 and 22, and fits the element's edges to them. A
// negative right or a bottom that is a word becomes the far edge, and a negative left becomes 0. A
// top of 9 past a bottom of 3 is lowered to 3. Four zeros are kept as they are, so a step that
// reads them as the whole image has to do so itself.
TEST_F(ProgramFixture, RegionRules) {
    struct RegionCase {
        const char* what;
        const char* xml;
        std::array<int32_t, 4> region;
        // The corrected edges are written back into the step's XML. An element missing an edge is
        // not touched: its Right stays -5 though the whole image is used.
        const char* right;  // Right in the element afterwards
    };
    const RegionCase cases[] = {
        {"no ROI: the whole image", "<S><A/></S>", {0, 0, 36, 22}, ""},
        {"negative right and word bottom rewritten", "<S><ROI Left='2' Top='4' Right='-1' Bottom='x'/></S>",
         {2, 4, 36, 22}, "36"},
        {"negative left raised, left past right lowered", "<S><ROI Left='-4' Top='9' Right='6' Bottom='3'/></S>",
         {0, 3, 6, 3}, "6"},
        {"an ROI missing an edge counts as none", "<S><ROI Left='2' Top='4' Right='-5'/></S>", {0, 0, 36, 22}, "-5"},
        {"all zeros stay", "<S><ROI Left='0' Top='0' Right='0' Bottom='0'/></S>", {0, 0, 0, 0}, "0"},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        const pugi::xml_node step = stepOf(doc, c.xml);
        demo::clsROI roi;
        ASSERT_TRUE(demo::GetStepROI(step, 0, 0, 36, 22, roi));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        EXPECT_EQ((std::array<int32_t, 4>{roi.Left(), roi.Top(), roi.Right(), roi.Bottom()}), c.region);
        // Where there is no ROI, pugixml hands out a null node and attribute that read as empty
        // text, so no separate branch is needed.
        EXPECT_STREQ(step.child("ROI").attribute("Right").value(), c.right);
    }
    pugi::xml_document doc;
    // The first V has no Value and is passed over; the next one supplies 7, and the third is not
    // reached. A name that is absent gives the default passed in.
    const pugi::xml_node step = stepOf(doc, "<S><V/><V Value='7'/><V Value='8'/></S>");
    EXPECT_EQ(demo::GetParameter(step, "V", "1"), "7");
    EXPECT_EQ(demo::GetParameter(step, "W", "1"), "1");
}

TEST(Executor, MessageTablesAndTime) {
    // Each code is followed by the single-step message, then the sequence message. The tables
    // disagree on three codes: 3 and 4 are known only to the first, 98 only to the second. Codes
    // outside a table get the unknown text instead of failing.
    const std::pair<int32_t, std::pair<const char*, const char*>> cases[] = {
        {0, {"OK", "OK"}},
        {1, {"Image dimensions wrong", "Image dimensions wrong"}},
        {2, {"Invalid parameters", "Invalid parameters"}},
        {3, {"Other error", "Unknown return code"}},
        {4, {"Too many results", "Unknown return code"}},
        {98, {"Unknown return code", "Other error"}},
        {99, {"Try catch fail", "Try catch fail"}},
        {-2, {"Unknown return code", "Unknown return code"}},
    };
    for (const auto& [code, messages] : cases) {
        EXPECT_EQ(demo::singleStepMessage(code), messages.first) << code;
        EXPECT_EQ(demo::sequenceMessage(code), messages.second) << code;
    }
    EXPECT_EQ(demo::formatTime(1.23456), "1.2346 msecs");
    EXPECT_EQ(demo::formatTime(0), "0.0000 msecs");
}

TEST(Executor, DestinationRulesOfTheTwoCallers) {
    struct Rules {
        const char* step;
        // How the destination is prepared when a step is run alone and when it runs within a
        // sequence. DisplayOnly is the row here where they differ: alone it starts empty, in a
        // sequence it keeps what is there.
        demo::DestRule single, sequence;
    };
    using demo::DestRule;
    const Rules cases[] = {
        {"AddValue", DestRule::Copy, DestRule::Copy},
        {"CopyImage", DestRule::Empty, DestRule::Empty},
        {"SubImage", DestRule::Empty, DestRule::Empty},
        {"DisplayOnly", DestRule::Empty, DestRule::Keep},
        {"CylinderUnwrapV", DestRule::Copy, DestRule::Copy},
    };
    for (const Rules& r : cases) {
        const demo::StepRow* row = demo::findRow(r.step);
        // Must stop the test, since the row is dereferenced next.
        ASSERT_NE(row, nullptr) << r.step;
        EXPECT_EQ(row->single, r.single) << r.step;
        EXPECT_EQ(row->sequence, r.sequence) << r.step;
    }
}

}  // namespace
