// blob_segmentation.cpp: the one-pass run-length segmentation engine, its
// checked entry, and the parameter, segmentation and list exports.
#include "blob_engine.h"
#include "blob_handles.h"
#include "run_kernels.h"

#include "frame/rows.h"

#include <algorithm>
#include <vector>

namespace mv {
namespace {

// A blob while it is being grown. The runs of its last row (maxY) always form
// the tail of its run list; `lastRowPrev` is the run before that tail (-1 when
// the tail starts the list), where merged runs are inserted.
struct OpenBlob {
    // Rows and columns are inclusive. The area is kept as a running sum of run lengths, so it can
    // be smaller than the bounding box.
    int32_t minX, maxX, minY, maxY;
    int32_t area;
    int32_t firstRun, lastRun, lastRowPrev;
    int32_t parent;  // union-find link of the radius-1 linker; itself for a live blob
    int32_t openPrev, openNext;
    uint64_t order;  // opening order: the open list is sorted by it
};

// Ends run lists, the open list and the chain of free runs. Links are indices because the vectors
// holding runs and blobs reallocate as they grow, which would leave pointers dangling.
constexpr int32_t kNone = -1;

// The shared bookkeeping of both linkers: runs in an arena, open blobs in a
// list in opening order, and the closing walk with its limits.
class BlobBuilder {
public:
    // Both arguments are kept by reference, so they must outlive the builder.
    BlobBuilder(const BlobParams& params, BlobResults& results)
        : params_(params), results_(results) {}

    // Takes the head of the free chain before growing the arena, so runs of dropped blobs are
    // reused. The push may move the arena: hold indices across this call, not references.
    int32_t newRun(int32_t x0, int32_t x1, int32_t y) {
        std::vector<BlobRun>& runs = results_.runs;
        if (freeRuns_ != kNone) {
            const int32_t r = freeRuns_;
            freeRuns_ = runs[static_cast<size_t>(r)].next;
            runs[static_cast<size_t>(r)] = {x0, x1, y, kNone};
            return r;
        }
        runs.push_back({x0, x1, y, kNone});
        return static_cast<int32_t>(runs.size() - 1);
    }

    // A new blob holding `run` alone, at the tail of the open list.
    int32_t open(int32_t run) {
        // Ids are recycled, so a smaller id does not mean an older blob; `order` carries the age.
        // Growing blobs_ also invalidates references obtained earlier from blob().
        const BlobRun& r = results_.runs[static_cast<size_t>(run)];
        int32_t id;
        if (!freeIds_.empty()) {
            id = freeIds_.back();
            freeIds_.pop_back();
        } else {
            id = static_cast<int32_t>(blobs_.size());
            blobs_.emplace_back();
        }
        // The run is its own last row and starts the list, hence kNone for lastRowPrev. Being its
        // own parent makes the blob a union-find root.
        blobs_[static_cast<size_t>(id)] = {r.x0,  r.x1,      r.y,       r.y,   r.x1 - r.x0 + 1,
                                           run,   run,       kNone,     id,    openTail_,
                                           kNone, nextOrder_++};
        if (openTail_ != kNone)
            blobs_[static_cast<size_t>(openTail_)].openNext = id;
        else
            openHead_ = id;
        openTail_ = id;
        return id;
    }

    // Appends `run` (of row y) to blob b.
    void take(int32_t b, int32_t run) {
        OpenBlob& blob = blobs_[static_cast<size_t>(b)];
        const BlobRun& r = results_.runs[static_cast<size_t>(run)];
        // This must come before lastRun changes. If a blob ends with run 0 in row 4 and takes run
        // 3 of row 5, lastRowPrev becomes 0; taking run 4 of row 5 leaves it at 0. minY needs no
        // update because rows arrive top to bottom.
        if (r.y != blob.maxY) blob.lastRowPrev = blob.lastRun;
        results_.runs[static_cast<size_t>(blob.lastRun)].next = run;
        blob.lastRun = run;
        blob.minX = std::min(blob.minX, r.x0);
        blob.maxX = std::max(blob.maxX, r.x1);
        blob.maxY = r.y;
        blob.area += r.x1 - r.x0 + 1;
    }

