// blob_handles.h: the live-record sets of the blob exports. Only exports use
// them, on the calling thread; results made inside the library never enter.
#pragma once

#include "blob_engine.h"

#include "frame/live_records.h"

namespace mv {

inline bool isLiveResults(const BlobResults* results) {
    return LiveRecords<BlobResults>::contains(results);
}
inline bool isLiveBlob(const Blob* blob) { return LiveRecords<Blob>::contains(blob); }

// Hands a results record to the caller: it and each of its blobs become live.
inline BlobResults* publishResults(BlobResultsOwner results) {
    for (const Blob& blob : results->blobs) LiveRecords<Blob>::add(&blob);
    LiveRecords<BlobResults>::add(results.get());
    return results.release();
}

// MV_DeleteBlobResults: frees a live record with its blobs and empties the
// handle; an empty handle is no error, a record not live gives MV_ERR_INTERNAL.
inline int32_t deleteResults(BlobResults** handle) {
    if (handle == nullptr) return MV_ERR_PARAMETERS;
    if (*handle == nullptr) return MV_OK;
    if (!LiveRecords<BlobResults>::remove(*handle)) return MV_ERR_INTERNAL;
    BlobResultsOwner owned(*handle);
    *handle = nullptr;
    for (const Blob& blob : owned->blobs) LiveRecords<Blob>::remove(&blob);
    return MV_OK;
}

}  // namespace mv
