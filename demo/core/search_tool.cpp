// search_tool.cpp: the search object over model training, model lists and
// the list search.
#include "search_tool.h"

#include "region.h"

#include <cmath>

namespace demo {

// Trains a list of models from one image, each on a differently turned copy, then searches other
// images with that list and reads out a chosen hit. Train fills list_, Use needs it and fills
// results_ and count_, and the three getters fetch the hit numbered SelectedResult through
// selected. The CV variants convert their image first and then take the same path. Training goes
// on after a failed angle, so its outcome is read from trainingFailure() and not from the return
// value alone.
int32_t MVSearch::Train(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The old models and hits go first, so hits never outlive the list that produced them.
    list_.reset();
    results_.reset();
    count_ = 0;
    firstFailure_ = MV_OK;
    // The first call that fails is remembered for the caller.
    const auto note = [this](int32_t code) {
        lastCode_ = code;
        if (code != MV_OK && firstFailure_ == MV_OK) firstFailure_ = code;
        return code;
    };
    int64_t l = left, t = top, r = right, b = bottom;
    // The edges are inclusive, so a 640 x 480 image gives r = 639 and b = 479, and w and h come
    // out as 640 and 480 again. Only these locals change; the training calls still receive the
    // zeros.
    if (l == 0 && t == 0 && r == 0 && b == 0) r = int64_t{MV_ImageWidth(image)} - 1, b = int64_t{MV_ImageHeight(image)} - 1;
    const double w = static_cast<double>(r - l + 1), h = static_cast<double>(b - t + 1);
    const int32_t halfDiagonal = static_cast<int32_t>(roundHalfEven(std::sqrt(w * w + h * h) / 2));
    const auto addModel = [&](SearchModelHandle& model, int32_t identifier) {
        // The list owns a model once it is added; a failed addition frees it.
        if (note(MV_OSModelListAddModel(list_.out(), model.get(), identifier)) == MV_OK) model.release();
    };
    // Handled before the angle count below, which divides by the step.
    if (AngleAccuracy == 0) {
        SearchModelHandle model;
        if (note(MV_OSModelTrain(image, -1, model.out(), left, top, right, bottom, 5, 40)) == MV_OK) addModel(model, 0);
        return MV_OK;
    }
    ImageHandle copy;
    if (note(MV_CreateCopyImage(image, copy.out())) != MV_OK) return MV_OK;
    const int32_t cx = static_cast<int32_t>(roundHalfEven(static_cast<double>(l + r) / 2));
    const int32_t cy = static_cast<int32_t>(roundHalfEven(static_cast<double>(t + b) / 2));
    const int32_t radius = static_cast<int32_t>(roundHalfEven(halfDiagonal / 2.0));
    // Angles counted in 64 bits, so that an end near the 32-bit limit ends
    // the loop; at most one model per tenth of a degree of a full turn.
    const int64_t step = AngleAccuracy;
    const int64_t span = step > 0 ? int64_t{EndAngle} - StartAngle : int64_t{StartAngle} - EndAngle;
    // Both ends count: -10 to 10 in steps of 5 gives 20 / 5 + 1 = 5 angles. A step pointing away
    // from EndAngle makes span negative, so no model is trained.
    const int64_t angles = span < 0 ? 0 : span / (step > 0 ? step : -step) + 1;
    if (angles > 3600) return note(MV_ERR_PARAMETERS);
    // Stays -1 until a first model has been trained; a failed angle leaves it as it was.
    int32_t plane = -1;
    for (int64_t k = 0; k < angles; ++k) {
        const int32_t angle = static_cast<int32_t>(StartAngle + k * step);
        // Each turn starts from the untouched image, so smoothing does not build up from angle to
        // angle.
        if (note(MV_RotateCircleSmoothed(image, copy.out(), cx, cy, radius, angle)) != MV_OK) continue;
        SearchModelHandle model;
        if (note(MV_OSModelTrain(copy.get(), plane, model.out(), left, top, right, bottom, 5, 40)) != MV_OK)
            continue;
        // The next angle trains on the plane that this model chose.
        plane = MV_OSModelGetPlane(model.get());
        // The angle serves as the model's identifier in the list.
        addModel(model, angle);
    }
    return MV_OK;
}

int32_t MVSearch::Use(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    results_.reset();
    count_ = 0;
    int32_t count = 0;
    lastCode_ = MV_OSModelListUse(image, -1, list_.get(), MinimumScore, left, top, right, bottom, &count,
                                  results_.out());
    // count_ was cleared above, so after a failed search selected finds no hit to read.
    if (lastCode_ == MV_OK) count_ = count;
    return lastCode_;
}

int32_t MVSearch::TrainCV(VSImage* cv, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ImageHandle wrapped;
    lastCode_ = CVToMV(cv, wrapped.out());
    // Train's own codes replace the conversion's in lastCode_; the caller reads the outcome there,
    // as the return value is MV_OK either way.
    if (lastCode_ == MV_OK) Train(wrapped.get(), left, top, right, bottom);
    return MV_OK;
}

int32_t MVSearch::UseCV(VSImage* cv, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ImageHandle wrapped;
    lastCode_ = CVToMV(cv, wrapped.out());
    if (lastCode_ == MV_OK) Use(wrapped.get(), left, top, right, bottom);
    return MV_OK;
}

void MVSearch::selected(double& x, double& y, double& score) {
    x = y = score = 0;
    // Hits count from 1, so the default SelectedResult of 0 gives zeros and leaves lastCode_
    // alone.
    if (SelectedResult < 1 || SelectedResult > count_) return;
    double px = 0, py = 0, ps = 0;
    lastCode_ = MV_OSGetResult(results_.get(), SelectedResult, &px, &py, &ps);
    if (lastCode_ == MV_OK) x = px, y = py, score = ps;
}

int32_t MVSearch::ResultX() {
    double x, y, s;
    selected(x, y, s);
    return static_cast<int32_t>(roundHalfEven(x));
}

int32_t MVSearch::ResultY() {
    double x, y, s;
    selected(x, y, s);
    return static_cast<int32_t>(roundHalfEven(y));
}

int32_t MVSearch::Score() {
    double x, y, s;
    selected(x, y, s);
    return static_cast<int32_t>(roundHalfEven(s));
}

}  // namespace demo