    // Moves blob b into the taker t (which has just taken a run of its last
    // row): b's runs go in front of t's last-row runs, b leaves the open list.
    void merge(int32_t t, int32_t b) {
        OpenBlob& taker = blobs_[static_cast<size_t>(t)];
        OpenBlob& gone = blobs_[static_cast<size_t>(b)];
        std::vector<BlobRun>& runs = results_.runs;
        // `link` is the field that points at the first run of the taker's last row, so the splice
        // takes constant time whatever the list lengths. Ahead of that tail the joined list need
        // not be in row order.
        int32_t& link = taker.lastRowPrev == kNone
                            ? taker.firstRun
                            : runs[static_cast<size_t>(taker.lastRowPrev)].next;
        runs[static_cast<size_t>(gone.lastRun)].next = link;
        link = gone.firstRun;
        // If b ended in an earlier row, the tail now starts right after b's last run: 0 (row 4), 3
        // (row 5) joined with 1 (row 4) gives 0, 1, 3 and lastRowPrev 1. If both end in the same
        // row, b's last-row runs join the tail, which then starts after b's own lastRowPrev; when
        // b has none, all its runs lie in that row and the taker's value still fits.
        if (gone.maxY < taker.maxY)
            taker.lastRowPrev = gone.lastRun;
        else if (gone.lastRowPrev != kNone)
            taker.lastRowPrev = gone.lastRowPrev;
        taker.area += gone.area;
        taker.minX = std::min(taker.minX, gone.minX);
        taker.maxX = std::max(taker.maxX, gone.maxX);
        taker.minY = std::min(taker.minY, gone.minY);
        // Pieces of the row above or the current row may still name b as owner; find() leads them
        // to t through this link until release() cuts it.
        gone.parent = t;
        unlinkOpen(b);
    }

    // Closes, in open-list order, every blob whose last row is at most
    // `lastRow`; false when a limit stopped the walk.
    bool closeUpTo(int64_t lastRow) {
        // The limits are tested after a blob is listed, so the one that passes a limit stays in
        // the results: with a count limit of 10000 the walk stops once 10001 are listed. Blobs
        // dropped by the area test do not trigger a stop.
        for (int32_t b = openHead_; b != kNone;) {
            const int32_t next = blobs_[static_cast<size_t>(b)].openNext;
            if (blobs_[static_cast<size_t>(b)].maxY <= lastRow) {
                unlinkOpen(b);
                const bool listed = finish(b);
                // The id may be handed out again by the next open(), so by now no owner entry or
                // open-list link may depend on it.
                freeIds_.push_back(b);
                if (listed && (results_.totalArea > params_.MaxTotalArea ||
                               results_.count > params_.MaxNumberBlobsInspected))
                    return false;
            }
            b = next;
        }
        return true;
    }

    // The final closing after the rows: only the total area stops it, and the
    // blobs still open then are dropped.
    void closeAll() {
        // Blobs are neither unlinked nor recycled here, so the builder is finished afterwards. It
        // also runs after closeUpTo stopped early, so blobs left open by a count stop are still
        // tested and can be listed.
        for (int32_t b = openHead_; b != kNone; b = blobs_[static_cast<size_t>(b)].openNext)
            if (finish(b) && results_.totalArea > params_.MaxTotalArea) return;
    }

    OpenBlob& blob(int32_t b) { return blobs_[static_cast<size_t>(b)]; }
    int32_t openHead() const { return openHead_; }
    int32_t find(int32_t b) {
        while (blobs_[static_cast<size_t>(b)].parent != b) {
            // Path halving: each step points the node at its grandparent, which shortens later
            // lookups without a second pass.
            int32_t& up = blobs_[static_cast<size_t>(b)].parent;
            up = blobs_[static_cast<size_t>(up)].parent;
            b = up;
        }
        return b;
    }
    // A merged blob's record may be reused once nothing refers to it.
    void release(int32_t b) {
        // Resetting the parent cuts the path to the taker, so stored owners must be resolved with
        // find() first.
        blobs_[static_cast<size_t>(b)].parent = b;
        freeIds_.push_back(b);
    }

private:
    // The blob's own links are left as they are; finish() can still read the record afterwards,
    // and it stays intact until its id is reused.
    void unlinkOpen(int32_t b) {
        OpenBlob& blob = blobs_[static_cast<size_t>(b)];
        if (blob.openPrev != kNone)
            blobs_[static_cast<size_t>(blob.openPrev)].openNext = blob.openNext;
        else
            openHead_ = blob.openNext;
        if (blob.openNext != kNone)
            blobs_[static_cast<size_t>(blob.openNext)].openPrev = blob.openPrev;
        else
            openTail_ = blob.openPrev;
    }

