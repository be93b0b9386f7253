// colour_profile_fuzz.cpp: hostile .mvc bytes through the profile reader, from
// memory and from a file, and every table that loads through the arithmetic
// of the profile exports: comparisons, expansion, segmentation, merging,
// subtraction, the swatch, marking an image and a save and load round trip.
#include "colour/colour_profile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string& scratchFolder();
void removeScratch() {
    for (const char* name : {"/in.mvc", "/out.mvc"}) std::remove((scratchFolder() + name).c_str());
    rmdir(scratchFolder().c_str());
}

// A folder of this process's own for the files, removed at exit (the name
// is never destroyed, so the exit handler may still read it).
const std::string& scratchFolder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        auto* made = new std::string(std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mvcfuzz.XXXXXX");
        if (mkdtemp(made->data()) == nullptr) std::abort();
        std::atexit(removeScratch);
        return made;
    }();
    return *folder;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A small colour image and the profile taught from it, made once.
MVImage* sampleImage() {
    static MVImage* image = [] {
        MVImage* made = nullptr;
        MV_CreateImage(&made, 23, 7, 3);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 23; ++x) MV_SetImagePixel(made, x, y, (x * 0x0B1F37 + y * 0x3D0713) & 0xFFFFFF);
        return made;
    }();
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t counts[mv::kProfileCells];
    std::memset(counts, 0x5A, sizeof counts);
    const bool decodes = mv::decodeProfile(data, size, counts) == MV_OK;
    if (!decodes)
        for (int32_t c : counts) check(c == 0x5A5A5A5A);

    // The file reader agrees with the byte reader and leaves a refused
    // variable as it was.
    const std::string path = scratchFolder() + "/in.mvc";
    writeFile(path, data, size);
    ColourProfile* profile = nullptr;
    const int32_t rc = MV_LoadColourProfile(&profile, path.c_str());
    check((rc == MV_OK) == decodes);
    if (rc != MV_OK) {
        check(profile == nullptr);
        return 0;
    }
    check(std::memcmp(profile->counts, counts, sizeof counts) == 0);

    // Tolerances from the first bytes, kept moderate so that a run stays short.
    const double tolerance = data[0] % 45 + data[1] / 256.0;
    const int32_t brightness = data[2] % 48;

    ColourProfile* taught = nullptr;
    MV_GetColourProfile(sampleImage(), 0, 0, 22, 6, &taught);
    int32_t out = 0;
    MV_CompareColourProfiles(profile, profile, &out);
    MV_CompareColourProfiles(profile, taught, &out);
    MV_CompareColourRange(profile, taught, &out);
    MV_CompareColourRange(taught, profile, &out);

    ColourProfile *expanded = nullptr, *segment = nullptr, *merged = nullptr, *difference = nullptr;
    MV_CopyColourProfile(profile, &expanded);
    MV_ExpandColourProfile(expanded, tolerance, brightness);
    MV_SegmentProfile(profile, &segment, tolerance, brightness);
    MV_MergeColourProfiles(profile, expanded, &merged);
    MV_MergeColourProfiles(merged, merged, &merged);
    MV_SubtractColourProfile(taught, profile, &difference);
    MV_CompareColourProfiles(merged, difference, &out);
    MV_AddColourRegionToProfile(&difference, 0x204060 | data[3], static_cast<int32_t>(counts[1]), tolerance, brightness);

    MVImage *swatch = nullptr, *mask = nullptr, *selection = nullptr;
    MV_CreateColourProfileImage(profile, &swatch);
    MV_CreateColourProfileMask(sampleImage(), &mask, 1, 1, 21, 5, profile);
    MV_SelectColourProfile(sampleImage(), &selection, 0, 0, 22, 6, segment);
    MV_DeleteImage(&swatch);
    MV_DeleteImage(&mask);
    MV_DeleteImage(&selection);

    // Save and load give back the table exactly.
    const std::string roundTrip = scratchFolder() + "/out.mvc";
    check(MV_SaveColourProfile(profile, roundTrip.c_str()) == MV_OK);
    ColourProfile* back = nullptr;
    check(MV_LoadColourProfile(&back, roundTrip.c_str()) == MV_OK);
    check(std::memcmp(back->counts, counts, sizeof counts) == 0);

    for (ColourProfile** p : {&profile, &taught, &expanded, &segment, &merged, &difference, &back})
        MV_DeleteColourProfile(p);
    return 0;
}
