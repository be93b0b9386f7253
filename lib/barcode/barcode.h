// barcode.h: the barcode reading routine behind MV_ReadBarcode.
#pragma once

#include "frame/rows.h"
#include "reading_state.h"

namespace mv::barcode {

// Reads plane 0 of a validated image: the row stage, then the Code 39 band
// stage and the numeric band stage while nothing has been read.
ReadingState readBarcode(const MVImage* src);

}  // namespace mv::barcode
