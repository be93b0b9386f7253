// point_maps.h: the table engine that maps every byte of an image through a
// 256-entry table; other families call it for their own point maps.
#pragma once

#include "frame/frame.h"

namespace mv {

// Destination byte = table[source byte] for every plane, line and column;
// shapes already checked, src and dst may be the same image.
void mapImage(const MVImage* src, MVImage* dst, const uint8_t* table);

// Destination on demand with the source's size (MV_ERR_DIMENSIONS when an
// allocated destination differs), then mapImage. Records already validated.
int32_t mapIntoDest(const MVImage* src, MVImage* dst, const uint8_t* table);

// The whole engine as an export runs it: CheckImageAndDest, then mapIntoDest.
int32_t pixelMap(const MVImage* src, MVImage** dest, const uint8_t* table);

}  // namespace mv
