// model_list.cpp: lists of search models, their search on the worker pool with
// merging and reading order, the font image, and their exports.
#include "search/model_list.h"

#include "blob/blob_engine.h"
#include "frame/live_records.h"
#include "search/worker_pool.h"

#include <algorithm>
#include <cstring>

namespace mv {
namespace {

// Keeps doubly linked lists of search models and searches an image for all of a list's models.
// Only a list's head is held in LiveRecords, so a new front entry must go through changeHead.
// Entries name a model by pointer and serial, so that a freed model is noticed before it is read.
// listSearch runs one job per model, scale by scale, merges overlapping hits and links them in
// reading order for listResult. This flag makes it run the jobs on the calling thread instead of
// the worker pool.
bool serialSearch = false;

// Positions count from 1; an index below 1 or past the end gives none.
ModelList* entryAt(ModelList* head, int32_t index) {
    if (index < 1) return nullptr;
    for (int32_t k = 1; head != nullptr; ++k, head = head->next)
        if (k == index) return head;
    return nullptr;
}

int32_t listLength(const ModelList* head) {
    int32_t n = 0;
    for (; head != nullptr; head = head->next) ++n;
    return n;
}

// The model of an entry while it lives and has its image, else none.
SearchModel* entryModel(const ModelList* entry) {
    // liveModel must come first: the model may have been freed since it was added, and usableModel
    // may only look at a live one.
    return liveModel(entry->model, entry->modelSerial) && usableModel(entry->model) ? entry->model : nullptr;
}

// Replaces the live head after an insertion or removal at the front.
void changeHead(ModelList** variable, ModelList* newHead) {
    if (*variable == newHead) return;
    if (*variable != nullptr) LiveRecords<ModelList>::remove(*variable);
    if (newHead != nullptr) LiveRecords<ModelList>::add(newHead);
    *variable = newHead;
}

// The serial is copied so that the entry can later be checked against the live models without
// trusting the pointer alone.
ModelList* newEntry(SearchModel* model) {
    auto* entry = new ModelList{};
    entry->model = model;
    entry->modelSerial = model->serial;
    return entry;
}

// Links `entry` in before `before` (none: at the end) and updates the head.
void insertEntry(ModelList** list, ModelList* entry, ModelList* before) {
    // The new entry's links are still null from its creation, which is right for a sole entry.
    if (*list == nullptr) {
        changeHead(list, entry);
        return;
    }
    // Appending walks to the tail and leaves the head as it is, so the live record does not
    // change.
    if (before == nullptr) {
        ModelList* last = *list;
        while (last->next != nullptr) last = last->next;
        last->next = entry;
        entry->previous = last;
        return;
    }
    entry->next = before;
    entry->previous = before->previous;
    // This uses before->previous to reach the left neighbour, so it has to run before the next
    // statement overwrites that link.
    if (before->previous != nullptr) before->previous->next = entry;
    before->previous = entry;
    if (before == *list) changeHead(list, entry);
}

// A null *list is allowed and means that the addition starts a new list; any other value must be a
// live head.
int32_t checkAddition(ModelList** list, const SearchModel* model) {
    if (list == nullptr || model == nullptr) return MV_ERR_PARAMETERS;
    if (*list != nullptr && !LiveRecords<ModelList>::contains(*list)) return MV_ERR_INTERNAL;
    if (!usableModel(model)) return MV_ERR_INTERNAL;
    return MV_OK;
}

int32_t addModel(ModelList** list, SearchModel* model, int32_t identifier) {
    if (int32_t rc = checkAddition(list, model)) return rc;
    ModelList* entry = newEntry(model);
    insertEntry(list, entry, nullptr);
    // The identifier is stored in the model, not in the entry: adding one model twice changes the
    // identifier seen through both entries. It is set last, so a failed addition leaves the model
    // as it was.
    model->identifier = identifier;
    return MV_OK;
}

// Position -1 compares the new identifier with each entry's identifier modulo
// 256, taken as its low byte (0..255) for negative identifiers too.
int32_t addModelAt(ModelList** list, int32_t* position, SearchModel* model, int32_t identifier) {
    if (position == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkAddition(list, model)) return rc;
    const int32_t n = listLength(*list);
    ModelList* before = nullptr;
    int32_t place = 0;
    const int32_t p = *position;
    // In an empty list every position below 2, negative ones included, means the first place.
    if (n == 0) {
        if (p >= 2) return MV_ERR_PARAMETERS;
        place = 1;
    } else if (p == -1) {
        place = 1;
        // Goes before the first entry with a greater identifier, so equal ones keep their order of
        // arrival. With 10, 20 and 30 in the list, a new 20 stops at 30 and gets place 3. Without
        // a greater one, `before` stays null and place ends at n + 1. The new identifier is not
        // reduced, so 300 goes to the end.
        for (ModelList* e = *list; e != nullptr; e = e->next, ++place) {
            const SearchModel* m = entryModel(e);
            if (m == nullptr) return MV_ERR_INTERNAL;
            if ((m->identifier & 0xFF) > identifier) {
                before = e;
                break;
            }
        }
    } else if (p == 0 || p == n + 1) {
        // Both 0 and n + 1 append; `before` stays null, and the caller gets the real place back.
        place = n + 1;
    } else if (p >= 1 && p <= n) {
        before = entryAt(*list, p);
        place = p;
    } else {
        return MV_ERR_PARAMETERS;
    }
    insertEntry(list, newEntry(model), before);
    model->identifier = identifier;
    *position = place;
    return MV_OK;
}

int32_t listModel(ModelList* list, int32_t index, SearchModel** model) {
    if (int32_t rc = checkList(list)) return rc;
    if (model == nullptr) return MV_ERR_PARAMETERS;
    ModelList* entry = entryAt(list, index);
    if (entry == nullptr) return MV_ERR_PARAMETERS;
    SearchModel* m = entryModel(entry);
    if (m == nullptr) return MV_ERR_INTERNAL;
    *model = m;
    return MV_OK;
}

int32_t deleteItem(ModelList** list, int32_t index, int32_t deleteModel) {
    if (list == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkList(*list)) return rc;
    ModelList* entry = entryAt(*list, index);
    if (entry == nullptr) return MV_ERR_PARAMETERS;
    // The successor becomes the live head before the entry is deleted, so the registry never keeps
    // a freed head. For a sole entry the successor is null and the list becomes empty.
    if (entry == *list) changeHead(list, entry->next);
    if (entry->previous != nullptr) entry->previous->next = entry->next;
    if (entry->next != nullptr) entry->next->previous = entry->previous;
    if (*list != nullptr) (*list)->previous = nullptr;
    // Another entry may refer to the same model; it then fails its serial check and counts as
    // dead. Without deletion the model stays with the caller.
    if (truth(deleteModel) && liveModel(entry->model, entry->modelSerial)) freeModel(entry->model);
    delete entry;
    return MV_OK;
}

// A null *list is an error here, not an empty success, because checkList refuses it.
int32_t deleteList(ModelList** list, int32_t deleteModels) {
    if (list == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkList(*list)) return rc;
    freeList(*list, truth(deleteModels));
    *list = nullptr;
    return MV_OK;
}

// Unlike the functions that use checkList, this accepts a null list and reports 0. Entries whose
// model has been freed are still counted.
int32_t countList(ModelList* list, int32_t* count) {
    if (count == nullptr) return MV_ERR_PARAMETERS;
    if (list != nullptr && !LiveRecords<ModelList>::contains(list)) return MV_ERR_INTERNAL;
    *count = listLength(list);
    return MV_OK;
}

// The two maxima may come from different models: 10 x 30 and 20 x 5 give 20 x 30. One dead model
// fails the whole call.
int32_t listExtent(ModelList* list, int32_t& width, int32_t& height) {
    if (int32_t rc = checkList(list)) return rc;
    width = height = 0;
    for (ModelList* e = list; e != nullptr; e = e->next) {
        const SearchModel* m = entryModel(e);
        if (m == nullptr) return MV_ERR_INTERNAL;
        width = std::max(width, m->image->width);
        height = std::max(height, m->image->height);
    }
    return MV_OK;
}

// Works on local values so that the caller's variables stay unchanged on failure.
int32_t extentExport(ModelList* list, int32_t* width, int32_t* height) {
    if (width == nullptr || height == nullptr) return MV_ERR_PARAMETERS;
    int32_t w = 0, h = 0;
    if (int32_t rc = listExtent(list, w, h)) return rc;
    *width = w;
    *height = h;
    return MV_OK;
}

// ---- List search ----

struct Hit {
    // One match, x and y in source coordinates with the model's origin already added.
    int32_t score = 0;
    int32_t x = 0, y = 0;
    const SearchModel* model = nullptr;
};

// One model's job: inputs read-only, its hits (or failure) written to the record.
struct ListJob {
    // `whole` covers the full source plane, not just the region, so the fine search may look past
    // the region's edges. left and top lead from region to source coordinates.
    PlaneView whole;
    const MVImage* decimated = nullptr;
    const SearchModel* model = nullptr;
    int32_t left = 0, top = 0;
    int32_t minimum = 0;
    int32_t stop = 100;
    bool bestOnly = false;
    std::vector<Hit> hits;
    bool failed = false;
};

// Searches in two stages: a coarse scan over the decimated region fills a score map, whose blobs
// give the candidates; each candidate is then scanned again at full size in a small window. Only
// the job is written, which lets jobs run side by side on the shared inputs.
void searchOneModel(ListJob& job) {
    const SearchModel& model = *job.model;
    // One below the minimum, because the later test is strict: a minimum of 70 gives 69, and a
    // fine score of 70 passes.
    int32_t t = job.minimum - 1;
    const int32_t N = model.scale;
    // At scale 1 the model image itself is the coarse model. At larger scales a missing decimated
    // image means no hits, not a failure.
    const MVImage* coarseModel = N > 1 ? model.decimatedImage : model.image;
    if (coarseModel == nullptr || coarseModel->data == nullptr) return;
    const int32_t mapW = job.decimated->width - coarseModel->width + 1;
    const int32_t mapH = job.decimated->height - coarseModel->height + 1;
    if (mapW <= 0 || mapH <= 0) return;
    WorkingImage map;
    if (map.allocate(mapW, mapH, 1) != MV_OK) {
        // A job has no return code; listSearch reads this flag after the run and turns it into
        // MV_ERR_INTERNAL.
        job.failed = true;
        return;
    }
    const ModelStats coarseStats = modelStatistics(coarseModel);
    const ScanBest coarse = scanRecord(job.decimated, coarseStats, job.stop, map.get());
    // The model's score is a percentage that lowers the demand on the coarse stage. With t 69 and
    // a model score of 80, 5520 / 100 gives a threshold of 55.
    const int32_t threshold = t * model.score / 100;
    if (coarse.score < threshold) return;
    const BlobParams bp = candidateParams(threshold, 500);
    BlobResultsOwner blobs = segmentBlobsCore(map.get(), 0, 0, mapW - 1, mapH - 1, bp);
    const ModelStats fullStats = modelStatistics(model.image);
    const int32_t mw = model.image->width, mh = model.image->height;
    Hit stored;
    bool haveStored = false;
    for (Blob& blob : blobs->blobs) {
        int32_t peak = 0, px = 0, py = 0;
        blobPeak(blob, map.get(), blob.minX, blob.minY, peak, px, py);
        // Maps the peak back to the source with a margin of two decimated pixels. With N 2, px 10
        // and left 100 the peak lies at 120 and the window starts at 116; its right end adds 4 * N
        // and the model width, which leaves room to search on both sides.
        const int64_t cx = int64_t{N} * (px - 2) + job.left, cy = int64_t{N} * (py - 2) + job.top;
        // Only the start is clamped; the far end still counts from cx and cy, so a window over the
        // left or top edge gets smaller instead of moving.
        const int64_t x0 = std::max<int64_t>(cx, 0), y0 = std::max<int64_t>(cy, 0);
        WorkingImage window;
        // A window beyond the right or bottom edge is not mapped: no hit.
        if (!copyWindow(job.whole, x0, y0, cx + 4 * N + mw, cy + 4 * N + mh, window)) continue;
        const ScanBest fine = scanRecord(window.get(), fullStats, 100, nullptr);
        if (fine.score <= t) continue;
        // fine.x counts from the window's real start, hence x0 and not cx. The sum is formed in 64
        // bits and clamped afterwards.
        const Hit hit{fine.score, clampToInt32(fine.x + x0 + model.originX),
                      clampToInt32(fine.y + y0 + model.originY), job.model};
        if (!job.bestOnly) {
            job.hits.push_back(hit);
        } else {
            // Raising t makes a later candidate win only with a strictly higher score, so the
            // first of equal hits stays.
            stored = hit;
            haveStored = true;
            t = fine.score;
        }
    }
    if (haveStored) job.hits.push_back(stored);
}

// Entry point for a worker. Exceptions end here and become the failed flag, and hits found before
// the exception are dropped.
void runListJob(void* arg) {
    auto& job = *static_cast<ListJob*>(arg);
    try {
        searchOneModel(job);
    } catch (...) {
        job.hits.clear();
        job.failed = true;
    }
}

// The box has inclusive corners, in 64 bits so that adding the model size to a clamped position
// cannot overflow.
struct Kept {
    Hit hit;
    int64_t boxLeft, boxTop, boxRight, boxBottom;
};

// Merging as the dispatcher does it: the horizontal margin comes from the
// height and the vertical one from the width, the test is asymmetric, a beaten
// hit still removes the kept hits that it beats or equals.
void mergeHit(std::vector<Kept>& kept, const Hit& hit) {
    const int64_t W = hit.model->image->width, H = hit.model->image->height;
    const Kept n{hit, hit.x, hit.y, int64_t{hit.x} + W - 1, int64_t{hit.y} + H - 1};
    // For a model 60 wide and 30 high mx is 5. Against a kept box from 0 to 59, a new hit at x 50
    // overlaps, since 55 <= 59, while one at x 55 does not, since 60 > 59.
    const int64_t mx = H / 6, my = W / 6;
    bool beaten = false;
    for (size_t k = 0; k < kept.size();) {
        const Kept& K = kept[k];
        const bool overlaps = n.boxRight - mx > K.boxLeft && n.boxLeft + mx <= K.boxRight &&
                              n.boxBottom - my > K.boxTop && n.boxTop + my <= K.boxBottom;
        // Only a strictly lower score is beaten; on a tie the newer hit replaces the kept one, so
        // the order of the calls affects the result.
        if (overlaps && hit.score < K.hit.score) {
            beaten = true;
        } else if (overlaps) {
            // Erasing moves the next element to index k, so k must not advance; K no longer refers
            // to the removed hit after this.
            kept.erase(kept.begin() + static_cast<ptrdiff_t>(k));
            continue;
        }
        ++k;
    }
    if (!beaten) kept.push_back(n);
}

// Lines top to bottom, left to right within a line, by insertion in kept order.
std::vector<Kept> readingOrder(const std::vector<Kept>& kept) {
    // The tallest model among the hits sets the tolerance for what counts as one line.
    int64_t hmax = 0;
    for (const Kept& k : kept) hmax = std::max<int64_t>(hmax, k.hit.model->image->height);
    std::vector<Kept> ordered;
    for (const Kept& q : kept) {
        // With hmax 20 and a hit at x 100, y 50 in place, one at x 10, y 60 goes before it, since
        // 60 < 70 and it lies further left. One at x 10, y 75 goes after it. Such a tolerance is
        // no strict ordering, so std::sort with this test would not be valid.
        auto at = std::find_if(ordered.begin(), ordered.end(), [&](const Kept& s) {
            return q.hit.y < s.hit.y - hmax || (q.hit.y < s.hit.y + hmax && q.boxLeft < s.boxLeft);
        });
        ordered.insert(at, q);
    }
    return ordered;
}

// All keeps each accepted candidate, Single the best one per model, not per list. First does as
// Single, but also ends a model's coarse scan once a score exceeds the minimum.
enum class ListMode { All, Single, First };

// Checks all arguments, then works scale by scale: decimate the region once, run the jobs of that
// scale and merge their hits. Count and results stay untouched when the image, region or list head
// is refused; later errors leave them at 0 and null.
int32_t listSearch(MVImage* src, int32_t plane, ModelList* list, int32_t minimumScore, int32_t left,
                   int32_t top, int32_t right, int32_t bottom, int32_t* count, SearchResults** results,
                   ListMode mode) {
    if (count == nullptr || results == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = CheckImage(src)) return rc;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkList(list)) return rc;
    *count = 0;
    *results = nullptr;
    // The whole list is checked before any job runs.
    bool scales[6] = {};
    for (ModelList* e = list; e != nullptr; e = e->next) {
        const SearchModel* m = entryModel(e);
        if (m == nullptr) return MV_ERR_INTERNAL;
        // Must precede the next line, because the scale is the index into `scales`.
        if (m->scale < 1 || m->scale > 5) return MV_ERR_PARAMETERS;
        scales[m->scale] = true;
    }
    // A plane of -1 takes the first model's plane; the loop below still demands the same plane of
    // all the others.
    if (plane == -1) plane = list->model->plane;
    if (plane < 0 || plane >= src->planes) return MV_ERR_PARAMETERS;
    for (ModelList* e = list; e != nullptr; e = e->next)
        if (e->model->plane != plane) return MV_ERR_PARAMETERS;

