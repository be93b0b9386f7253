// search_model.cpp: training of grey-value models, coarse-to-fine matching,
// parameter sets and result lists, and their exports.
#include "search/search_model.h"

#include "blob/blob_engine.h"
#include "frame/live_records.h"
#include "geometry/shrink_expand.h"
#include "measure/angle_finding.h"
#include "measure/histogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mv {
namespace {

// newModel increments this before use, so the first model gets serial 1 and 0 is never handed out.
uint64_t nextSerial = 0;

// The registry calls this when image exports free a model's registered image:
// the model no longer owns it and refuses further use.
void modelImageReleased(void* owner) {
    auto* model = static_cast<SearchModel*>(owner);
    // With the pointer cleared, usableModel refuses the model and freeModel has no image left to
    // free; the decimated copy stays until then.
    model->image = nullptr;
    model->lost = true;
}

// Frees buffer and record; a null image is ignored. For a registered image the watch goes first,
// so that freeing it here is not reported back to modelImageReleased as a loss.
void freeRecord(MVImage* image, bool registered) {
    if (image == nullptr) return;
    if (registered) {
        unwatchImage(image);
        deallocateImage(image);
        unregisterImage(image);
    } else {
        deallocateImage(image);
    }
    delete image;
}

// Frees the record as an unregistered one, so a RecordOwner must give up its image with release()
// before adoptModelImage registers it.
struct RecordDeleter {
    void operator()(MVImage* image) const { freeRecord(image, false); }
};
using RecordOwner = std::unique_ptr<MVImage, RecordDeleter>;

}  // namespace

// The returned model is already in the live set and has no images yet. It has to end in freeModel,
// which takes it out of the set again.
SearchModel* newModel() {
    auto* model = new SearchModel{};
    model->serial = ++nextSerial;
    try {
        LiveRecords<SearchModel>::add(model);
    } catch (...) {
        // Adding to the live set can throw, and at this point nothing else holds the pointer.
        delete model;
        throw;
    }
    return model;
}

// An address can be reused once a model is deleted, so being in the live set does not prove it is
// the same model; the serial does. The set is asked first, so a stale pointer is not dereferenced.
bool liveModel(const SearchModel* model, uint64_t serial) {
    return LiveRecords<SearchModel>::contains(model) && model->serial == serial;
}

namespace {

// Compares how two records describe their memory, not the pixels: a record that was given another
// buffer or size differs, while new grey values in the same buffer go unnoticed.
bool sameRecord(const MVImage& a, const MVImage& b) {
    return a.data == b.data && a.width == b.width && a.height == b.height && a.planes == b.planes &&
           a.xInc == b.xInc && a.yInc == b.yInc && a.planeInc == b.planeInc && a.bufferSize == b.bufferSize &&
           a.flags == b.flags;
}

}  // namespace

// The order matters: the live set must accept the pointer before any member is read, and the image
// must be known to exist before it is compared with the snapshot taken by adoptModelImage.
bool usableModel(const SearchModel* model) {
    return LiveRecords<SearchModel>::contains(model) && !model->lost && model->image != nullptr &&
           model->image->data != nullptr && sameRecord(*model->image, model->imageAsMade);
}

void adoptModelImage(SearchModel* model, MVImage* image, bool registered) {
    if (registered) {
        registerImage(image);
        watchImage(image, modelImageReleased, model);
    }
    model->image = image;
    // Taken after registration, so any change registering makes to the record is part of the
    // snapshot. Taken earlier, such a change would make usableModel refuse the model.
    model->imageAsMade = *image;
    model->imageRegistered = registered;
}