    // The area test; an accepted blob joins the results list, the runs of a
    // dropped one return to the arena. True when the blob was listed.
    bool finish(int32_t b) {
        const OpenBlob& open = blobs_[static_cast<size_t>(b)];
        // MinArea is inclusive and MaxArea exclusive: with 10 and 100, areas 10 to 99 are listed.
        if (open.area < params_.MinArea || open.area >= params_.MaxArea) {
            // The whole run list goes onto the free chain in one step: its last run points to the
            // old head and its first run becomes the new one.
            results_.runs[static_cast<size_t>(open.lastRun)].next = freeRuns_;
            freeRuns_ = open.firstRun;
            return false;
        }
        Blob& listed = results_.blobs.emplace_back();
        listed.minX = open.minX;
        listed.maxX = open.maxX;
        listed.minY = open.minY;
        listed.maxY = open.maxY;
        listed.area = open.area;
        listed.firstRun = open.firstRun;
        listed.lastRun = open.lastRun;
        listed.results = &results_;
        // The index is zero-based and equals the position in results_.blobs; blobNext relies on
        // that to find the neighbour.
        listed.index = results_.count;
        ++results_.count;
        results_.totalArea += open.area;
        return true;
    }

    const BlobParams& params_;
    BlobResults& results_;
    std::vector<OpenBlob> blobs_;
    std::vector<int32_t> freeIds_;
    int32_t freeRuns_ = kNone;
    int32_t openHead_ = kNone, openTail_ = kNone;
    uint64_t nextOrder_ = 0;
};

// The rows of the rectangle as runs: bounds[2i], bounds[2i + 1] are the image
// columns of run i of the current row.
class RowCutter {
public:
    // Members initialise in declaration order, so n_ is set before bounds_ uses it. Runs separated
    // by a gap number at most (n + 1) / 2, two bounds each: 5 pixels give at most 3 runs, which
    // need 6 entries.
    RowCutter(const MVImage* image, int32_t left, int32_t right, const BlobParams& params)
        : view_(planeView(image, 0)), left_(left), n_(right - left + 1),
          bounds_(static_cast<size_t>(n_) + 1), cut_(cutRunsKernel()), gather_(gatherThirdsKernel()) {
        // Decided on the raw thresholds, because clamping alone would turn a range of 300 to 400
        // into 255 to 255 and could select pixels.
        empty_ = params.LowerThreshold > params.UpperThreshold || params.LowerThreshold > 255 ||
                 params.UpperThreshold < 0;
        lo_ = static_cast<uint8_t>(std::clamp(params.LowerThreshold, 0, 255));
        hi_ = static_cast<uint8_t>(std::clamp(params.UpperThreshold, 0, 255));
        // Pixels that lie next to each other are cut straight from the image row; other layouts
        // are first packed into this buffer.
        if (view_.xStep != 1) line_.resize(static_cast<size_t>(n_));
    }
    bool empty() const { return empty_; }
    int32_t cut(int32_t y) {
        const uint8_t* row = view_.at(left_, y);
        if (view_.xStep == 3) {
            gather_(row, n_, line_.data());
            row = line_.data();
        } else if (view_.xStep != 1) {
            for (int32_t x = 0; x < n_; ++x) line_[static_cast<size_t>(x)] = row[static_cast<ptrdiff_t>(x) * view_.xStep];
            row = line_.data();
        }
        const int32_t count = cut_(row, n_, lo_, hi_, bounds_.data());
        // The kernel works on a row that starts at column 0. With left = 100, a run 2 to 5 becomes
        // 102 to 105.
        for (int32_t i = 0; i < 2 * count; ++i) bounds_[static_cast<size_t>(i)] += left_;
        return count;
    }
    int32_t x0(int32_t i) const { return bounds_[static_cast<size_t>(2 * i)]; }
    int32_t x1(int32_t i) const { return bounds_[static_cast<size_t>(2 * i + 1)]; }

private:
    PlaneView view_;
    int32_t left_, n_;
    std::vector<int32_t> bounds_;
    std::vector<uint8_t> line_;
    CutRuns cut_;
    GatherThirds gather_;
    uint8_t lo_ = 0, hi_ = 0;
    bool empty_ = false;
};

// Radius 1 (8-connectivity): a run links to exactly the blobs that own a run of
// the row above touching it, so a sweep over that row finds them; owners are
// union-find roots, and the taker is the linked blob opened first.
void linkRadiusOne(BlobBuilder& build, RowCutter& rows, int32_t top, int32_t bottom) {
    struct Piece {
        int32_t x0, x1, owner;
    };
    // `above` and `here` hold the runs of two adjacent rows, left to right. `merged` collects ids
    // whose release must wait until the row is done.
    std::vector<Piece> above, here;
    std::vector<int32_t> linked, merged;
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t count = rows.cut(y);
        here.clear();
        // k only moves right, since runs come in column order. A run above ending at 4 still
        // touches one starting at 5 or at 5 diagonally; for a run starting at 6 it is skipped. The
        // inner loop uses its own j because one wide run above may touch several runs here.
        size_t k = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x0 = rows.x0(i), x1 = rows.x1(i);
            const int32_t run = build.newRun(x0, x1, y);
            while (k < above.size() && above[k].x1 < x0 - 1) ++k;
            linked.clear();
            for (size_t j = k; j < above.size() && above[j].x0 <= x1 + 1; ++j) {
                // The owner may have been merged earlier in this same row, so it is resolved
                // again. Two arms of one blob give the same root, and listing it twice would merge
                // the blob into itself.
                const int32_t root = build.find(above[j].owner);
                if (std::find(linked.begin(), linked.end(), root) == linked.end())
                    linked.push_back(root);
            }
            int32_t owner;
            if (linked.empty()) {
                owner = build.open(run);
            } else {
                // Sorted by opening order rather than by id, as recycled ids say nothing about
                // age.
                if (linked.size() > 1)
                    std::sort(linked.begin(), linked.end(), [&](int32_t a, int32_t b) {
                        return build.blob(a).order < build.blob(b).order;
                    });
                owner = linked[0];
                // The run is taken before merging, because merge() expects the taker's last row to
                // be the current one when it splices.
                build.take(owner, run);
                for (size_t j = 1; j < linked.size(); ++j) {
                    build.merge(owner, linked[j]);
                    merged.push_back(linked[j]);
                }
            }
            here.push_back({x0, x1, owner});
        }
        if (!merged.empty()) {
            // Every owner in the new row is resolved before the first release, since release()
            // breaks the chains that find() follows. The old row is no longer needed and is
            // overwritten on the next pass.
            for (Piece& piece : here) piece.owner = build.find(piece.owner);
            for (int32_t b : merged) build.release(b);
            merged.clear();
        }
        std::swap(above, here);
        // A blob that gained no run in row y cannot touch row y + 1, so it is complete. Owners in
        // `above` all have a run in row y and therefore stay open.
        if (!build.closeUpTo(int64_t{y} - 1)) return;
    }
}

