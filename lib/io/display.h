// display.h: the drawing routine behind the display exports: a rectangle of an
// image stretched into a caller's 32-bit raster, clipped to the raster.
#pragma once

#include "frame/frame.h"

namespace mv {

// A source rectangle in image coordinates (line `top` is the image's line
// `top`, whatever the sign of its line step); the callers keep it inside the
// image and give it a width and height of at least 1.
struct SourceArea {
    int32_t left, top, width, height;
};

// A destination rectangle in raster coordinates; any values, including ones
// that lie partly or wholly outside the raster.
struct RasterArea {
    int32_t x, y, width, height;
};

// MV_ERR_PARAMETERS for a raster that cannot be written: none, a negative
// size, pixels none with a width and height above 0, a stride below
// 4 * width or an unknown byte order.
int32_t checkRaster(const MVRaster* raster);

// Draws `from` of `image` stretched to `to`: raster pixel (x + i, y + j) gets
// source pixel (left + i * width / to.width, top + j * height / to.height)
// (truncated), mono v as (v, v, v), colour plane 0 as red, the fourth byte
// 255. Only pixels inside the raster are written; an empty destination draws
// nothing. Checks the raster first (MV_ERR_PARAMETERS), then the plane count
// (MV_ERR_DIMENSIONS unless 1 or 3).
int32_t drawImage(const MVImage* image, const MVRaster* raster, SourceArea from, RasterArea to);

}  // namespace mv