// Three cases: an image already released (null) needs nothing more, an unchanged record is freed
// whole, and a rewritten record is left alone. The caller must have checked that the model is
// live.
void freeModel(SearchModel* model) {
    LiveRecords<SearchModel>::remove(model);
    if (model->image != nullptr && !sameRecord(*model->image, model->imageAsMade)) {
        // Rewritten by image exports: the record is no longer the model's, but
        // the buffer made for it is, once the record names other memory.
        unwatchImage(model->image);
        // The buffer's start is worked out from the snapshot, because the record now describes
        // other memory. If the record still names the same data, the buffer stays with the record
        // and must not be freed here.
        if (model->image->data != model->imageAsMade.data && (model->imageAsMade.flags & MV_FLAG_OWNED))
            std::free(bufferStart(&model->imageAsMade));
    } else
        freeRecord(model->image, model->imageRegistered);
    // The decimated image is never registered, whatever the state of the main image.
    freeRecord(model->decimatedImage, false);
    delete model;
}

// Copies one plane's rectangle into a new single-plane record that the caller owns. The rectangle
// is not checked against the source, so it must lie inside it. Returns null when the allocation
// fails; RecordOwner then frees the empty record.
MVImage* copyToRecord(const PlaneView& src, int32_t x, int32_t y, int32_t w, int32_t h) {
    RecordOwner record(new MVImage{});
    if (allocateImage(record.get(), w, h, 1) != MV_OK) return nullptr;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) record->data[r * record->yInc + c] = *src.at(x + c, y + r);
    return record.release();
}

// Expects the first entry of a list, as only that one is in the live set. Null is accepted and
// does nothing.
void freeResults(SearchResults* first) {
    if (first != nullptr) LiveRecords<SearchResults>::remove(first);
    while (first != nullptr) {
        // Read before the delete, since the link lives in the entry being freed.
        SearchResults* next = first->next;
        delete first;
        first = next;
    }
}

// Turns the records into a doubly linked list in vector order and empties the vector. No records
// give null and no entry in the live set.
SearchResults* linkResults(std::vector<std::unique_ptr<SearchResults>>& records) {
    if (records.empty()) return nullptr;
    // Done before anything is released: if adding throws, the vector still owns all records and
    // frees them.
    LiveRecords<SearchResults>::add(records.front().get());
    for (size_t k = 0; k < records.size(); ++k) {
        records[k]->previous = k > 0 ? records[k - 1].get() : nullptr;
        records[k]->next = k + 1 < records.size() ? records[k + 1].get() : nullptr;
    }
    SearchResults* first = records.front().get();
    for (auto& r : records) r.release();
    records.clear();
    return first;
}

// Describes a rectangle of one plane without copying: the view shares the source's pixels and
// increments and must not outlive them. The bounds are inclusive, so left 10 and right 19 give a
// width of 10.
MVImage planeRectRecord(const MVImage* src, int32_t p, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) {
    MVImage view = *src;
    view.data = pixelAt(src, left, top, p);
    view.width = right - left + 1;
    view.height = bottom - top + 1;
    view.planes = 1;
    // Without flags and parent the view claims no ownership of the source's buffer.
    view.flags = 0;
    view.parent = nullptr;
    return view;
}

bool decimate(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t factor, MVImage* out) {
    if (factor < 1 || right < left || bottom < top) return false;
    // The result is one pixel shorter than the number of whole blocks: 100 columns at factor 4
    // give 100 / 4 - 1 = 24, and at factor 1 they give 99. Seven columns at factor 4 give 0 and
    // are refused. The 64-bit sums keep extreme bounds from overflowing.
    const int64_t w = (int64_t{right} - left + 1) / factor - 1, h = (int64_t{bottom} - top + 1) / factor - 1;
    if (w <= 0 || h <= 0) return false;
    if (shrinkImage(src, out, left, top, right, bottom, factor) != MV_OK) return false;
    return out->data != nullptr && out->xInc == 1;
}

bool decimate(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t factor, WorkingImage& out) {
    return decimate(src, left, top, right, bottom, factor, out.get());
}

