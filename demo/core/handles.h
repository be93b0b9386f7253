// handles.h: owners of library handles held by the demo, freed by their own
// deleting exports when the owner goes.
#pragma once

#include "morvane.h"

#include <utility>

namespace demo {

// A handle variable of a library object, freed by its own deleting export
// (one that takes the variable and sets it to none); none is not deleted.
template <class T, int32_t (*Delete)(T**)>
class ObjectHandle {
public:
    ObjectHandle() = default;
    explicit ObjectHandle(T* object) : object_(object) {}
    ObjectHandle(const ObjectHandle&) = delete;
    ObjectHandle& operator=(const ObjectHandle&) = delete;
    ObjectHandle(ObjectHandle&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
    ObjectHandle& operator=(ObjectHandle&& o) noexcept {
        std::swap(object_, o.object_);
        return *this;
    }
    ~ObjectHandle() { reset(); }

    T* get() const { return object_; }
    T** out() { return &object_; }
    // Deletes the held object; returns the deletion's code.
    int32_t reset() { return object_ ? Delete(&object_) : MV_OK; }
    T* release() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

using ImageHandle = ObjectHandle<MVImage, MV_DeleteImage>;
using ProfileHandle = ObjectHandle<ColourProfile, MV_DeleteColourProfile>;
using TransformHandle = ObjectHandle<TransformData, MV_DeleteTransformData>;

}  // namespace demo
