// steps_pixel.cpp: the step rows of the pixel operations: point maps, colour
// and copy conversions, Bayer demosaicing, two-image arithmetic, drawing into
// D and the sub-image steps.
#include "steps.h"

namespace demo {
namespace {

// Appends the rows for steps that work on pixels one by one or move them between images. Most rows
// simply pass S, D and their named parameters to one library function and return its code. The
// exceptions are the two-image steps, which also read S2, the area fill, which draws into the
// image D already holds, and the sub-image steps, which copy a temporary view into D. The plain
// copy is the one row with a prepare stage.
constexpr ParamType kInt = ParamType::Integer, kReal = ParamType::Real, kTruth = ParamType::Truth;

// A sub-image m of S copied into D; m is deleted whether or not the copy
// worked, and the last call made gives the code.
int32_t copyOfView(StepContext& c, int32_t viewCode, ImageHandle& m) {
    // Nothing was created in this case, so there is nothing to copy, and D keeps what it had.
    if (viewCode != MV_OK) return viewCode;
    const int32_t copied = MV_CreateCopyImage(m.get(), c.D);
    // Deleted explicitly, not left to the handle's destructor, because a destructor could not hand
    // back the code of the deletion.
    const int32_t deleted = m.reset();
    // A failed copy takes precedence; the deletion's code counts only when the copy worked.
    return copied != MV_OK ? copied : deleted;
}

}  // namespace

void addPixelSteps(std::vector<StepRow>& rows) {
    rows.push_back(makeRow("AddValue", {{"ValueToAdd", kInt, 1}},
                           [](StepContext& c) { return MV_AddValue(c.S, c.D, c.integer("ValueToAdd")); }));
    rows.push_back(makeRow("BayerToColourHalf", {{"Index", kInt, 1}},
                           [](StepContext& c) { return MV_BayerToColourHalf(c.S, c.D, c.integer("Index")); }));
    rows.push_back(makeRow("BayerToColourFull", {{"Index", kInt, 1}},
                           [](StepContext& c) { return MV_BayerToColourFull(c.S, c.D, c.integer("Index")); }));
    rows.push_back(makeRow("BayerToMono", {{"Index", kInt, 1}},
                           [](StepContext& c) { return MV_BayerToMono(c.S, c.D, c.integer("Index")); }));
    rows.push_back(makeRow("Binarise", {{"LowerThreshold", kInt, 128}, {"UpperThreshold", kInt, 255}},
                           [](StepContext& c) {
                               return MV_Binarise(c.S, c.D, c.integer("LowerThreshold"), c.integer("UpperThreshold"));
                           }));
    rows.push_back(makeRow("ColourToMono", {}, [](StepContext& c) { return MV_ColourToMono(c.S, c.D); }));
    // The region lands at the same place in D.
    rows.push_back(makeRow("CopyArea", {}, [](StepContext& c) {
        // The last two arguments are the target corner. Repeating L and T there keeps the region
        // in its place.
        return MV_CopyArea(c.S, c.D, c.L, c.T, c.R, c.B, c.L, c.T);
    }));
    StepRow copy = makeRow("CopyImage", {{"Invert", kTruth, 0}, {"Reflect", kTruth, 0}, {"Rotate", kTruth, 0}},
                           [](StepContext& c) {
                               // The call takes Reflect before Invert, while the row lists Invert
                               // first. All three are integers, so the compiler would not notice a
                               // swap.
                               return MV_CopyColourImage(c.S, c.D, c.integer("Reflect"), c.integer("Invert"),
                                                         c.integer("Rotate"));
                           });
    copy.prepare = [](StepContext& c) {
        // Without Rotate, D is first given a copy of S for the call to work with. With Rotate, D
        // is passed on as it stands.
        if (!c.truth("Rotate")) MV_CreateCopyImage(c.S, c.D);
    };
    rows.push_back(std::move(copy));
    rows.push_back(makeRow("MonoToColour", {}, [](StepContext& c) { return MV_MonoToColour(c.S, c.D); }));
    rows.push_back(makeRow("MultiplyValue", {{"ValueToMultiply", kReal, 1}}, [](StepContext& c) {
        return MV_MultiplyValue(c.S, c.D, c.real("ValueToMultiply"));
    }));
    rows.push_back(makeRow("NegateImage", {}, [](StepContext& c) { return MV_NegateImage(c.S, c.D); }));
    rows.push_back(makeRow("PixelMap", {}, [](StepContext& c) {
        // The map is the program's own table, not a parameter of the row, so the outcome depends
        // on what the table holds when the step runs.
        return MV_PixelMap(c.S, c.D, c.program.pixelMapTable);
    }));
    rows.push_back(makeRow("Posterise", {}, [](StepContext& c) { return MV_Posterise(c.S, c.D); }));
    rows.push_back(makeRow("RescaleImage", {{"ValueToAdd", kInt, 1}, {"ValueToMultiply", kReal, 1}},
                           [](StepContext& c) {
                               // The number to add is passed before the factor, in the same order
                               // as the row lists them.
                               return MV_RescaleImage(c.S, c.D, c.integer("ValueToAdd"), c.real("ValueToMultiply"));
                           }));
    rows.push_back(makeRow("SelectColour",
                           {{"Red", kInt, 30},
                            {"Green", kInt, 30},
                            {"Blue", kInt, 30},
                            {"ColourTolerance", kReal, 3.2},
                            {"BrightnessTolerance", kInt, 100}},
                           [](StepContext& c) {
                               return MV_SelectColour(c.S, c.D, c.integer("Red"), c.integer("Green"),
                                                      c.integer("Blue"), c.real("ColourTolerance"),
                                                      c.integer("BrightnessTolerance"));
                           }));

    // Two-image steps: (S, S2, D).
    using TwoImages = int32_t (*)(MVImage*, MVImage*, MVImage**);
    // All entries share one signature, so another such operation needs only a new line here.
    const std::pair<const char*, TwoImages> twoImageSteps[] = {
        {"AddImage", MV_AddImage}, {"AndImage", MV_AndImage}, {"DifferenceImage", MV_DifferenceImage},
        {"MaxImage", MV_MaxImage}, {"MeanImage", MV_MeanImage}, {"MinImage", MV_MinImage},
        {"OrImage", MV_OrImage},   {"SubtractImage", MV_SubtractImage}};
    for (const auto& [name, call] : twoImageSteps) {
        // S is the first operand and S2 the second. The order matters where the two cannot be
        // exchanged, as in SubtractImage.
        StepRow row = makeRow(name, {}, [call = call](StepContext& c) { return call(c.S, c.S2, c.D); });
        // Marks the row as one that needs a second image. It has to be set before the row is moved
        // into the list.
        row.twoImages = true;
        rows.push_back(std::move(row));
    }

    // Drawing into D, the caller's copy of S.
    rows.push_back(makeRow("SetImageArea", {{"Red", kInt, 30}, {"Green", kInt, 30}, {"Blue", kInt, 30}},
                           [](StepContext& c) {
                               // The colour parameters are not read by name here; packedColour
                               // receives the whole context instead. S is not touched, since only
                               // the image in D is passed.
                               return MV_SetImageArea(*c.D, c.L, c.T, c.R, c.B, packedColour(c));
                           }));

    rows.push_back(makeRow("SubImage", {}, [](StepContext& c) {
        ImageHandle m;
        // The view is created while the arguments are being evaluated, so it is in place before
        // copyOfView starts. The handle is passed by reference, which lets the helper see the
        // image whichever argument is evaluated first.
        return copyOfView(c, MV_CreateMapImage(c.S, m.out(), c.L, c.T, c.R, c.B), m);
    }));
    rows.push_back(makeRow("SelectPlane", {{"Index", kInt, 3}}, [](StepContext& c) {
        ImageHandle m;
        // Follows the same path as SubImage, with a plane chosen by Index in place of a region. D
        // again receives a copy of its own, because the temporary is deleted before the step
        // returns.
        return copyOfView(c, MV_GetPlaneImage(c.S, m.out(), c.integer("Index")), m);
    }));
}

}  // namespace demo