// Any other radius: the steps as they stand. Each run walks the open list and
// tests the runs of each blob's two most recent rows, kept per blob.
void linkAnyRadius(BlobBuilder& build, RowCutter& rows, int32_t top, int32_t bottom,
                   int64_t radius, const std::vector<BlobRun>& runs) {
    // Indexed by blob id. Growing this outer vector invalidates references from recentOf, so ids
    // must already have an entry where two references are held at once.
    std::vector<std::vector<int32_t>> recent;
    auto recentOf = [&](int32_t b) -> std::vector<int32_t>& {
        if (recent.size() <= static_cast<size_t>(b)) recent.resize(static_cast<size_t>(b) + 1);
        return recent[static_cast<size_t>(b)];
    };
    auto linkedTo = [&](int32_t b, int64_t x0, int64_t x1, int64_t y) {
        const OpenBlob& blob = build.blob(b);
        // A cheap bounding-box test before the runs are scanned. The 64-bit radius keeps these
        // sums from overflowing for large values.
        if (x1 < blob.minX - radius || x0 > blob.maxX + radius) return false;
        // In image row 0 no run links to another, so each opens its own blob even when the gap
        // lies within the radius. A rectangle starting lower down does not meet this case.
        if (y == 0) return false;
        for (int32_t q : recentOf(b)) {
            const BlobRun& r = runs[static_cast<size_t>(q)];
            // With a radius of zero or less nothing links: rows above are out of reach, and runs
            // of one row do not overlap.
            if (r.y >= y - radius && r.x1 >= x0 - radius && r.x0 <= x1 + radius) return true;
        }
        return false;
    };
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t count = rows.cut(y);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t run = build.newRun(rows.x0(i), rows.x1(i), y);
            int32_t taker = kNone;
            for (int32_t b = build.openHead(); b != kNone;) {
                // Read before the body, because a merge takes b off the open list.
                const int32_t next = build.blob(b).openNext;
                if (linkedTo(b, rows.x0(i), rows.x1(i), y)) {
                    if (taker == kNone) {
                        // The open list is in opening order, so the first match is the oldest
                        // linked blob and no sort is needed.
                        taker = b;
                        std::vector<int32_t>& mine = recentOf(b);
                        // Read before take() moves maxY. If the blob ended in row 7, a run in row
                        // 8 keeps the row 7 runs and drops older ones, a run in row 9 clears the
                        // list, and a further run in row 7 keeps it all.
                        const int32_t lastRow = build.blob(b).maxY;
                        if (y == int64_t{lastRow} + 1)
                            std::erase_if(mine, [&](int32_t q) { return runs[static_cast<size_t>(q)].y != lastRow; });
                        else if (y != lastRow)
                            mine.clear();
                        mine.push_back(run);
                        build.take(b, run);
                    } else {
                        // Both blobs got their entries when they were opened, so the second lookup
                        // does not resize `recent` and the first reference stays valid.
                        std::vector<int32_t>& theirs = recentOf(b);
                        std::vector<int32_t>& mine = recentOf(taker);
                        for (int32_t q : theirs)
                            if (runs[static_cast<size_t>(q)].y >= y - 1) mine.push_back(q);
                        // Emptied and released at once: unlike the radius-1 linker, no row of
                        // owners refers to the id here.
                        theirs.clear();
                        build.merge(taker, b);
                        build.release(b);
                    }
                }
                b = next;
            }
            if (taker == kNone) {
                const int32_t b = build.open(run);
                // assign() replaces whatever an earlier blob with the same recycled id left
                // behind.
                recentOf(b).assign(1, run);
            }
        }
        // Row y + 1 reaches back to row y + 1 - radius, so anything ending before that is
        // complete. After row 10 with radius 3, blobs ending in row 7 or earlier close; row 11 can
        // still reach row 8.
        if (!build.closeUpTo(int64_t{y} - radius)) return;
    }
}

}  // namespace