    const int32_t minimum = clampScore(minimumScore);
    const MVImage view = planeRectRecord(src, plane, left, top, right, bottom);
    std::vector<Kept> kept;
    // The order counts because of mergeHit: hits of smaller scales come later and so win ties
    // against overlapping hits of larger scales.
    for (int32_t s = 5; s >= 1; --s) {
        if (!scales[s]) continue;
        WorkingImage decimated;
        // A region that cannot be decimated at this scale yields no hits for its models, and the
        // search goes on.
        if (!decimate(&view, 0, 0, view.width - 1, view.height - 1, s, decimated)) continue;
        std::vector<ListJob> jobs;
        for (ModelList* e = list; e != nullptr; e = e->next) {
            if (e->model->scale != s) continue;
            ListJob job;
            job.whole = planeView(src, plane);
            job.decimated = decimated.get();
            job.model = e->model;
            job.left = left;
            job.top = top;
            job.minimum = minimum;
            job.stop = mode == ListMode::First ? minimum : 100;
            job.bestOnly = mode != ListMode::All;
            jobs.push_back(std::move(job));
        }
        // Lists the jobs by worker slot; with four slots, six jobs come as 0, 4, 1, 5, 2, 3.
        // Merging follows this fixed order and not the order in which threads finish, so serial
        // and pooled runs agree. The pointers require that `jobs` no longer grows.
        std::vector<ListJob*> slotOrder;
        for (size_t slot = 0; slot < kWorkerSlots; ++slot)
            for (size_t k = slot; k < jobs.size(); k += kWorkerSlots) slotOrder.push_back(&jobs[k]);
        if (serialSearch) {
            for (ListJob* job : slotOrder) runListJob(job);
        } else {
            WorkerBatch batch;
            for (ListJob& job : jobs) batch.queue(runListJob, &job);
            if (batch.run() != MV_OK) return MV_ERR_INTERNAL;
        }
        // One failed job fails the whole search, so the caller never gets a partial result.
        for (ListJob* job : slotOrder)
            if (job->failed) return MV_ERR_INTERNAL;
        for (ListJob* job : slotOrder)
            for (const Hit& hit : job->hits) mergeHit(kept, hit);
    }

