// model_files.h: the .mvmdl and .mvml formats: a completion flag byte, then
// model blocks (a 32-byte model record, each present image as a 40-byte image
// record and its pixel rows), little-endian.
#pragma once

#include "search/model_list.h"

#include <cstddef>
#include <vector>

namespace mv {

// Parses a .mvmdl file's bytes into a new model whose images are not
// registered. MV_ERR_OTHER for anything but a complete, well-formed file of
// exactly one block; `model` is written only on MV_OK.
int32_t decodeModelFile(const uint8_t* bytes, size_t size, SearchModel** model);
// Parses a .mvml file's bytes into a new list (none for the flag byte alone)
// whose models' images are registered; MV_ERR_OTHER as above, `list` is
// written only on MV_OK.
int32_t decodeModelListFile(const uint8_t* bytes, size_t size, ModelList** list);
// Appends the model's block, its pixels row by row in the library's layout.
void encodeModelBlock(const SearchModel* model, std::vector<uint8_t>& out);

}  // namespace mv