// Copies the inclusive window whole or not at all; it is never clipped to the plane. The bounds
// are 64-bit so that a caller's sums can be tested here before they are narrowed.
bool copyWindow(const PlaneView& plane, int64_t left, int64_t top, int64_t right, int64_t bottom,
                WorkingImage& out) {
    if (left < 0 || top < 0 || right < left || bottom < top || right >= plane.width ||
        bottom >= plane.height)
        return false;
    const auto w = static_cast<int32_t>(right - left + 1), h = static_cast<int32_t>(bottom - top + 1);
    if (out.allocate(w, h, 1) != MV_OK) return false;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* s = plane.at(static_cast<int32_t>(left), static_cast<int32_t>(top) + r);
        uint8_t* d = out->data + r * out->yInc;
        // Adjacent samples can be copied as a row; otherwise each sample is picked out at the
        // plane's step.
        if (plane.xStep == 1) {
            std::memcpy(d, s, static_cast<size_t>(w));
        } else {
            for (int32_t c = 0; c < w; ++c) d[c] = s[c * plane.xStep];
        }
    }
    return true;
}

// ---- Training ----

namespace {

// The worth of scale s: every sampling phase's decimation serves both as a
// trial model and as a test image (they all have the same size). A trial is
// worth its lowest score over the test phases; the first best phase is kept.
// Decimations smaller than 4 x 4 are worth 0 without any scan.
struct ScaleTrial {
    int32_t worth = 0;
    // Column and row offset of the kept phase, each from 0 to s - 1. trainModel hands them back to
    // decimate to make the same image again.
    int32_t u = 0, t = 0;
};

ScaleTrial tryScale(const MVImage* image, int32_t s) {
    ScaleTrial best;
    const int32_t W = image->width, H = image->height;
    if (s == 1) return best;  // the full model never fits a decimated test image
    // Each phase spans W - s columns, so this is the decimated size. With s = 4, W = 24 gives 20 /
    // 4 - 1 = 4 and passes, while W = 23 gives 3 and is refused.
    if ((W - s) / s - 1 < 4 || (H - s) / s - 1 < 4) return best;
    std::vector<WorkingImage> phases(static_cast<size_t>(s) * static_cast<size_t>(s));
    // Shifting both ends by u and t keeps all phases the same size. The largest shift, s - 1, ends
    // at column W - 2, still inside the image.
    for (int32_t t = 0; t < s; ++t)
        for (int32_t u = 0; u < s; ++u)
            if (!decimate(image, u, t, W + u - s - 1, H + t - s - 1, s, phases[static_cast<size_t>(t * s + u)]))
                return best;
    // Below every possible worth of 0 or more, so even a trial worth 0 replaces it and sets u and
    // t.
    best.worth = -1;
    for (int32_t t = 0; t < s; ++t)
        for (int32_t u = 0; u < s; ++u) {
            MVImage* trial = phases[static_cast<size_t>(t * s + u)].get();
            const ModelStats stats = modelStatistics(trial);
            int32_t worth = 100;
            for (auto& test : phases) {
                worth = std::min(worth, scanRecord(test.get(), stats, 102, nullptr).score);
                // Ties stop here too, which is what keeps the first best phase. With 80 as the
                // best so far, a trial scoring 95 and then 78 is dropped after its second test.
                if (worth <= best.worth) break;  // it can no longer win
            }
            if (worth > best.worth) best = {worth, u, t};
        }
    return best;
}

}  // namespace