    // Owned one by one until they are linked, so an exception while building frees those already
    // made.
    std::vector<std::unique_ptr<SearchResults>> records;
    for (const Kept& k : readingOrder(kept)) {
        auto r = std::make_unique<SearchResults>();
        r->score = k.hit.score;
        r->x = k.hit.x;
        r->y = k.hit.y;
        r->boxLeft = clampToInt32(k.boxLeft);
        r->boxTop = clampToInt32(k.boxTop);
        r->boxRight = clampToInt32(k.boxRight);
        r->boxBottom = clampToInt32(k.boxBottom);
        r->model = const_cast<SearchModel*>(k.hit.model);
        // Kept with the pointer so that listResult can tell whether the model still lives. The
        // identifier is copied and stays readable after the model is freed.
        r->modelSerial = k.hit.model->serial;
        r->identifier = k.hit.model->identifier;
        records.push_back(std::move(r));
    }
    // The count is taken before linkResults receives the vector, so it does not depend on what is
    // left in it.
    const auto n = static_cast<int32_t>(records.size());
    *results = linkResults(records);
    *count = n;
    return MV_OK;
}

int32_t listResult(SearchResults* results, int32_t index, double* x, double* y, double* score,
                   int32_t* identifier, SearchModel** model) {
    if (results == nullptr) return MV_ERR_PARAMETERS;
    if (!LiveRecords<SearchResults>::contains(results)) return MV_ERR_INTERNAL;
    if (x == nullptr || y == nullptr || score == nullptr || identifier == nullptr) return MV_ERR_PARAMETERS;
    SearchResults* r = results;
    // Stops at the end of the list. An index below 1 skips the loop and is caught by the next
    // test.
    for (int32_t k = 1; r != nullptr && k < index; ++k) r = r->next;
    // An index out of range sets only the identifier, to 0; the other outputs keep their values.
    if (index < 1 || r == nullptr) {
        *identifier = 0;
        return MV_ERR_INTERNAL;
    }
    *x = r->x;
    *y = r->y;
    *score = r->score;
    *identifier = r->identifier;
    // A model freed since the search is reported as null, and the call still succeeds.
    if (model != nullptr)
        *model = r->model != nullptr && liveModel(r->model, r->modelSerial) ? r->model : nullptr;
    return MV_OK;
}

// ---- Font image ----

int32_t fontImage(MVImage** image, ModelList* list, int32_t* cellWidth, int32_t* cellHeight) {
    // Draws all models side by side in one row of equal cells, in list order, replacing the image
    // passed in.
    if (image == nullptr || cellWidth == nullptr || cellHeight == nullptr) return MV_ERR_PARAMETERS;
    if (*image != nullptr && !IsRegisteredImage(*image)) return MV_ERR_INTERNAL;
    int32_t w = 0, h = 0;
    // Also proves that each entry has a live model with an image, which the copy loop at the end
    // relies on.
    if (int32_t rc = listExtent(list, w, h)) return rc;
    // A cell is one and a half times the largest model: 20 gives 30. 64 bits keep these products
    // and the total width exact until they are checked.
    const int64_t cw = int64_t{w} * 3 / 2, ch = int64_t{h} * 3 / 2;
    const int64_t n = listLength(list);
    const int64_t totalW = cw * n;
    *cellWidth = clampToInt32(cw);
    *cellHeight = clampToInt32(ch);
    // The old image is freed before the new size is checked, so MV_ERR_DIMENSIONS leaves *image
    // null while the cell size has already been written.
    if (*image != nullptr) {
        deallocateImage(*image);
        unregisterImage(*image);
        delete *image;
        *image = nullptr;
    }
    const int32_t planes = list->model->image->planes;
    int32_t yInc = 0, size = 0;
    // The limits are tested first because the casts in the libraryLayout call need values that fit
    // 32 bits.
    if (cw > INT32_MAX || ch > INT32_MAX || totalW > INT32_MAX ||
        !libraryLayout(static_cast<int32_t>(totalW), static_cast<int32_t>(ch), planes, yInc, size))
        return MV_ERR_DIMENSIONS;
    MVImage* made = createEmptyImage();
    *image = made;
    // If this fails, *image still holds the new empty record, which then belongs to the caller.
    if (int32_t rc = allocateImage(made, static_cast<int32_t>(totalW), static_cast<int32_t>(ch), planes)) return rc;
    // Fills every plane with 255, so the space around the models is white.
    std::memset(bufferStart(made), 255, static_cast<size_t>(made->bufferSize));
    int64_t k = 0;
    for (ModelList* e = list; e != nullptr; e = e->next, ++k) {
        const MVImage* m = e->model->image;
        // Centres the model in its cell: with cw 30, the third model, 10 wide, starts at 2 * 30 +
        // 10 = 70.
        const int64_t x0 = k * cw + (cw - m->width) / 2, y0 = (ch - m->height) / 2;
        for (int32_t y = 0; y < m->height; ++y)
            for (int32_t x = 0; x < m->width; ++x)
                for (int32_t p = 0; p < planes; ++p)
                    *pixelAt(made, static_cast<int32_t>(x0 + x), static_cast<int32_t>(y0 + y), p) =
                        *pixelAt(m, x, y, p);
    }
    return MV_OK;
}

}  // namespace

