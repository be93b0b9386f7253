// search_model_fuzz.cpp: hostile .mvmdl bytes through the model reader; every
// model that loads also searches a small image (plain and with a score map),
// and a save and load round trip gives back the same bytes.
#include "search/model_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& scratchFolder();
void removeScratch() {
    for (const char* name : {"/in.mvmdl", "/out.mvmdl"}) std::remove((scratchFolder() + name).c_str());
    rmdir(scratchFolder().c_str());
}

// A folder of this process's own, removed at exit.
const std::string& scratchFolder() {
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        auto* made = new std::string(std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mvmfuzz.XXXXXX");
        if (mkdtemp(made->data()) == nullptr) std::abort();
        std::atexit(removeScratch);
        return made;
    }();
    return *folder;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A small mono image with a few bright squares, made once.
MVImage* sampleImage() {
    static MVImage* image = [] {
        MVImage* made = nullptr;
        MV_CreateImage(&made, 48, 36, 1);
        for (int32_t y = 0; y < 36; ++y)
            for (int32_t x = 0; x < 48; ++x)
                MV_SetImagePixel(made, x, y, ((x / 6 + y / 6) % 3) * 90 + (x * 7 + y * 3) % 20);
        return made;
    }();
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SearchModel* model = reinterpret_cast<SearchModel*>(uintptr_t{0x5A});
    const int32_t rc = mv::decodeModelFile(data, size, &model);
    if (rc != MV_OK) {
        check(rc == MV_ERR_OTHER && model == reinterpret_cast<SearchModel*>(uintptr_t{0x5A}));
        return 0;
    }
    double x = 0, y = 0, score = 0;
    int32_t count = 0;
    SearchResults* results = nullptr;
    MV_OSModelUse(sampleImage(), model, 30, 0, 0, 0, 0, &x, &y, &score, &count, &results);
    MV_OSDeleteResults(&results);
    SearchParams* params = nullptr;
    MV_OSCreateSearchParams(&params, 3, 20, 90, 0);
    MVImage* map = nullptr;
    MV_OSModelUseEx(sampleImage(), &map, 0, model, params, 2, 1, 45, 33, &x, &y, &score, &count, &results);
    MV_OSDeleteResults(&results);
    MV_DeleteImage(&map);
    MV_OSDeleteSearchParams(&params);

    // Saved and loaded back, the model writes the same bytes again.
    const std::string path = scratchFolder() + "/out.mvmdl";
    check(MV_OSModelSave(model, path.c_str()) == MV_OK);
    SearchModel* back = nullptr;
    check(MV_OSModelLoad(&back, path.c_str()) == MV_OK);
    std::vector<uint8_t> first, second;
    mv::encodeModelBlock(model, first);
    mv::encodeModelBlock(back, second);
    check(first == second);
    MV_OSModelDelete(&back);
    MV_OSModelDelete(&model);
    return 0;
}