BlobResultsOwner segmentBlobsCore(const MVImage* image, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom, const BlobParams& params) {
    auto results = std::make_unique<BlobResults>();
    RowCutter rows(image, left, right, params);
    // An empty threshold range yields a valid result with no blobs, and no pixel is read.
    if (rows.empty()) return results;
    BlobBuilder build(params, *results);
    if (params.LinkRadius == 1)
        linkRadiusOne(build, rows, top, bottom);
    else
        linkAnyRadius(build, rows, top, bottom, params.LinkRadius, results->runs);
    // Needed after an early return of the linkers as well as after the last row.
    build.closeAll();
    return results;
}

int32_t segmentBlobs(const MVImage* image, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, const BlobParams* params, BlobResultsOwner& out) {
    // Four zeros select the whole image. An image without width or height gives -1 here and is
    // then refused by the range checks. `image` must not be null.
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        right = std::max(image->width, 0) - 1;
        bottom = std::max(image->height, 0) - 1;
    }
    // The right and bottom edges are inclusive, yet must be greater than left and top, so a
    // rectangle one column or one row wide is refused, including a whole image of that size.
    if (left < 0 || left >= image->width || left >= right || top < 0 || top >= image->height ||
        top >= bottom || params == nullptr)
        return MV_ERR_PARAMETERS;
    if (right >= image->width || bottom >= image->height || image->data == nullptr)
        return MV_ERR_PARAMETERS;
    // Areas and sums of areas are 32-bit; wrapped images with overlapping
    // lines could otherwise describe more pixels than that.
    if (int64_t{right - left + 1} * (int64_t{bottom} - top + 1) > INT32_MAX) return MV_ERR_PARAMETERS;
    // `out` is assigned on success alone; the error returns leave it as it was.
    out = segmentBlobsCore(image, left, top, right, bottom, *params);
    return MV_OK;
}