// Takes the head by reference, because the first append sets it and registers it as live.
ModelList* appendModel(ModelList*& head, SearchModel* model) {
    ModelList* entry = newEntry(model);
    insertEntry(&head, entry, nullptr);
    return entry;
}

// With models, one shared by two entries is freed once: after the first time its serial check
// fails.
void freeList(ModelList* head, bool withModels) {
    if (head != nullptr) LiveRecords<ModelList>::remove(head);
    while (head != nullptr) {
        // Read before the entry is deleted, since the link goes with it.
        ModelList* next = head->next;
        if (withModels && liveModel(head->model, head->modelSerial)) freeModel(head->model);
        delete head;
        head = next;
    }
}

// Besides stale pointers this refuses an entry from the middle of a list, as only heads are
// registered.
int32_t checkList(const ModelList* head) {
    if (head == nullptr) return MV_ERR_PARAMETERS;
    if (!LiveRecords<ModelList>::contains(head)) return MV_ERR_INTERNAL;
    return MV_OK;
}

// listSearch reads the flag anew for each scale, so set it between searches and not during one.
void setSerialListSearch(bool serial) { serialSearch = serial; }

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_OSModelListAddModel(ModelList** list, SearchModel* model, int32_t identifier) {
    return guarded([&] { return addModel(list, model, identifier); });
}

