// steps_colour.cpp: the step rows of the colour profiles, all working on the
// program's one profile; p and m are temporary profiles.
#include "steps.h"

namespace demo {
namespace {

// Builds, changes, compares, stores and applies a colour profile that lives in the program and so
// passes from one step to the next. Rows that change it mostly go on to draw in D, either a swatch
// of the profile or a mask of S under it, and do so only when the change succeeded. Temporary
// profiles sit in handles, whose reset also yields the deletion's code, and several rows return
// that code when nothing failed earlier.
constexpr ParamType kInt = ParamType::Integer, kReal = ParamType::Real;

// The order matters: AddColourRegionToProfile picks these by index, the colour tolerance as 0 and
// the brightness tolerance as 1.
const std::vector<ParamSpec> kTolerances = {{"ColourTolerance", kReal, 3.2}, {"BrightnessTolerance", kInt, 100}};
const char* const kProfileFilter = "Colour Files (*.mvc)|*.mvc";

// The mask of the whole of S under the program's profile.
int32_t wholeMask(StepContext& c) {
    // Inclusive corners: a 640 x 480 image is masked from 0, 0 to 639, 479, whatever the step's
    // region is.
    return MV_CreateColourProfileMask(c.S, c.D, 0, 0, c.W - 1, c.H - 1, c.program.colourProfile.get());
}

}  // namespace

void addColourSteps(std::vector<StepRow>& rows) {
    rows.push_back(makeRow("AddColourRegionToProfile",
                           {{"Red", kInt, 30}, {"Green", kInt, 30}, {"Blue", kInt, 30}, kTolerances[0], kTolerances[1]},
                           [](StepContext& c) {
                               ProfileHandle& profile = c.program.colourProfile;
                               int32_t code = MV_AddColourRegionToProfile(profile.out(), packedColour(c), 1,
                                                                          c.real("ColourTolerance"),
                                                                          c.integer("BrightnessTolerance"));
                               // The swatch is drawn from the enlarged profile, so it must follow
                               // the addition.
                               if (code == MV_OK) code = MV_CreateColourProfileImage(profile.get(), c.D);
                               return code;
                           }));
    rows.push_back(makeRow("GetColourProfile", {}, [](StepContext& c) {
        ProfileHandle& profile = c.program.colourProfile;
        // The old profile is dropped before the region is measured, so a failed measurement does
        // not bring it back. SegmentColourProfile, by contrast, restores it.
        profile.reset();
        int32_t code = MV_GetColourProfile(c.S, c.L, c.T, c.R, c.B, profile.out());
        if (code == MV_OK) code = wholeMask(c);
        return code;
    }));
    // Changes the profile in place and draws nothing in D.
    rows.push_back(makeRow("ExpandColourProfile", kTolerances, [](StepContext& c) {
        return MV_ExpandColourProfile(c.program.colourProfile.get(), c.real("ColourTolerance"),
                                      c.integer("BrightnessTolerance"));
    }));
    // The profile grown from the old one's dominant cell replaces it; a
    // failed growth keeps the old profile.
    rows.push_back(makeRow("SegmentColourProfile", kTolerances, [](StepContext& c) {
        // Moved out so that the program's handle is free to take the grown profile. On failure it
        // has to be moved back, or it would be deleted with this local at the return.
        ProfileHandle old = std::move(c.program.colourProfile);
        ProfileHandle grown;
        const int32_t code = MV_SegmentProfile(old.get(), grown.out(), c.real("ColourTolerance"),
                                               c.integer("BrightnessTolerance"));
        if (code != MV_OK) {
            c.program.colourProfile = std::move(old);
            return code;
        }
        c.program.colourProfile = std::move(grown);
        // A non-zero deletion code ends the step before the mask is made, but the grown profile is
        // already in place by then.
        if (const int32_t deleted = old.reset()) return deleted;
        return wholeMask(c);
    }));
    // The region's profile is added to the program's. A failing call's code
    // is returned; the last call, the deletion of p, gives it otherwise.
    rows.push_back(makeRow("MergeColourProfiles", {}, [](StepContext& c) {
        ProfileHandle p;
        ProfileHandle& profile = c.program.colourProfile;
        int32_t code = MV_GetColourProfile(c.S, c.L, c.T, c.R, c.B, p.out());
        // The program's profile is both an input and the output, so the sum takes its place and
        // stays there even if the mask then fails.
        if (code == MV_OK) code = MV_MergeColourProfiles(profile.get(), p.get(), profile.out());
        if (code == MV_OK) code = wholeMask(c);
        // p is deleted on success and failure alike; an earlier failure's code takes precedence
        // over the deletion's.
        const int32_t deleted = p.reset();
        return code != MV_OK ? code : deleted;
    }));
    // The swatch of both profiles together; the range is measured, not reported.
    rows.push_back(makeRow("CompareColourProfiles", {}, [](StepContext& c) {
        // The merged profile goes into m and not into the program's handle, so unlike
        // MergeColourProfiles this row leaves the program's profile as it was.
        ProfileHandle p, m;
        ProfileHandle& profile = c.program.colourProfile;
        int32_t code = MV_GetColourProfile(c.S, c.L, c.T, c.R, c.B, p.out());
        if (code != MV_OK) return code;
        int32_t range = 0;
        // The code is not looked at, so a failed comparison does not prevent the swatch.
        MV_CompareColourRange(profile.get(), p.get(), &range);
        code = MV_MergeColourProfiles(profile.get(), p.get(), m.out());
        if (code == MV_OK) code = MV_CreateColourProfileImage(m.get(), c.D);
        p.reset();
        const int32_t deleted = m.reset();
        return code != MV_OK ? code : deleted;
    }));
    rows.push_back(makeRow("CopyColourProfile", {}, [](StepContext& c) {
        ProfileHandle p;
        const int32_t code = MV_CopyColourProfile(c.program.colourProfile.get(), p.out());
        if (code != MV_OK) return code;
        // The copy is deleted at once; the step yields only a code, and the program's profile is
        // unchanged.
        return p.reset();
    }));
    rows.push_back(makeRow("DeleteColourProfile", {}, [](StepContext& c) { return c.program.colourProfile.reset(); }));
    // A cancelled chooser ends the step with code 0 and no change.
    rows.push_back(makeRow("LoadColourProfile", {}, [](StepContext& c) {
        const std::optional<std::string> name = c.program.ui.openFile(c.program.paths.output, kProfileFilter);
        // The explicit int32_t gives both kinds of return the same type, which the lambda's
        // deduced return type requires.
        if (!name) return int32_t{MV_OK};
        ProfileHandle& profile = c.program.colourProfile;
        int32_t code = MV_LoadColourProfile(profile.out(), name->c_str());
        if (code == MV_OK) code = MV_CreateColourProfileImage(profile.get(), c.D);
        return code;
    }));
    rows.push_back(makeRow("SaveColourProfile", {}, [](StepContext& c) {
        const std::optional<std::string> name = c.program.ui.saveFile(c.program.paths.output, kProfileFilter);
        if (!name) return int32_t{MV_OK};
        // "red" is saved as "red.mvc", while "red.MVC" keeps its name. The temporary string lives
        // until the call ends, so the pointer from c_str() stays valid throughout.
        return MV_SaveColourProfile(c.program.colourProfile.get(), withEnding(*name, ".mvc").c_str());
    }));
    rows.push_back(makeRow("SelectColourProfile", {}, [](StepContext& c) {
        return MV_SelectColourProfile(c.S, c.D, c.L, c.T, c.R, c.B, c.program.colourProfile.get());
    }));
    // Masks only the step's region, where wholeMask covers all of S.
    rows.push_back(makeRow("CreateProfileMask", {}, [](StepContext& c) {
        return MV_CreateColourProfileMask(c.S, c.D, c.L, c.T, c.R, c.B, c.program.colourProfile.get());
    }));
}

}  // namespace demo
