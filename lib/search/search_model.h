// search_model.h: the records of object search (models, parameter sets,
// result lists, model lists) and the routines that the search exports, the
// model lists and the model files share.
#pragma once

#include "blob/blob_engine.h"
#include "frame/frame.h"
#include "search/correlation.h"

#include <cstdint>
#include <memory>
#include <vector>

// A trained grey-value model. `image` and `decimatedImage` are records of the
// model's own; `image` is registered unless the model was read by
// MV_OSModelLoad, and the registry tells the model when image exports free it
// (the model is then lost: its exports give MV_ERR_INTERNAL). A record that
// image exports rewrote in place (new properties) no longer matches the copy
// kept at adoption: the model is lost too and leaves that record alone.
struct SearchModel {
    MVImage* image = nullptr;
    MVImage* decimatedImage = nullptr;
    int32_t plane = 0;
    int32_t scale = 1;
    int32_t score = 0;
    int32_t identifier = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    MVImage imageAsMade{};
    bool imageRegistered = false;
    bool lost = false;
    uint64_t serial = 0;  // never reused, so that a stale reference is told apart
};

struct SearchParams {
    int32_t MaximumNumberOfResults = 100;
    int32_t MinimumScore = 50;
    int32_t OptimumScore = 100;
    int32_t refine = 1;
};

// One record type serves both searches. A single-model search leaves the box
// and the model empty; a list search fills them and keeps the model's
// identifier, which stays readable after the model has gone.
struct SearchResults {
    int32_t score = 0;
    int32_t x = 0, y = 0;
    int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    SearchModel* model = nullptr;
    uint64_t modelSerial = 0;
    int32_t identifier = 0;
    SearchResults* previous = nullptr;
    SearchResults* next = nullptr;
};

// An entry of a model list; the list's handle is its first entry.
struct ModelList {
    SearchModel* model = nullptr;
    uint64_t modelSerial = 0;
    ModelList* previous = nullptr;
    ModelList* next = nullptr;
};

namespace mv {

// ---- Models ----
// A new live model (serial given) that owns nothing yet.
SearchModel* newModel();
// True while `model` is a live model with its image.
bool usableModel(const SearchModel* model);
// True while `model` is the live model of that serial (lost or not).
bool liveModel(const SearchModel* model, uint64_t serial);
// Hands `image` (registered or not) to the model as its full-resolution image.
void adoptModelImage(SearchModel* model, MVImage* image, bool registered);
// Frees what the model still owns and the record; removes it from the live set.
void freeModel(SearchModel* model);
// A new record with a copy of plane 0 of `src`'s w x h pixels at (x, y), in the
// library's layout (not registered).
MVImage* copyToRecord(const PlaneView& src, int32_t x, int32_t y, int32_t w, int32_t h);

// ---- Result lists ----
// Frees a result list from its first record.
void freeResults(SearchResults* first);
// Links the records into a live list and returns its first record (none for
// an empty vector); the caller's vector gives up the records.
SearchResults* linkResults(std::vector<std::unique_ptr<SearchResults>>& records);

// ---- Shared steps ----
// Clamps a minimum score to -1..101 before it is multiplied or lowered: every
// score lies in 0..100, so the results stay the same.
inline int32_t clampScore(int32_t score) { return score < -1 ? -1 : (score > 101 ? 101 : score); }
inline int32_t clampToInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}
// Plane p of the inclusive rectangle of `src` as a record of its own, sharing
// the pixels; neither registered nor linked.
MVImage planeRectRecord(const MVImage* src, int32_t p, int32_t left, int32_t top, int32_t right,
                        int32_t bottom);
// Decimates `src` (a one-plane record) by `factor` from (left, top) to (right,
// bottom) through the shrink routine into `out`. False when the decimation is
// empty or the shrink refuses the rectangle: the pattern does not fit.
bool decimate(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t factor, WorkingImage& out);
// Copies the inclusive window of a plane view into a packed working image;
// false when the window is empty or does not lie inside the view.
bool copyWindow(const PlaneView& plane, int64_t left, int64_t top, int64_t right, int64_t bottom,
                WorkingImage& out);

// The segmentation of a score map into candidates: values threshold..255,
// 8-connected, every area, at most `maxInspected` blobs.
inline BlobParams candidateParams(int32_t threshold, int32_t maxInspected) {
    BlobParams bp;
    bp.LowerThreshold = threshold;
    bp.UpperThreshold = 255;
    bp.MaxNumberBlobsInspected = maxInspected;
    bp.MaxTotalArea = 1000000;
    bp.MinArea = 1;
    bp.MaxArea = 1000000;
    bp.LinkRadius = 1;
    bp.reserved1 = 255;
    return bp;
}

// Trains a model (MV_OSModelTrain).
int32_t trainModel(MVImage* src, int32_t plane, SearchModel** model, int32_t left, int32_t top,
                   int32_t right, int32_t bottom, int32_t scale, int32_t minimumScaleScore);

}  // namespace mv