namespace {

BlobParams defaultParams(int32_t lower, int32_t upper) {
    BlobParams p;
    p.LowerThreshold = lower;
    p.UpperThreshold = upper;
    p.MaxNumberBlobsInspected = 10000;
    p.MaxTotalArea = 100000000;
    p.MinArea = 10;
    p.MaxArea = 100000000;
    // Radius 1 selects the row-sweep linker rather than the walk over all open blobs.
    p.LinkRadius = 1;
    return p;
}

int32_t setParams(BlobParams** handle, const BlobParams& values) {
    if (handle == nullptr) return MV_ERR_INTERNAL;
    if (*handle == nullptr) {
        auto record = std::make_unique<BlobParams>();
        // Registered while the unique_ptr still owns it, so an exception from add() does not leak
        // the record. An existing live record is overwritten in place and keeps its address.
        LiveRecords<BlobParams>::add(record.get());
        *handle = record.release();
    } else if (!LiveRecords<BlobParams>::contains(*handle)) {
        return MV_ERR_INTERNAL;
    }
    **handle = values;
    return MV_OK;
}

int32_t deleteParams(BlobParams** handle) {
    if (handle == nullptr) return MV_ERR_INTERNAL;
    if (*handle == nullptr) return MV_OK;
    // Removal doubles as the liveness test, so a record that is not in the set is never passed to
    // delete.
    if (!LiveRecords<BlobParams>::remove(*handle)) return MV_ERR_INTERNAL;
    delete *handle;
    *handle = nullptr;
    return MV_OK;
}

// The export side of a segmentation: the image handle, the checked entry,
// then the results handed to the caller and made live.
int32_t publishSegmentation(const MVImage* image, const BlobParams* params,
                            BlobResults** results, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t* count) {
    // Comes first because segmentBlobs reads the image's size without a null test.
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    BlobResultsOwner found;
    if (int32_t rc = segmentBlobs(image, left, top, right, bottom, params, found)) return rc;
    // Tested after the segmentation; on this return `found` frees the results and nothing has
    // become live.
    if (results == nullptr || count == nullptr) return MV_ERR_PARAMETERS;
    *count = found->count;
    *results = publishResults(std::move(found));
    return MV_OK;
}

int32_t useBlobs(const BlobParams* params, const MVImage* image, BlobResults** results,
                 int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* count) {
    // A null record passes this test and is refused later by segmentBlobs, so an unregistered
    // image is reported first.
    if (params != nullptr && !LiveRecords<BlobParams>::contains(params)) return MV_ERR_INTERNAL;
    return publishSegmentation(image, params, results, left, top, right, bottom, count);
}

int32_t useWithDefaults(const MVImage* image, BlobResults** results, int32_t lower,
                        int32_t upper, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t* count) {
    // This local record is not in the live set, so the call goes past useBlobs, which would reject
    // it. It needs to last only for the call, as the results keep no reference to it.
    const BlobParams params = defaultParams(lower, upper);
    return publishSegmentation(image, &params, results, left, top, right, bottom, count);
}

int32_t blobGet(BlobResults* results, int32_t index, Blob** blob) {
    if (results == nullptr) return MV_ERR_PARAMETERS;
    if (!isLiveResults(results)) return MV_ERR_INTERNAL;
    // Indices count from 1, and anything below 1 means the first blob: 3 gives blobs[2], while 0
    // and -5 give blobs[0]. With no blobs, index 1 succeeds with a null blob but index 2 is an
    // error.
    if (blob == nullptr || (index > 1 && index > results->count)) return MV_ERR_PARAMETERS;
    if (results->count == 0) {
        *blob = nullptr;
        return MV_OK;
    }
    *blob = &results->blobs[static_cast<size_t>(std::max(index, 1) - 1)];
    return MV_OK;
}

int32_t blobNext(Blob* blob, Blob** next) {
    if (blob == nullptr) return MV_ERR_PARAMETERS;
    // Checked before blob->index is read; deleteResults takes the blobs out of the live set, so a
    // handle kept past that is refused.
    if (!isLiveBlob(blob)) return MV_ERR_INTERNAL;
    if (next == nullptr) return MV_ERR_PARAMETERS;
    // With three blobs, the one at index 2 gives 3, which is past the end: the caller gets null
    // and MV_OK, which ends an iteration.
    const size_t following = static_cast<size_t>(blob->index) + 1;
    *next = following < blob->results->blobs.size() ? &blob->results->blobs[following] : nullptr;
    return MV_OK;
}

int32_t blobLargest(BlobResults* results, Blob** blob) {
    if (results == nullptr) return MV_ERR_PARAMETERS;
    if (!isLiveResults(results)) return MV_ERR_INTERNAL;
    if (blob == nullptr) return MV_ERR_PARAMETERS;
    // The strict comparison keeps the earliest listed blob on a tie; with no blobs the result is
    // null and still MV_OK.
    Blob* best = nullptr;
    for (Blob& b : results->blobs)
        if (best == nullptr || b.area > best->area) best = &b;
    *blob = best;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_SetBlobParams(BlobParams** params, int32_t lowerThreshold,
                                int32_t upperThreshold, int32_t maxNumberBlobsInspected,
                                int32_t maxTotalArea, int32_t minArea, int32_t maxArea) {
    return guarded([&] {
        // The values fill BlobParams by position, so their order must follow its fields. The link
        // radius is fixed at 1 and the reserved values at 0.
        return setParams(params, {lowerThreshold, upperThreshold, maxNumberBlobsInspected,
                                  maxTotalArea, minArea, maxArea, 1, 0, 0, 0});
    });
}

MV_API int32_t MV_SetBlobParamsEx(BlobParams** params, int32_t lowerThreshold,
                                  int32_t upperThreshold, int32_t maxNumberBlobsInspected,
                                  int32_t maxTotalArea, int32_t minArea, int32_t maxArea,
                                  int32_t linkRadius, int32_t reserved1, int32_t reserved2,
                                  int32_t reserved3) {
    return guarded([&] {
        // Values are stored without range checks; the segmentation interprets them, for example
        // treating inverted thresholds as an empty range.
        return setParams(params, {lowerThreshold, upperThreshold, maxNumberBlobsInspected,
                                  maxTotalArea, minArea, maxArea, linkRadius, reserved1,
                                  reserved2, reserved3});
    });
}

MV_API int32_t MV_DeleteBlobParams(BlobParams** params) {
    return guarded([&] { return deleteParams(params); });
}

MV_API int32_t MV_BlobUse(MVImage* image, BlobResults** results, int32_t lowerThreshold,
                          int32_t upperThreshold, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t* count) {
    return guarded([&] {
        return useWithDefaults(image, results, lowerThreshold, upperThreshold, left, top, right,
                               bottom, count);
    });
}

MV_API int32_t MV_BlobUseEx(BlobParams* params, MVImage* image, BlobResults** results,
                            int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t* count) {
    return guarded([&] { return useBlobs(params, image, results, left, top, right, bottom, count); });
}

MV_API int32_t MV_BlobUseLightBlobs(MVImage* image, BlobResults** results, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom, int32_t* count) {
    return guarded([&] {
        // Uses the default limits, so blobs under 10 pixels are dropped. The value 128 bounds both
        // this range and the dark one.
        return useWithDefaults(image, results, 128, 255, left, top, right, bottom, count);
    });
}

MV_API int32_t MV_BlobUseDarkBlobs(MVImage* image, BlobResults** results, int32_t left,
                                   int32_t top, int32_t right, int32_t bottom, int32_t* count) {
    return guarded([&] {
        return useWithDefaults(image, results, 0, 128, left, top, right, bottom, count);
    });
}

MV_API int32_t MV_DeleteBlobResults(BlobResults** results) {
    return guarded([&] { return deleteResults(results); });
}

MV_API int32_t MV_BlobGet(BlobResults* results, int32_t index, Blob** blob) {
    return guarded([&] { return blobGet(results, index, blob); });
}

MV_API int32_t MV_BlobNext(Blob* blob, Blob** next) {
    return guarded([&] { return blobNext(blob, next); });
}

MV_API int32_t MV_BlobLargest(BlobResults* results, Blob** blob) {
    return guarded([&] { return blobLargest(results, blob); });
}

}  // extern "C"
