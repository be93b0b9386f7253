// conversions.h: the library's general image copy, used by every family that
// copies pixels from one layout into another.
#pragma once

#include "frame/frame.h"

namespace mv {

// Copies every plane of src into dst (shapes already checked) with optional
// mirroring and transposition; each image is addressed through its own steps.
// Source pixel (x, y) goes to (flipH ? W-1-x : x, flipV ? H-1-y : y), or with
// transpose to column (flipH ? H-1-y : y), line (flipV ? x : W-1-x). The two
// must not share pixels.
void copyImage(const MVImage* src, MVImage* dst, bool flipH, bool flipV, bool transpose);

// The plain copy routine: dst is allocated to the produced size when it has no
// pixels, else must have it (MV_ERR_DIMENSIONS). dst may share pixels with src:
// the result is that of a copy from a separate source.
int32_t copyColourImage(const MVImage* src, MVImage* dst, bool flipH, bool flipV, bool transpose);

}  // namespace mv
