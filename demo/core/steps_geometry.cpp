// steps_geometry.cpp: the step rows of shrinking, expanding, rotation,
// unwrapping, the stretched circle and the affine transforms.
#include "steps.h"

namespace demo {
namespace {

// Appends the rows for steps that resize, turn, shear or unwrap an image, and for one that draws a
// shape into it. Most rows differ only in how they turn the region into the centre, radius or
// factor that the library call expects. The three affine rows share one helper that builds a
// transform and applies it. Where a region of zeros stands for the whole image, the centre comes
// from the image size instead of the region.
constexpr ParamType kInt = ParamType::Integer, kReal = ParamType::Real, kTruth = ParamType::Truth;

using Shrink = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, int32_t);
using Rotation = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, double);

// The transform is made, applied about the region's centre and deleted; the
// warp's code is kept.
int32_t warp(StepContext& c, int32_t (*make)(TransformData**, double, double), double a, double b) {
    TransformHandle transform;
    make(transform.out(), a, b);
    // The handle is destroyed only after this call has returned its code, so the transform exists
    // for the whole warp.
    return MV_AffineTransform(c.S, c.D, transform.get(), centreX(c), centreY(c));
}

// Adapts the one-number rotation maker to the two-number pointer type that warp takes. The second
// number is ignored, which is why AffineRotate passes 0 for it.
int32_t makeRotation(TransformData** t, double angle, double) { return MV_CreateRotateTransform(t, angle); }

}  // namespace

void addGeometrySteps(std::vector<StepRow>& rows) {
    const std::pair<const char*, Shrink> factorSteps[] = {{"ExpandImage", MV_ExpandImage},
                                                          {"ShrinkImage", MV_ShrinkImage},
                                                          {"ShrinkImageSmoothed", MV_ShrinkImageSmoothed},
                                                          {"ShrinkMin", MV_ShrinkMin},
                                                          {"ShrinkMax", MV_ShrinkMax}};
    for (const auto& [name, call] : factorSteps)
        rows.push_back(makeRow(name, {{"Factor", kInt, 2}}, [call = call](StepContext& c) {
            return call(c.S, c.D, c.L, c.T, c.R, c.B, c.integer("Factor"));
        }));

    rows.push_back(makeRow("DrawStretchedCircle", {{"ValueToDraw", kInt, 30}, {"AddValue", kTruth, 0}},
                           [](StepContext& c) {
                               // Takes the image D already holds, not the address of D, so D must
                               // contain an image before the step runs. S is not read.
                               return MV_DrawStretchedCircle(*c.D, c.L, c.T, c.R, c.B, c.integer("ValueToDraw"),
                                                             c.integer("AddValue"));
                           }));

    rows.push_back(makeRow("AffineRotate", {{"Angle", kReal, 1}},
                           [](StepContext& c) { return warp(c, makeRotation, c.real("Angle"), 0); }));
    rows.push_back(makeRow("AffineScale", {{"HScale", kReal, 1}, {"VScale", kReal, 1}}, [](StepContext& c) {
        return warp(c, MV_CreateRescaleTransform, c.real("HScale"), c.real("VScale"));
    }));
    rows.push_back(makeRow("AffineShear", {{"HAngle", kReal, 1}, {"VAngle", kReal, 1}}, [](StepContext& c) {
        return warp(c, MV_CreateShearTransform, c.real("HAngle"), c.real("VAngle"));
    }));

    // An all-zero region turns about the image's centre, any other about its own.
    const std::pair<const char*, Rotation> rotations[] = {{"Rotate", MV_RotateImage},
                                                          {"RotateSmoothed", MV_RotateImageSmoothed}};
    for (const auto& [name, call] : rotations)
        rows.push_back(makeRow(name, {{"Angle", kInt, 30}}, [call = call](StepContext& c) {
            // Tested first because a region of zeros would otherwise put the centre at the top
            // left corner.
            const bool whole = c.wholeImage();
            return call(c.S, c.D, whole ? halfOf(c.W) : centreX(c), whole ? halfOf(c.H) : centreY(c),
                        static_cast<double>(c.integer("Angle")));
        }));
    rows.push_back(makeRow("RotateCircleSmoothed", {{"Angle", kInt, 30}}, [](StepContext& c) {
        const double angle = c.integer("Angle");
        // The radius comes from the width in both branches. Without this branch a region of zeros
        // would give a radius of 0.
        if (c.wholeImage()) return MV_RotateCircleSmoothed(c.S, c.D, halfOf(c.W), halfOf(c.H), halfOf(c.W), angle);
        // Widened to 64 bits before subtracting, so that far apart coordinates cannot overflow.
        // With L 100 and R 300 the radius is half of 200.
        return MV_RotateCircleSmoothed(c.S, c.D, centreX(c), centreY(c), halfOf(int64_t{c.R} - c.L), angle);
    }));

    // The inner radius stays 40 inside the outer one, and at least 1.
    rows.push_back(makeRow("PolarUnwrap", {{"MinRadius", kInt, 360}}, [](StepContext& c) {
        const double half = (static_cast<double>(c.B) - c.T) / 2;
        int64_t minRadius = c.integer("MinRadius");
        // The 40 is taken off only when half the height does not exceed MinRadius. With the listed
        // 360, T 0 and B 400 give a half of 200 and an inner radius of 160, while a half of 500
        // keeps 360.
        if (half <= static_cast<double>(minRadius)) minRadius = roundHalfEven(half - 40);
        // A small region can push the radius below zero: a half of 30 gives -10, which is raised
        // to 1 here.
        if (minRadius < 1) minRadius = 1;
        return MV_PolarUnwrap(c.S, c.D, centreX(c), centreY(c), static_cast<int32_t>(minRadius),
                              halfOf(int64_t{c.B} - c.T), 45, 540);
    }));
    StepRow cylinder = makeRow("CylinderUnwrapV", {}, [](StepContext& c) {
        return MV_CylinderUnwrapV(c.S, c.D, c.L, c.T, c.R, c.B);
    });
    // Empties D before the step's own call, so that the unwrapped image does not overwrite the
    // pointer to an earlier one.
    cylinder.prepare = [](StepContext& c) { c.program.deleteImage(c.D); };
    rows.push_back(std::move(cylinder));
}

}  // namespace demo
