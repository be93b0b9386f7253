// image_files.h: the routines behind the file exports: loading a picture's
// bytes into a new image and writing a bottom-up copy as a BMP file.
#pragma once

#include "io/picture_decoder.h"

#include <vector>

namespace mv {

// The whole of an existing regular file, or false (the model files read
// their bytes this way too).
bool readWholeFile(const char* name, std::vector<uint8_t>& bytes);

// Decodes a file's bytes and brings the bitmap into the library's layout as a
// new registered image stored in *variable. MV_ERR_OTHER (variable untouched)
// when the bytes do not decode; MV_ERR_DIMENSIONS (variable set to none) for a
// bitmap of fewer than 8 bits per pixel.
int32_t loadPicture(const uint8_t* bytes, size_t size, MVImage** variable,
                    const PictureLimits& limits = PictureLimits{});

// Size of the headers and colour table before the pixel rows of a saved file.
constexpr uint32_t kBitmapPixelStart = 1078;

// Writes a BMP file from `copy`, an image of the library's layout whose first
// buffer line is the bottom line of the picture and whose `data` is its
// buffer start. MV_ERR_OTHER when the file cannot be created or written.
int32_t writeBitmapFile(const MVImage* copy, const char* name);

}  // namespace mv