// Picks the plane, checks its contrast, copies the rectangle, then lowers the scale from the
// requested one until the trial decimations score well enough. The finished model holds its own
// copies and no longer depends on src.
int32_t trainModel(MVImage* src, int32_t plane, SearchModel** model, int32_t left, int32_t top,
                   int32_t right, int32_t bottom, int32_t scale, int32_t minimumScaleScore) {
    if (model == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = CheckImage(src)) return rc;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    if (scale < 1) return MV_ERR_PARAMETERS;
    if (plane == -1) {
        // Unlike planeRectRecord this keeps the plane count, so that bestPlaneOf has all planes to
        // choose from. It writes its choice to `plane`.
        MVImage rect = *src;
        rect.data = pixelAt(src, left, top, 0);
        rect.width = right - left + 1;
        rect.height = bottom - top + 1;
        rect.flags = 0;
        rect.parent = nullptr;
        if (int32_t rc = bestPlaneOf(&rect, plane)) return rc;
    } else if (plane < 0 || plane >= src->planes) {
        return MV_ERR_PARAMETERS;
    }
    const MVImage view = planeRectRecord(src, plane, left, top, right, bottom);
    HistogramStats stats;
    histogramInfoRect(&view, 0, 0, 0, 0, 5, 95, stats);
    // The grey values between the two tails must span more than 32: tails at 100 and 132 are
    // refused, 100 and 133 pass.
    if (stats.rightTail - stats.leftTail <= 32) {
        *model = nullptr;
        return MV_ERR_PARAMETERS;
    }
    const int32_t W = view.width, H = view.height;
    // From here on coordinates count from the rectangle's corner, not from the source image's.
    RecordOwner image(copyToRecord(planeView(&view, 0), 0, 0, W, H));
    if (!image) return MV_ERR_INTERNAL;

    // Scales whose decimation is below 4 x 4 (W or H below 6 s) are worth 0,
    // which only a minimum of 0 or less accepts; skip them at once otherwise.
    int32_t s = scale;
    // For a 50 x 40 rectangle and a requested scale of 10, the search starts at 40 / 6 = 6. The
    // inner maximum keeps the start at 1 when a side is below 6.
    if (minimumScaleScore > 0) s = std::min(s, std::max(1, std::min(W, H) / 6));
    ScaleTrial kept;
    for (;; --s) {
        kept = tryScale(image.get(), s);
        // Scale 1 is accepted whatever its worth, which ends the loop. tryScale gives it 0, so
        // such a model has score 0 and useModel's coarse threshold becomes 0 as well.
        if (kept.worth >= minimumScaleScore || s == 1) break;
    }
    RecordOwner decimated(new MVImage{});
    // The result may stay empty for very small rectangles. useModel reads it only at scales above
    // 1 and tests its data first.
    decimate(image.get(), kept.u, kept.t, W + kept.u - s - 1, H + kept.t - s - 1, s, decimated.get());

    SearchModel* made = newModel();
    adoptModelImage(made, image.release(), true);
    made->decimatedImage = decimated.release();
    made->plane = plane;
    made->scale = s;
    made->score = kept.worth;
    made->identifier = 0;
    // The origin is added to every match position, so by default results name the model's middle
    // rather than its top left corner. MV_OSModelSetOrigin can move it.
    made->originX = W / 2;
    made->originY = H / 2;
    *model = made;
    return MV_OK;
}

// ---- Matching ----

