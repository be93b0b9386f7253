// search_bench.cpp: object search with a 64 x 64 model of a bundled photograph
// against exhaustive normalised template matching, model-list search on the
// pool against the same jobs on one worker, and training times.
#include "bench_support.h"
#include "search/model_list.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;

// The photograph enlarged to cover the shape and cut to it: mono from plane 0,
// colour as it is.
MVImage* photoScene(const Shape& shape) {
    // One scene per shape name is kept for the life of the process. Callers share the pointer and
    // must not delete it.
    static std::map<std::string, MVImage*> made;
    // A reference to the map's slot, null on first use; the copy made at the end writes straight
    // into it and so fills the cache.
    MVImage*& scene = made[mvbench::shapeName(shape)];
    if (scene != nullptr) return scene;
    MVImage* picture = nullptr;
    if (MV_LoadImage((std::string(MORVANE_DATA_DIR) + "/images/astronaut.bmp").c_str(), &picture) != MV_OK) {
        std::fprintf(stderr, "cannot load astronaut.bmp\n");
        std::exit(1);
    }
    // source only points at picture or mono and owns nothing, which is why it is missing from the
    // deletions below.
    MVImage *source = picture, *plane = nullptr, *mono = nullptr, *large = nullptr, *cut = nullptr;
    if (shape.planes == 1) {
        MV_GetPlaneImage(picture, &plane, 0);
        MV_CreateCopyImage(plane, &mono);
        source = mono;
    }
    // The factor is a whole number: a width of 1024 gives 2, a width of 4096 gives 8.
    MV_ExpandImage(source, &large, 0, 0, 0, 0, shape.width / 512);
    // The corner coordinates are inclusive, hence the - 1 on both.
    MV_CreateMapImage(large, &cut, 0, 0, shape.width - 1, shape.height - 1);
    // The cached scene is a copy of its own, since cut and large are deleted next.
    MV_CreateCopyImage(cut, &scene);
    // Derived images go before the ones they were made from: cut before large, mono before plane,
    // and picture last.
    for (MVImage** p : {&cut, &large, &mono, &plane}) MV_DeleteImage(p);
    MV_DeleteImage(&picture);
    return scene;
}

// The model's corner in the scene: a textured place of the photograph.
struct Corner {
    int32_t x, y;
};
// Multiplying before dividing keeps the integer arithmetic from falling to zero. For 1024 x 768
// the corner is (460, 230).
Corner modelCorner(const Shape& shape) { return {shape.width * 45 / 100, shape.height * 30 / 100}; }

// Models are cached by shape name and size and shared like the scenes. A failed training ends the
// process, so callers get no null.
SearchModel* photoModel(const Shape& shape, int32_t size = 64) {
    static std::map<std::string, SearchModel*> made;
    SearchModel*& model = made[mvbench::shapeName(shape) + std::to_string(size)];
    if (model != nullptr) return model;
    const Corner c = modelCorner(shape);
    // The model is cut from the very scene it is later searched in, so the right answer is known
    // beforehand. With inclusive corners, size 64 at x = 460 covers 460 to 523.
    if (MV_OSModelTrain(photoScene(shape), -1, &model, c.x, c.y, c.x + size - 1, c.y + size - 1, 5, 40) != MV_OK) {
        std::fprintf(stderr, "training failed\n");
        std::exit(1);
    }
    return model;
}

// Guards against timing a search that finds the wrong place. The expected point is the corner plus
// 32, so it suits 64-pixel models only: for 1024 x 768 that is (492, 262), with one pixel of
// tolerance on each axis.
void checkFound(double x, double y, const Shape& shape, const char* who) {
    const Corner c = modelCorner(shape);
    if (std::fabs(x - (c.x + 32)) > 1 || std::fabs(y - (c.y + 32)) > 1) {
        std::fprintf(stderr, "%s found (%g, %g), not (%d, %d)\n", who, x, y, c.x + 32, c.y + 32);
        std::exit(1);
    }
}

void useModel(benchmark::State& state, const Shape& shape) {
    MVImage* scene = photoScene(shape);
    SearchModel* model = photoModel(shape);
    // These keep the values of the last iteration for the check after the loop; left at zero they
    // would fail it.
    double x = 0, y = 0, score = 0;
    int32_t count = 0;
    for (auto _ : state) {
        // Each iteration starts with no results and deletes its own, so that the records do not
        // pile up; the deletion is part of the measured time.
        SearchResults* results = nullptr;
        MV_OSModelUse(scene, model, 40, 0, 0, 0, 0, &x, &y, &score, &count, &results);
        MV_OSDeleteResults(&results);
    }
    checkFound(x, y, shape, "MV_OSModelUse");
    state.counters["scale"] = MV_OSModelGetScale(model);
}

#ifdef MORVANE_HAVE_OPENCV
void matchTemplate(benchmark::State& state, const Shape& shape) {
    const cv::Mat scene = mvbench::asMat(photoScene(shape));
    const Corner c = modelCorner(shape);
    // The sub-matrix shares the scene's memory and row stride; clone gives the template its own
    // compact pixels. It is the same 64 x 64 patch that photoModel trains on.
    const cv::Mat templ = scene(cv::Rect(c.x, c.y, 64, 64)).clone();
    cv::Mat result;
    cv::Point best;
    for (auto _ : state) {
        cv::matchTemplate(scene, templ, result, cv::TM_CCOEFF_NORMED);
        // Finding the peak belongs to the search and is timed with it. For TM_CCOEFF_NORMED the
        // best match is the maximum, so the other outputs are not asked for.
        cv::minMaxLoc(result, nullptr, nullptr, nullptr, &best);
    }
    // best is the top-left corner of the match, while checkFound expects the centre.
    checkFound(best.x + 32, best.y + 32, shape, "matchTemplate");
}
#endif

