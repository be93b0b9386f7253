// model_list.h: model lists, their search on the worker pool and the
// helpers that the model-list files share.
#pragma once

#include "search/search_model.h"

namespace mv {

// Appends a model to the list whose first entry is `head` (none: a new list,
// whose head enters the live set). Returns the new entry.
ModelList* appendModel(ModelList*& head, SearchModel* model);
// Frees the list's entries (and, when `withModels`, each still-live model
// once); removes the head from the live set.
void freeList(ModelList* head, bool withModels);
// MV_ERR_PARAMETERS for none, MV_ERR_INTERNAL for a handle that is not a live
// list's first entry.
int32_t checkList(const ModelList* head);

// Dispatcher switch for tests and benchmarks: when set, the jobs of every batch
// run one after the other on the calling thread, in slot order, instead of on
// the pool. Results are the same either way.
void setSerialListSearch(bool serial);

}  // namespace mv