namespace {

// Where useModel delivers its results; all pointers except `map` are required.
struct MatchOut {
    double* x;
    double* y;
    double* score;
    int32_t* count;
    SearchResults** results;
    MVImage** map;  // none: the map is a working image
};

// Gives the caller a new registered image of the map's size, or an empty one.
MVImage* deliverMap(MVImage** map, int32_t w, int32_t h) {
    if (map == nullptr) return nullptr;
    *map = createEmptyImage();
    // If this allocation fails, the caller still holds the empty image just created in *map and
    // only the return value tells of the failure.
    if (w > 0 && h > 0 && allocateImage(*map, w, h, 1) != MV_OK) return nullptr;
    return *map;
}

// Scans the decimated rectangle with the decimated model to get a score map, takes the map's blobs
// as candidates and rescans around each at full resolution. The outputs are reset before the other
// checks, so later errors leave zeros and null instead of old values.
int32_t useModel(MVImage* src, int32_t plane, SearchModel* model, const SearchParams* params,
                 int32_t left, int32_t top, int32_t right, int32_t bottom, const MatchOut& out) {
    if (out.x == nullptr || out.y == nullptr || out.score == nullptr || out.count == nullptr ||
        out.results == nullptr)
        return MV_ERR_PARAMETERS;
    *out.x = *out.y = *out.score = 0.0;
    *out.count = 0;
    *out.results = nullptr;
    if (out.map != nullptr) *out.map = nullptr;
    if (int32_t rc = CheckImage(src)) return rc;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    if (model == nullptr || params == nullptr) return MV_ERR_PARAMETERS;
    if (!usableModel(model)) return MV_ERR_INTERNAL;
    if (plane == -1) plane = model->plane;
    if (plane < 0 || plane >= src->planes) return MV_ERR_PARAMETERS;

    // Decimated even at scale 1: the rectangle then loses its last column and row.
    const MVImage view = planeRectRecord(src, plane, left, top, right, bottom);
    const int32_t N = model->scale;
    // At scale 1 the full model image is the pattern.
    const MVImage* coarseModel = N > 1 ? model->decimatedImage : model->image;
    WorkingImage decimated;
    const bool fits = coarseModel != nullptr && coarseModel->data != nullptr &&
                      decimate(&view, 0, 0, view.width - 1, view.height - 1, N, decimated);
    // Number of positions the pattern can take: a decimated width of 24 and a model width of 9
    // give 24 - 9 + 1 = 16.
    const int32_t mapW = fits ? decimated->width - coarseModel->width + 1 : 0;
    const int32_t mapH = fits ? decimated->height - coarseModel->height + 1 : 0;
    // A model that does not fit is no error: the call succeeds with no results and, if a map was
    // asked for, an empty one.
    if (mapW <= 0 || mapH <= 0) {
        deliverMap(out.map, 0, 0);
        return MV_OK;
    }
    WorkingImage workingMap;
    MVImage* map = out.map != nullptr ? deliverMap(out.map, mapW, mapH) : workingMap.get();
    if (map == nullptr) return MV_ERR_INTERNAL;
    // deliverMap has already allocated the caller's map; only the working map still needs its
    // memory.
    if (map == workingMap.get() && workingMap.allocate(mapW, mapH, 1) != MV_OK) return MV_ERR_INTERNAL;

    const ModelStats coarseStats = modelStatistics(coarseModel);
    const ScanBest coarse = scanRecord(decimated.get(), coarseStats, params->OptimumScore, map);
    const int32_t minimum = clampScore(params->MinimumScore);
    // The coarse scan is judged more mildly than the final result, in proportion to the score the
    // model reached in training: a model score of 80 and a minimum of 50 give 40.
    const int32_t threshold = model->score * minimum / 100;
    if (coarse.score < threshold) return MV_OK;

    // The one above the maximum is what lets the loop below notice too many results: with a
    // maximum of 10, an eleventh record raises the error.
    const int32_t inspected = params->OptimumScore >= 100 && truth(params->refine)
                                  ? 1000
                                  : params->MaximumNumberOfResults + 1;
    const BlobParams bp = candidateParams(threshold, inspected);
    BlobResultsOwner blobs = segmentBlobsCore(map, 0, 0, mapW - 1, mapH - 1, bp);

    // At scale 1 the map was already scanned with the full model, so a second scan is left out.
    const bool refine = N > 1 && truth(params->refine);
    ModelStats fullStats;
    if (refine) fullStats = modelStatistics(model->image);
    const PlaneView whole = planeView(src, plane);
    const int32_t mw = model->image->width, mh = model->image->height;
    std::vector<std::unique_ptr<SearchResults>> records;
    int32_t rc = MV_OK;
    int32_t bestScore = 0;
    int64_t bestX = 0, bestY = 0;
    for (Blob& blob : blobs->blobs) {
        int32_t score = 0, px = 0, py = 0;
        blobPeak(blob, map, blob.minX, blob.minY, score, px, py);
        // Map position to source position: at scale 4 with left = 100, px = 10 becomes 140.
        int64_t x = int64_t{N} * px + left, y = int64_t{N} * py + top;
        if (refine) {
            // The window starts one coarse pixel early. With N = 4, px = 10, left = 100 and a
            // model 32 wide, it covers columns 136 to 176, so the fine scan tries positions 136 to
            // 145 around the coarse 140. It is cut from the whole plane, so a refined match can
            // lie slightly outside the search rectangle.
            const int64_t cx = int64_t{N} * (px - 1) + left, cy = int64_t{N} * (py - 1) + top;
            WorkingImage window;
            // Beyond the right or bottom edge the window is not mapped: the
            // candidate keeps its coarse score and position.
            if (copyWindow(whole, std::max<int64_t>(cx, 0), std::max<int64_t>(cy, 0), cx + mw + 2 * N,
                           cy + mh + 2 * N, window)) {
                const ScanBest fine = scanRecord(window.get(), fullStats, params->OptimumScore, nullptr);
                score = fine.score;
                // Must use the same clamped start as the window, or matches near the left edge
                // would be shifted.
                x = fine.x + std::max<int64_t>(cx, 0);
                y = fine.y + std::max<int64_t>(cy, 0);
            }
        }
        x += model->originX;
        y += model->originY;
        // The full minimum applies here, not the milder coarse threshold, also to candidates that
        // kept their coarse score.
        if (score < minimum) continue;
        auto record = std::make_unique<SearchResults>();
        record->score = score;
        record->x = clampToInt32(x);
        record->y = clampToInt32(y);
        records.push_back(std::move(record));
        // The loop goes on, so the caller gets the complete list and the best match together with
        // the error, and the count may exceed the maximum.
        if (static_cast<int32_t>(records.size()) > params->MaximumNumberOfResults) rc = MV_ERR_TOO_MANY_RESULTS;
        // Strictly greater, so the first of equally good matches is reported.
        if (score > bestScore) {
            bestScore = score;
            bestX = clampToInt32(x);
            bestY = clampToInt32(y);
        }
    }
    // Read before linkResults, which empties the vector.
    const auto count = static_cast<int32_t>(records.size());
    *out.results = linkResults(records);
    *out.count = count;
    *out.x = static_cast<double>(bestX);
    *out.y = static_cast<double>(bestY);
    *out.score = bestScore;
    return rc;
}

// Only a list's first entry is accepted, since later entries are not in the live set. The handle
// is cleared, so a second call reports a parameter error.
int32_t deleteResults(SearchResults** results) {
    if (results == nullptr || *results == nullptr) return MV_ERR_PARAMETERS;
    if (!LiveRecords<SearchResults>::contains(*results)) return MV_ERR_INTERNAL;
    freeResults(*results);
    *results = nullptr;
    return MV_OK;
}

// MV_OSModelUse and its Single and First forms: fixed parameters, no map.
int32_t useSimple(MVImage* src, SearchModel* model, int32_t minimumScore, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, double* x, double* y, double* score, int32_t* count,
                  SearchResults** results, int32_t maximum, bool first) {
    const int32_t minimum = clampScore(minimumScore);
    // Order: maximum, minimum, optimum, refine. The First form lowers the optimum to the minimum
    // score; with the others, 100 and refine 1 select the limit of 1000 in useModel.
    const SearchParams params{maximum, minimum, first ? minimum : 100, 1};
    int32_t localCount = 0;
    SearchResults* local = nullptr;
    const bool keep = results != nullptr;
    // useModel insists on a count and a list, so callers that want neither get local ones.
    const int32_t rc = useModel(src, -1, model, &params, left, top, right, bottom,
                                {x, y, score, keep ? count : &localCount, keep ? results : &local, nullptr});
    // Exceeding the maximum is no error for these forms; a caller who keeps the list still gets
    // all of it.
    if (keep) return rc == MV_ERR_TOO_MANY_RESULTS ? MV_OK : rc;
    if (rc != MV_OK && rc != MV_ERR_TOO_MANY_RESULTS) return rc;
    return deleteResults(&local);
}

int32_t checkModel(const SearchModel* model) {
    if (model == nullptr) return MV_ERR_PARAMETERS;
    if (!usableModel(model)) return MV_ERR_INTERNAL;
    return MV_OK;
}

// The getters' value, -2 for none, -99 for a model that is not usable.
template <class Field>
int32_t modelField(const SearchModel* model, Field field) {
    if (model == nullptr) return -2;
    if (!usableModel(model)) return -99;
    return model->*field;
}

int32_t deleteModel(SearchModel** model) {
    if (model == nullptr || *model == nullptr) return MV_ERR_PARAMETERS;
    // Asks only for a live model, not a usable one, so a model that lost its image can still be
    // deleted.
    if (!LiveRecords<SearchModel>::contains(*model)) return MV_ERR_INTERNAL;
    freeModel(*model);
    *model = nullptr;
    return MV_OK;
}

// The index starts at 1 and is found by walking the links. An index below 1 or past the end
// returns MV_OK and leaves x, y and score as they were, so callers must set them beforehand to
// tell.
int32_t getResult(SearchResults* results, int32_t index, double* x, double* y, double* score) {
    if (results == nullptr) return MV_ERR_PARAMETERS;
    if (!LiveRecords<SearchResults>::contains(results)) return MV_ERR_INTERNAL;
    if (x == nullptr || y == nullptr || score == nullptr) return MV_ERR_PARAMETERS;
    if (index < 1) return MV_OK;
    SearchResults* r = results;
    for (int32_t k = 1; r != nullptr && k < index; ++k) r = r->next;
    if (r == nullptr) return MV_OK;
    *x = r->x;
    *y = r->y;
    *score = r->score;
    return MV_OK;
}

int32_t createSearchParams(SearchParams** params, int32_t maximum, int32_t minimum, int32_t optimum,
                           int32_t refine) {
    if (params == nullptr) return MV_ERR_PARAMETERS;
    // All three must lie in 1 to 100. `refine` is not checked, as useModel reads it through
    // truth().
    for (int32_t v : {maximum, minimum, optimum})
        if (v < 1 || v > 100) return MV_ERR_PARAMETERS;
    auto made = std::make_unique<SearchParams>(SearchParams{maximum, minimum, optimum, refine});
    // If adding throws, `made` still owns the parameter set and *params is untouched.
    LiveRecords<SearchParams>::add(made.get());
    *params = made.release();
    return MV_OK;
}

int32_t deleteSearchParams(SearchParams** params) {
    if (params == nullptr || *params == nullptr) return MV_ERR_PARAMETERS;
    // Removal doubles as the check: a handle that is not in the live set is refused before it is
    // dereferenced.
    if (!LiveRecords<SearchParams>::remove(*params)) return MV_ERR_INTERNAL;
    delete *params;
    *params = nullptr;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_OSModelTrain(MVImage* image, int32_t plane, SearchModel** model, int32_t left,
                               int32_t top, int32_t right, int32_t bottom, int32_t scale,
                               int32_t minimumScaleScore) {
    return guarded([&] { return trainModel(image, plane, model, left, top, right, bottom, scale, minimumScaleScore); });
}

MV_API int32_t MV_OSModelUse(MVImage* image, SearchModel* model, int32_t minimumScore, int32_t left,
                             int32_t top, int32_t right, int32_t bottom, double* x, double* y,
                             double* score, int32_t* count, SearchResults** results) {
    return guarded([&] {
        // Checked here because useSimple takes null results to mean that no list is wanted.
        if (results == nullptr || count == nullptr) return MV_ERR_PARAMETERS;
        return useSimple(image, model, minimumScore, left, top, right, bottom, x, y, score, count, results,
                         100, false);
    });
}

MV_API int32_t MV_OSModelUseSingle(MVImage* image, SearchModel* model, int32_t minimumScore,
                                   int32_t left, int32_t top, int32_t right, int32_t bottom, double* x,
                                   double* y, double* score) {
    return guarded([&] {
        return useSimple(image, model, minimumScore, left, top, right, bottom, x, y, score, nullptr, nullptr,
                         1, false);
    });
}

MV_API int32_t MV_OSModelUseFirst(MVImage* image, SearchModel* model, int32_t minimumScore,
                                  int32_t left, int32_t top, int32_t right, int32_t bottom, double* x,
                                  double* y, double* score) {
    return guarded([&] {
        return useSimple(image, model, minimumScore, left, top, right, bottom, x, y, score, nullptr, nullptr,
                         1, true);
    });
}

MV_API int32_t MV_OSModelUseEx(MVImage* image, MVImage** map, int32_t plane, SearchModel* model,
                               SearchParams* params, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, double* x, double* y, double* score, int32_t* count,
                               SearchResults** results) {
    return guarded([&] {
        // useModel could run without a map, but this export requires one.
        if (map == nullptr) return MV_ERR_PARAMETERS;
        // A null parameter set passes on to useModel, which refuses it after resetting the
        // outputs.
        if (params != nullptr && !LiveRecords<SearchParams>::contains(params)) return MV_ERR_INTERNAL;
        return useModel(image, plane, model, params, left, top, right, bottom, {x, y, score, count, results, map});
    });
}

MV_API int32_t MV_OSModelSetOrigin(SearchModel* model, int32_t x, int32_t y) {
    return guarded([&] {
        if (int32_t rc = checkModel(model)) return rc;
        // Any position is accepted, also outside the model. It affects later searches only, as
        // finished results already contain the origin they were made with.
        model->originX = x;
        model->originY = y;
        return MV_OK;
    });
}

MV_API int32_t MV_OSModelDelete(SearchModel** model) {
    return guarded([&] { return deleteModel(model); });
}

MV_API int32_t MV_OSModelGetIdentifier(SearchModel* model) {
    return guarded([&] { return modelField(model, &SearchModel::identifier); }, -99);
}

MV_API int32_t MV_OSModelGetPlane(SearchModel* model) {
    return guarded([&] { return modelField(model, &SearchModel::plane); }, -99);
}

MV_API int32_t MV_OSModelGetScale(SearchModel* model) {
    return guarded([&] { return modelField(model, &SearchModel::scale); }, -99);
}

MV_API int32_t MV_OSModelGetImage(SearchModel* model, MVImage** image) {
    return guarded([&] {
        // The caller's pointer must be null on entry. What it receives is the model's own image,
        // not a copy: it goes away with the model, and freeing it through the image exports makes
        // the model unusable by way of modelImageReleased.
        if (model == nullptr || image == nullptr || *image != nullptr) return MV_ERR_PARAMETERS;
        if (int32_t rc = checkModel(model)) return rc;
        *image = model->image;
        return MV_OK;
    });
}

MV_API int32_t MV_OSCreateSearchParams(SearchParams** params, int32_t maximumNumberOfResults,
                                       int32_t minimumScore, int32_t optimumScore, int32_t refine) {
    return guarded([&] {
        return createSearchParams(params, maximumNumberOfResults, minimumScore, optimumScore, refine);
    });
}

MV_API int32_t MV_OSDeleteSearchParams(SearchParams** params) {
    return guarded([&] { return deleteSearchParams(params); });
}

MV_API int32_t MV_OSGetResult(SearchResults* results, int32_t index, double* x, double* y, double* score) {
    return guarded([&] { return getResult(results, index, x, y, score); });
}

MV_API int32_t MV_OSDeleteResults(SearchResults** results) {
    return guarded([&] { return deleteResults(results); });
}

}  // extern "C"