// `position` is both input and output: it returns the place actually taken, counted from 1.
MV_API int32_t MV_OSModelListAddModelEx(ModelList** list, int32_t* position, SearchModel* model,
                                        int32_t identifier) {
    return guarded([&] { return addModelAt(list, position, model, identifier); });
}

MV_API int32_t MV_OSModelListModel(ModelList* list, int32_t index, SearchModel** model) {
    return guarded([&] { return listModel(list, index, model); });
}

// deleteModel decides only about the model; the entry itself goes in either case, and *list
// changes when it was the first.
MV_API int32_t MV_OSModelListDeleteItem(ModelList** list, int32_t index, int32_t deleteModel) {
    return guarded([&] { return deleteItem(list, index, deleteModel); });
}

MV_API int32_t MV_OSModelListDelete(ModelList** list, int32_t deleteModels) {
    return guarded([&] { return deleteList(list, deleteModels); });
}

MV_API int32_t MV_OSModelListCount(ModelList* list, int32_t* count) {
    return guarded([&] { return countList(list, count); });
}

MV_API int32_t MV_OSModelListExtent(ModelList* list, int32_t* width, int32_t* height) {
    return guarded([&] { return extentExport(list, width, height); });
}

MV_API int32_t MV_OSModelListUse(MVImage* image, int32_t plane, ModelList* list, int32_t minimumScore,
                                 int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* count,
                                 SearchResults** results) {
    return guarded([&] {
        return listSearch(image, plane, list, minimumScore, left, top, right, bottom, count, results, ListMode::All);
    });
}

