// search_tool.h: rotation-tolerant object search as an object: a model list
// trained over a range of angles, one search, then the hits read one by one.
#pragma once

#include "handles.h"

#include "morvane.h"
#include "morvanecv.h"

#include <cstdint>

namespace demo {

// Deleting a list through this handle also deletes its models.
inline int32_t deleteListAndModels(ModelList** list) { return MV_OSModelListDelete(list, -1); }
using ModelListHandle = ObjectHandle<ModelList, deleteListAndModels>;
using SearchModelHandle = ObjectHandle<SearchModel, MV_OSModelDelete>;
using SearchResultsHandle = ObjectHandle<SearchResults, MV_OSDeleteResults>;

class MVSearch {
public:
    int32_t AngleAccuracy = 5;
    int32_t StartAngle = 0, EndAngle = 0;
    int32_t MaximumNumberOfResults = 1;  // stored only
    int32_t MinimumScore = 50;
    int32_t OptimumScore = 100;  // stored only
    int32_t SelectedResult = 0;

    // Trains one model per angle from StartAngle to EndAngle in steps of
    // AngleAccuracy (one unturned model when it is 0); returns 0, or 2 for
    // more than 3600 angles (nothing trained). A region of all zeros takes
    // its centre and size from the whole image.
    int32_t Train(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Searches every trained angle; returns the search's code.
    int32_t Use(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);
    int32_t TrainCV(VSImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);
    int32_t UseCV(VSImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t NumberOfResults() const { return count_; }
    // The selected hit (from 1), rounded half to even; 0 outside the list.
    int32_t ResultX();
    int32_t ResultY();
    int32_t Score();

    ModelList* Models() const { return list_.get(); }
    int32_t lastCode() const { return lastCode_; }
    // The first failing call of the last training (0 when none failed).
    int32_t trainingFailure() const { return firstFailure_; }

private:
    // The selected hit's x, y and score, or zeros when it is not in the list.
    void selected(double& x, double& y, double& score);

    ModelListHandle list_;
    SearchResultsHandle results_;
    int32_t count_ = 0;
    int32_t lastCode_ = MV_OK;
    int32_t firstFailure_ = MV_OK;
};

}  // namespace demo
