// handles.h: owners of library handles held by the demo, freed by their own
// deleting exports when the owner goes.
#pragma once

#include "morvane.h"

#include <utility>

namespace demo {

// An image handle variable; deleting a none handle does nothing.
class ImageHandle {
public:
    ImageHandle() = default;
    explicit ImageHandle(MVImage* image) : image_(image) {}
    ImageHandle(const ImageHandle&) = delete;
    ImageHandle& operator=(const ImageHandle&) = delete;
    ImageHandle(ImageHandle&& o) noexcept : image_(std::exchange(o.image_, nullptr)) {}
    ImageHandle& operator=(ImageHandle&& o) noexcept {
        std::swap(image_, o.image_);
        return *this;
    }
    ~ImageHandle() { reset(); }

    MVImage* get() const { return image_; }
    MVImage** out() { return &image_; }
    // Deletes the held image; returns the deletion's code.
    int32_t reset() { return image_ ? MV_DeleteImage(&image_) : MV_OK; }
    MVImage* release() { return std::exchange(image_, nullptr); }

private:
    MVImage* image_ = nullptr;
};

}  // namespace demo
