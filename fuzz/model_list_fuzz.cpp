// model_list_fuzz.cpp: hostile .mvml bytes through the model-list reader;
// every list that loads is counted, measured, searched on a small image and
// written again, which gives back the same blocks.
#include "search/model_files.h"

#include <vector>

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

MVImage* sampleImage() {
    static MVImage* image = [] {
        MVImage* made = nullptr;
        MV_CreateImage(&made, 40, 30, 1);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) MV_SetImagePixel(made, x, y, ((x / 5) % 2) * 150 + (y * 11 + x) % 40);
        mv::setSerialListSearch(true);  // one thread: the fuzzer's runs stay short and repeatable
        return made;
    }();
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MVImage* image = sampleImage();
    ModelList* list = reinterpret_cast<ModelList*>(uintptr_t{0x5A});
    const int32_t rc = mv::decodeModelListFile(data, size, &list);
    if (rc != MV_OK) {
        check(rc == MV_ERR_OTHER && list == reinterpret_cast<ModelList*>(uintptr_t{0x5A}));
        return 0;
    }
    if (list == nullptr) return 0;
    int32_t count = 0, width = 0, height = 0;
    check(MV_OSModelListCount(list, &count) == MV_OK && count > 0);
    check(MV_OSModelListExtent(list, &width, &height) == MV_OK);
    SearchResults* results = nullptr;
    int32_t hits = 0;
    MV_OSModelListUse(image, -1, list, 40, 0, 0, 0, 0, &hits, &results);
    MV_OSDeleteResults(&results);
    MV_OSModelListUseSingle(image, 0, list, 20, 1, 1, 38, 28, &hits, &results);
    for (int32_t k = 1; k <= hits; ++k) {
        double x = 0, y = 0, score = 0;
        int32_t identifier = 0;
        SearchModel* model = nullptr;
        check(MV_OSModelListResultEx(results, k, &x, &y, &score, &identifier, &model) == MV_OK);
    }
    MV_OSDeleteResults(&results);
    if (int64_t{width} * 3 / 2 * count < 4096 && int64_t{height} * 3 / 2 < 4096) {
        MVImage* font = nullptr;
        int32_t cw = 0, ch = 0;
        MV_OSModelListFontImage(&font, list, &cw, &ch);
        MV_DeleteImage(&font);
    }

    // The blocks written again decode to a list that writes the same bytes.
    std::vector<uint8_t> first{1}, second{1};
    for (ModelList* e = list; e != nullptr; e = e->next) mv::encodeModelBlock(e->model, first);
    ModelList* back = nullptr;
    check(mv::decodeModelListFile(first.data(), first.size(), &back) == MV_OK);
    for (ModelList* e = back; e != nullptr; e = e->next) mv::encodeModelBlock(e->model, second);
    check(first == second);
    MV_OSModelListDelete(&back, 1);
    MV_OSModelListDelete(&list, 1);
    return 0;
}
