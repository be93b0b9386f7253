// steps_search.cpp: the step rows of object search on the program's model
// and model list, and of the search object over a range of angles.
#include "steps.h"

namespace demo {
namespace {

constexpr ParamType kInt = ParamType::Integer;

const char* const kModelFilter = "Search Model (*.mvmdl)|*.mvmdl";
const char* const kListFilter = "Model List (*.mvml)|*.mvml";

void putPoint(pugi::xml_node found, double x, double y) {
    putReal(found, "PointX", x);
    putReal(found, "PointY", y);
}

// A chosen file read into the program's object: the old one is deleted
// first, and the file is read when that succeeded or nothing was held.
template <class Handle, class Object>
int32_t loadInto(StepContext& c, const char* filter, Handle& held, int32_t (*load)(Object**, const char*)) {
    const std::optional<std::string> name = c.program.ui.openFile(c.program.paths.output, filter);
    if (!name) return MV_OK;
    const int32_t deleted = held.reset();
    if (deleted != MV_OK && held.get() != nullptr) return deleted;
    return load(held.out(), name->c_str());
}

}  // namespace

std::string modelCharacter(int32_t identifier) {
    const int32_t code = ((identifier % 256) + 256) % 256;
    if (code < 32) return {};
    if (code < 128) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}


void addSearchSteps(std::vector<StepRow>& rows) {
    // The model of the region; D shows the model's own image.
    rows.push_back(makeRow("OSTrainModel", {}, [](StepContext& c) {
        // A failed training keeps the previous model.
        SearchModelHandle trained;
        int32_t code = MV_OSModelTrain(c.S, -1, trained.out(), c.L, c.T, c.R, c.B, 5, 50);
        if (code != MV_OK) return code;
        SearchModelHandle& model = c.program.searchModel;
        model = std::move(trained);
        c.program.deleteImage(c.D);
        MVImage* m = nullptr;  // owned by the model
        code = MV_OSModelGetImage(model.get(), &m);
        if (code == MV_OK) code = MV_CreateCopyImage(m, c.D);
        return code;
    }));

    // The best place when no list came back, else every hit; hits below a
    // score of 10 get no point. Numbers only from calls that returned 0.
    StepRow use = makeRow("OSModelUse", {{"MinimumScore", kInt, 50}}, [](StepContext& c) {
        double x = 0, y = 0, score = 0;
        int32_t count = 0;
        SearchResultsHandle results;
        const int32_t code = MV_OSModelUse(c.S, c.program.searchModel.get(), c.integer("MinimumScore"), c.L, c.T,
                                           c.R, c.B, &x, &y, &score, &count, results.out());
        if (code != MV_OK) return code;
        if (score > 0 && count == 0) c.hits.push_back({x, y, score, 0});
        for (int32_t i = 1; i <= count; ++i) {
            double hx = 0, hy = 0, hs = 0;
            if (MV_OSGetResult(results.get(), i, &hx, &hy, &hs) != MV_OK) hx = hy = hs = 0;
            c.hits.push_back({hx, hy, hs, 0});
        }
        c.numbers = {count};
        return code;
    });
    use.report = [](StepContext& c, int32_t code) {
        if (code != MV_OK) return code;
        for (const auto& [x, y, score, identifier] : c.hits) {
            pugi::xml_node found = c.result.append_child("Found");
            if (score >= 10 || c.numbers.at(0) == 0) putPoint(found, x, y);
        }
        return code;
    };
    rows.push_back(std::move(use));

    // Every model of the list at minimum score 70; each hit named by its
    // model's character.
    StepRow listUse = makeRow("OSModelListUse", {}, [](StepContext& c) {
        int32_t count = 0;
        SearchResultsHandle results;
        const int32_t code =
            MV_OSModelListUse(c.S, 0, c.program.modelList.get(), 70, c.L, c.T, c.R, c.B, &count, results.out());
        if (code != MV_OK) return code;
        for (int32_t i = 1; i <= count; ++i) {
            double x = 0, y = 0, score = 0;
            int32_t identifier = 0;
            SearchModel* model = nullptr;
            if (MV_OSModelListResultEx(results.get(), i, &x, &y, &score, &identifier, &model) != MV_OK)
                x = y = score = identifier = 0;
            else if (model != nullptr) identifier = MV_OSModelGetIdentifier(model);
            c.hits.push_back({x, y, score, static_cast<double>(identifier)});
        }
        return code;
    });
    listUse.report = [](StepContext& c, int32_t code) {
        if (code != MV_OK) return code;
        for (const auto& [x, y, score, identifier] : c.hits) {
            pugi::xml_node found = c.result.append_child("Found");
            if (score < 10) continue;
            putPoint(found, x, y);
            found.append_attribute("Character").set_value(modelCharacter(static_cast<int32_t>(identifier)).c_str());
        }
        return code;
    };
    rows.push_back(std::move(listUse));

    StepRow image = makeRow("OSModelListImage", {}, [](StepContext& c) {
        int32_t width = 0, height = 0;
        return MV_OSModelListFontImage(c.D, c.program.modelList.get(), &width, &height);
    });
    image.prepare = [](StepContext& c) { c.program.deleteImage(c.D); };
    rows.push_back(std::move(image));

    // The list takes the model (as the letter X) only when the addition succeeds.
    rows.push_back(makeRow("OSAddModelToList", {}, [](StepContext& c) {
        const int32_t code = MV_OSModelListAddModel(c.program.modelList.out(), c.program.searchModel.get(), 88);
        if (code == MV_OK) c.program.searchModel.release();
        return code;
    }));
    rows.push_back(makeRow("OSClearModelList", {}, [](StepContext& c) { return c.program.modelList.reset(); }));

    // A cancelled chooser ends these with code 0 and no change.
    rows.push_back(makeRow("OSLoadModel", {}, [](StepContext& c) {
        return loadInto(c, kModelFilter, c.program.searchModel, MV_OSModelLoad);
    }));
    rows.push_back(makeRow("OSSaveModel", {}, [](StepContext& c) {
        const std::optional<std::string> name = c.program.ui.saveFile(c.program.paths.output, kModelFilter);
        if (!name) return int32_t{MV_OK};
        return MV_OSModelSave(c.program.searchModel.get(), withEnding(*name, ".mvmdl").c_str());
    }));
    rows.push_back(makeRow("OSLoadModelList", {}, [](StepContext& c) {
        return loadInto(c, kListFilter, c.program.modelList, MV_OSModelListLoad);
    }));
    rows.push_back(makeRow("OSSaveModelList", {}, [](StepContext& c) {
        const std::optional<std::string> name = c.program.ui.saveFile(c.program.paths.output, kListFilter);
        if (!name) return int32_t{MV_OK};
        return MV_OSModelListSave(c.program.modelList.get(), withEnding(*name, ".mvml").c_str());
    }));

    // A full turn in steps of 2 degrees; the first failing training call's
    // code is returned.
    StepRow train = makeRow("OSTrainModelOCX", {}, [](StepContext& c) {
        MVSearch& tool = c.program.searchTool;
        tool.Train(c.S, c.L, c.T, c.R, c.B);
        return tool.trainingFailure();
    });
    train.prepare = [](StepContext& c) {
        MVSearch& tool = c.program.searchTool;
        tool.AngleAccuracy = 2;
        tool.StartAngle = -180;
        tool.EndAngle = 180;
    };
    rows.push_back(std::move(train));

    StepRow useTool = makeRow("OSModelUseOCX", {{"MaximumNumberOfResults", kInt, 10}, {"MinimumScore", kInt, 50}},
                              [](StepContext& c) {
                                  MVSearch& tool = c.program.searchTool;
                                  tool.MaximumNumberOfResults = c.integer("MaximumNumberOfResults");
                                  tool.MinimumScore = c.integer("MinimumScore");
                                  tool.OptimumScore = 100;
                                  tool.StartAngle = 0;
                                  tool.EndAngle = 355;
                                  return tool.Use(c.S, c.L, c.T, c.R, c.B);
                              });
    useTool.report = [](StepContext& c, int32_t code) {
        MVSearch& tool = c.program.searchTool;
        for (int32_t i = 1; i <= tool.NumberOfResults(); ++i) {
            pugi::xml_node found = c.result.append_child("Found");
            tool.SelectedResult = i;
            if (tool.Score() > 9) {
                putInteger(found, "PointX", tool.ResultX());
                putInteger(found, "PointY", tool.ResultY());
            }
        }
        return code;
    };
    rows.push_back(std::move(useTool));
}

}  // namespace demo