// Gives at most one hit per model, and merging may remove some of those.
MV_API int32_t MV_OSModelListUseSingle(MVImage* image, int32_t plane, ModelList* list,
                                       int32_t minimumScore, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, int32_t* count, SearchResults** results) {
    return guarded([&] {
        return listSearch(image, plane, list, minimumScore, left, top, right, bottom, count, results,
                          ListMode::Single);
    });
}

MV_API int32_t MV_OSModelListUseFirst(MVImage* image, int32_t plane, ModelList* list,
                                      int32_t minimumScore, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom, int32_t* count, SearchResults** results) {
    return guarded([&] {
        return listSearch(image, plane, list, minimumScore, left, top, right, bottom, count, results,
                          ListMode::First);
    });
}

MV_API int32_t MV_OSModelListResult(SearchResults* results, int32_t index, double* x, double* y,
                                    double* score, int32_t* identifier) {
    return guarded([&] { return listResult(results, index, x, y, score, identifier, nullptr); });
}

MV_API int32_t MV_OSModelListResultEx(SearchResults* results, int32_t index, double* x, double* y,
                                      double* score, int32_t* identifier, SearchModel** model) {
    return guarded([&] {
        // Checked here because listResult takes a null model to mean that the caller did not ask
        // for it.
        if (model == nullptr) return MV_ERR_PARAMETERS;
        return listResult(results, index, x, y, score, identifier, model);
    });
}

MV_API int32_t MV_OSModelListFontImage(MVImage** image, ModelList* list, int32_t* cellWidth,
                                       int32_t* cellHeight) {
    return guarded([&] { return fontImage(image, list, cellWidth, cellHeight); });
}

}  // extern "C"
