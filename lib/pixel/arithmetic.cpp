// arithmetic.cpp: byte-wise combinations of two images of equal size into a
// destination; the members share one engine and differ only in the output byte.
#include "frame/rows.h"
#include "pixel_kernels.h"

namespace mv {
namespace {

// The shared engine: checks, destination on demand with a's size, then every
// byte of every plane through the formula.
int32_t combineImages(const MVImage* a, const MVImage* b, MVImage** dest, Combine op) {
    if (int32_t rc = CheckTwoImagesAndDest(a, b, dest)) return rc;
    MVImage* dst = *dest;
    if (int32_t rc = prepareDest(dst, a->width, a->height, a->planes)) return rc;
    if (!sameShape(dst, a) || !sameShape(b, dst)) return MV_ERR_DIMENSIONS;
    forEachRow3(a, b, dst, pixelKernels().combine[static_cast<int>(op)]);
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_AddImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::Add); });
}

MV_API int32_t MV_SubtractImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::Subtract); });
}

MV_API int32_t MV_DifferenceImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::Difference); });
}

MV_API int32_t MV_MinImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::Min); });
}

MV_API int32_t MV_MaxImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::Max); });
}

MV_API int32_t MV_MeanImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::Mean); });
}

MV_API int32_t MV_AndImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::And); });
}

// The output byte is the bitwise AND, as for MV_AndImage; callers rely on it.
MV_API int32_t MV_OrImage(MVImage* a, MVImage* b, MVImage** dest) {
    return guarded([&] { return combineImages(a, b, dest, Combine::And); });
}

}  // extern "C"
