// frame.h: the call frame shared by every export: boundary guard, validators,
// registry, allocation and the checked size arithmetic.
#pragma once

#include "morvane.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace mv {

// ---- Boundary guard ----
// Runs an export's work; any exception (in practice memory exhaustion) becomes
// `failure` and nothing is rolled back.
template <class Fn>
inline int32_t guarded(Fn&& fn, int32_t failure = MV_ERR_INTERNAL) noexcept {
    try {
        return fn();
    } catch (...) {
        return failure;
    }
}

// ---- Registry ----
bool IsRegisteredImage(const MVImage* image);
void registerImage(MVImage* image);
void unregisterImage(MVImage* image);
// Number of registered images (tests check that operations leak none).
size_t registeredImageCount();
// Records that `sub` shares the buffer of `parent`, so that releasing the
// parent's buffer empties `sub` (and its own sub-images) first.
void linkSubImage(MVImage* parent, MVImage* sub);
// A new record with every field zero, registered.
MVImage* createEmptyImage();
// Empties the image held by a handle variable, or stores a new empty image in
// it; MV_ERR_INTERNAL when the variable holds an unregistered handle.
int32_t emptyOrCreate(MVImage** variable);
// True when `image` is `ancestor` or a sub-image (at any depth) of it, so
// that releasing the ancestor's buffer takes the image's pixels away.
bool looksInto(const MVImage* image, const MVImage* ancestor);
// Asks to be told, once, when the pixels of a registered `image` go: the
// record is deallocated, re-allocated, rewrapped or deleted. `released(owner)`
// runs before the buffer is freed; one watcher per image. Result objects that
// hand out an image of their own use it to forget what they no longer own.
void watchImage(const MVImage* image, void (*released)(void* owner), void* owner);
void unwatchImage(const MVImage* image);

// ---- Validators ----
int32_t CheckImage(const MVImage* src);
int32_t CheckImageAndDest(const MVImage* src, MVImage** dest);
int32_t CheckTwoImagesAndDest(const MVImage* a, const MVImage* b, MVImage** dest);
int32_t NormaliseRoi(const MVImage* image, int32_t& left, int32_t& top, int32_t& right,
                     int32_t& bottom);

// ---- Checked sizes ----
// Line length and buffer size of the library's own layout; false when either
// does not fit a signed 32-bit value or a dimension is negative.
bool libraryLayout(int32_t width, int32_t height, int32_t planes, int32_t& yInc,
                   int32_t& bufferSize);
// a * b, false when the product leaves the signed 32-bit range.
bool checkedMul(int64_t a, int64_t b, int32_t& out);

// ---- Allocation ----
// Empties the record, freeing the buffer only when the library owns it;
// sub-images of the record are emptied first.
void deallocateImage(MVImage* image);
// Empties the record and gives it a new buffer in the library's layout; the
// buffer's content is not cleared. MV_ERR_DIMENSIONS (record left empty) for a
// negative size or one whose buffer does not fit 32 bits. Works on registered
// and working images alike.
int32_t allocateImage(MVImage* image, int32_t width, int32_t height, int32_t planes);
// Destination on demand: allocates a destination without pixels to the given
// size, else demands that width and height (and planes when matchPlanes).
// Returns `mismatch` for a wrong size.
int32_t prepareDest(MVImage* dst, int32_t width, int32_t height, int32_t planes,
                    int32_t mismatch = MV_ERR_DIMENSIONS, bool matchPlanes = true);
// Exchanges the roles of the first and last planes (no byte moves).
int32_t flipBGR(MVImage* image);
// The first byte of the buffer that `data` lies in.
uint8_t* bufferStart(const MVImage* image);

inline bool sameShape(const MVImage* a, const MVImage* b) {
    return a->width == b->width && a->height == b->height && a->planes == b->planes;
}
inline bool truth(int32_t value) { return (value & 0xFF) != 0; }

// An unregistered image that a routine makes and frees itself (temporaries
// and worker jobs); the buffer is freed when the holder goes.
class WorkingImage {
public:
    WorkingImage() = default;
    WorkingImage(const WorkingImage&) = delete;
    WorkingImage& operator=(const WorkingImage&) = delete;
    ~WorkingImage() { deallocateImage(&image_); }
    int32_t allocate(int32_t width, int32_t height, int32_t planes) {
        return allocateImage(&image_, width, height, planes);
    }
    MVImage* get() { return &image_; }
    MVImage* operator->() { return &image_; }

private:
    MVImage image_{};
};

}  // namespace mv