// ---- Model lists ----

// 36 models of the photograph's patch turned in 10-degree steps.
ModelList* rotatedList() {
    // Built on the first call and then shared by all list benchmarks.
    static ModelList* list = [] {
        const Shape shape{1024, 768, 1};
        const Corner c = modelCorner(shape);
        MVImage *around = nullptr, *crop = nullptr;
        // Cuts 200 x 200 pixels with the patch at 68 to 131 and its middle near (100, 100). The
        // patch's corners lie about 45 pixels from there, so at any angle it is filled from the
        // photograph and not from beyond the crop's edge.
        MV_CreateMapImage(photoScene(shape), &around, c.x - 68, c.y - 68, c.x + 131, c.y + 131);
        MV_CreateCopyImage(around, &crop);
        ModelList* made = nullptr;
        for (int32_t angle = 0; angle < 360; angle += 10) {
            MVImage* turned = nullptr;
            MV_RotateImageSmoothed(crop, &turned, 100, 100, angle);
            SearchModel* model = nullptr;
            // The window stays fixed while the picture turns beneath it. An angle whose training
            // fails is left out, so the list can hold fewer than 36 models.
            if (MV_OSModelTrain(turned, 0, &model, 68, 68, 131, 131, 5, 40) == MV_OK)
                MV_OSModelListAddModel(&made, model, angle);
            MV_DeleteImage(&turned);
        }
        MV_DeleteImage(&around);
        MV_DeleteImage(&crop);
        return made;
    }();
    return list;
}

// Flattens each hit to four numbers, x, y, score and id, so that two searches can be compared with
// a plain vector comparison; three hits give twelve values.
std::vector<double> listHits(MVImage* scene, ModelList* list) {
    int32_t count = 0;
    SearchResults* results = nullptr;
    MV_OSModelListUse(scene, -1, list, 50, 0, 0, 0, 0, &count, &results);
    std::vector<double> hits;
    // Results are numbered from 1, so the loop includes count.
    for (int32_t k = 1; k <= count; ++k) {
        double x = 0, y = 0, score = 0;
        int32_t id = 0;
        MV_OSModelListResult(results, k, &x, &y, &score, &id);
        hits.insert(hits.end(), {x, y, score, static_cast<double>(id)});
    }
    MV_OSDeleteResults(&results);
    return hits;
}

void listSearch(benchmark::State& state, bool serial) {
    MVImage* scene = photoScene({1024, 768, 1});
    ModelList* list = rotatedList();
    // Both modes run once before the timing and must agree exactly, in values and in order, or the
    // process ends.
    mv::setSerialListSearch(false);
    const std::vector<double> pooled = listHits(scene, list);
    mv::setSerialListSearch(true);
    if (listHits(scene, list) != pooled) {
        std::fprintf(stderr, "pool and one worker differ\n");
        std::exit(1);
    }
    // Sets the mode to be timed, as the comparison above has left the serial one on.
    mv::setSerialListSearch(serial);
    for (auto _ : state) benchmark::DoNotOptimize(listHits(scene, list));
    // The switch outlives this function, so it is put back to the pool for whatever runs next.
    mv::setSerialListSearch(false);
    state.counters["hits"] = static_cast<double>(pooled.size() / 4);
}

void train(benchmark::State& state, int32_t size) {
    const Shape shape{1024, 768, 1};
    const Corner c = modelCorner(shape);
    for (auto _ : state) {
        SearchModel* model = nullptr;
        MV_OSModelTrain(photoScene(shape), 0, &model, c.x, c.y, c.x + size - 1, c.y + size - 1, 5, 40);
        // Read inside the loop because the model is deleted at the end of each pass; the counter
        // keeps the last value.
        state.counters["scale"] = MV_OSModelGetScale(model);
        MV_OSModelDelete(&model);
    }
}

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        if (shape.planes == 3 && shape.width > 1024) continue;  // the peer alone takes seconds
        mvbench::add("OSModelUse", Impl::Morvane, shape, [shape](benchmark::State& s) { useModel(s, shape); });
#ifdef MORVANE_HAVE_OPENCV
        mvbench::add("OSModelUse", Impl::OpenCV1, shape, [shape](benchmark::State& s) { matchTemplate(s, shape); });
#endif
    }
    // The list and training cases are registered directly, not through mvbench::add, and so spell
    // out their full names and set their own time unit.
    benchmark::RegisterBenchmark("OSModelListUse.rotated36/pool/1024x768/mono",
                                 [](benchmark::State& s) { listSearch(s, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OSModelListUse.rotated36/oneWorker/1024x768/mono",
                                 [](benchmark::State& s) { listSearch(s, true); })
        ->Unit(benchmark::kMicrosecond);
    // size is captured by value, as the loop variable is gone by the time the benchmark runs.
    for (int32_t size : {64, 128})
        benchmark::RegisterBenchmark(("OSModelTrain." + std::to_string(size) + "/scale5").c_str(),
                                     [size](benchmark::State& s) { train(s, size); })
            ->Unit(benchmark::kMicrosecond);
});

}  // namespace
