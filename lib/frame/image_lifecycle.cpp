// image_lifecycle.cpp: creating, sizing, wrapping, copying, describing and
// deleting image records.
#include "frame.h"
#include "pixel/conversions.h"

namespace mv {
namespace {

// Creates, sizes, wraps, copies, describes and deletes image records. The exports check their
// pointer arguments inside guarded, which turns a thrown allocation failure into a return code,
// then call the helpers here or the shared registry and allocation routines. A record is
// registered once it is built, and handles passed in for use are looked up in that registry before
// their fields are read. Deletion runs the other way: empty the record, unregister it, then free
// it.
int32_t deleteImage(MVImage** variable) {
    if (*variable == nullptr) return MV_OK;
    MVImage* image = *variable;
    *variable = nullptr;
    // The caller's variable is already null here, so an unregistered handle is dropped from it
    // even though the call reports MV_ERR_INTERNAL.
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    deallocateImage(image);
    unregisterImage(image);
    delete image;
    return MV_OK;
}

int32_t createImage(MVImage** variable, int32_t width, int32_t height, int32_t planes) {
    int32_t yInc = 0, size = 0;
    // Testing the size before the record exists means a refused size leaves nothing to undo and
    // *variable unchanged.
    if (!libraryLayout(width, height, planes, yInc, size)) return MV_ERR_DIMENSIONS;
    auto* image = new MVImage{};
    try {
        allocateImage(image, width, height, planes);
        registerImage(image);
    } catch (...) {
        // registerImage can throw after the buffer was allocated, so the buffer goes before the
        // record; rethrowing lets guarded produce the error code.
        deallocateImage(image);
        delete image;
        throw;
    }
    *variable = image;
    return MV_OK;
}

int32_t createCopyImage(MVImage* src, MVImage** dest) {
    if (src == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    // Deleting the old destination first would take the source's pixels with it.
    if (*dest != nullptr && looksInto(src, *dest)) return MV_ERR_PARAMETERS;
    // From here *dest is null, so a source without pixels or a failed creation leaves the caller
    // with no destination, while the earlier refusals keep the old one.
    if (int32_t rc = deleteImage(dest)) return rc;
    if (src->data == nullptr) return MV_ERR_PARAMETERS;
    // Only the dimensions are passed on, so the copy gets the library's own layout whatever steps
    // the source uses.
    if (int32_t rc = createImage(dest, src->width, src->height, src->planes)) return rc;
    copyImage(src, *dest, false, false, false);
    return MV_OK;
}

int32_t wrapImage(MVImage** variable, uint8_t* data, int32_t bufferSize, int32_t width,
                  int32_t height, int32_t planes, int32_t xInc, int32_t yInc, int32_t planeInc) {
    if (int32_t rc = emptyOrCreate(variable)) return rc;
    // The variable already holds an empty registered image at this point and keeps it when the
    // layout is refused. Zero width, height or planes pass; zero steps do not.
    if (width < 0 || height < 0 || planes < 0 || xInc == 0 || yInc == 0)
        return MV_ERR_DIMENSIONS;
    MVImage* image = *variable;
    // A zero plane step becomes 1. A negative one marks the planes as reversed: with 3 planes and
    // a step of -1, plane 2 lies 2 bytes below data. MV_FLAG_OWNED is not set, so the wrapped
    // buffer remains the caller's to free.
    if (planeInc == 0) planeInc = 1;
    *image = MVImage{data,    width,      height, planes, xInc, yInc, planeInc,
                     bufferSize, planeInc < 0 ? MV_FLAG_PLANES_REVERSED : 0u, nullptr};
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_CreateImage(MVImage** image, int32_t width, int32_t height, int32_t planes) {
    return guarded([&] {
        if (image == nullptr) return MV_ERR_PARAMETERS;
        return createImage(image, width, height, planes);
    });
}

// The variable's old value is overwritten unread, so an image it still holds must be deleted
// first.
MV_API int32_t MV_CreateEmptyImage(MVImage** image) {
    return guarded([&] {
        if (image == nullptr) return MV_ERR_PARAMETERS;
        *image = createEmptyImage();
        return MV_OK;
    });
}

MV_API int32_t MV_AllocateImage(MVImage* image, int32_t width, int32_t height, int32_t planes) {
    return guarded([&] {
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        // The handle stays valid, but a refused size leaves the record empty instead of keeping
        // its old pixels.
        return allocateImage(image, width, height, planes);
    });
}

MV_API int32_t MV_DeAllocateImage(MVImage* image) {
    return guarded([&] {
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        // The record stays registered, so the same handle can be allocated or wrapped again.
        deallocateImage(image);
        return MV_OK;
    });
}

MV_API int32_t MV_DeleteImage(MVImage** image) {
    return guarded([&] {
        // A null pointer counts as success, as does a null handle, so deleting through the same
        // variable twice is harmless.
        if (image == nullptr) return MV_OK;
        return deleteImage(image);
    });
}

MV_API int32_t MV_CreateCopyImage(MVImage* src, MVImage** dest) {
    return guarded([&] {
        if (dest == nullptr) return MV_ERR_PARAMETERS;
        return createCopyImage(src, dest);
    });
}

MV_API int32_t MV_WrapImage(MVImage** image, uint8_t* data, int32_t bufferSize, int32_t width,
                            int32_t height, int32_t planes, int32_t xInc, int32_t yInc,
                            int32_t planeInc) {
    return guarded([&] {
        if (image == nullptr) return MV_ERR_PARAMETERS;
        return wrapImage(image, data, bufferSize, width, height, planes, xInc, yInc, planeInc);
    });
}

MV_API int32_t MV_GetImageProperties(MVImage* image, uint8_t** data, int32_t* bufferSize,
                                     int32_t* width, int32_t* height, int32_t* planes,
                                     int32_t* xInc, int32_t* yInc, int32_t* planeInc) {
    return guarded([&] {
        if (image == nullptr) return MV_ERR_PARAMETERS;
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        // Testing every output before the first write means a refused call changes none of them.
        if (!data || !bufferSize || !width || !height || !planes || !xInc || !yInc || !planeInc)
            return MV_ERR_PARAMETERS;
        *data = image->data;
        *bufferSize = image->bufferSize;
        *width = image->width;
        *height = image->height;
        *planes = image->planes;
        *xInc = image->xInc;
        *yInc = image->yInc;
        *planeInc = image->planeInc;
        return MV_OK;
    });
}

MV_API int32_t MV_SetImageProperties(MVImage* image, uint8_t* data, int32_t bufferSize,
                                     int32_t width, int32_t height, int32_t planes,
                                     int32_t xInc, int32_t yInc, int32_t planeInc,
                                     uint32_t flags) {
    // Values are stored as given, negative sizes included. The parent is carried over because the
    // block writer uses it to recognise sub-images.
    return guarded([&] {
        if (image == nullptr) return MV_ERR_PARAMETERS;
        if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
        *image = MVImage{data, width, height, planes, xInc, yInc, planeInc, bufferSize, flags,
                         image->parent};
        return MV_OK;
    });
}

MV_API int32_t MV_IsAllocated(MVImage* image) {
    // Yes is -1 here but 1 in MV_IsMVImage, so test for non-zero; an exception reads as no.
    return guarded([&] { return IsRegisteredImage(image) && image->data != nullptr ? -1 : 0; }, 0);
}

MV_API int32_t MV_IsMVImage(MVImage* image) {
    return guarded([&] { return IsRegisteredImage(image) ? 1 : 0; }, 0);
}

}  // extern "C"
