// images.h: builders shared by the tests: owned handles, images from literal
// rows, wrapped buffers with chosen steps and plane read-back.
#pragma once

#include "morvane.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

namespace mvtest {

// Deletes the held image when it goes out of scope.
class Image {
public:
    Image() = default;
    explicit Image(MVImage* image) : image_(image) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept : image_(other.image_) { other.image_ = nullptr; }
    Image& operator=(Image&& other) noexcept {
        std::swap(image_, other.image_);
        return *this;
    }
    ~Image() { MV_DeleteImage(&image_); }
    MVImage* get() const { return image_; }
    MVImage** out() { return &image_; }
    MVImage* operator->() const { return image_; }

private:
    MVImage* image_ = nullptr;
};

// A library-layout image with all planes of pixel (x, y) from `pixel(x, y, p)`.
template <class Fn>
Image makeImage(int32_t width, int32_t height, int32_t planes, Fn pixel) {
    Image image;
    MV_CreateImage(image.out(), width, height, planes);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t p = 0; p < planes; ++p)
                image->data[y * image->yInc + x * image->xInc + p * image->planeInc] =
                    static_cast<uint8_t>(pixel(x, y, p));
    return image;
}

// A mono image from literal rows.
Image monoImage(std::initializer_list<std::initializer_list<int>> rows);
// A random image of the library's layout.
Image randomImage(int32_t width, int32_t height, int32_t planes, uint32_t seed);

// Caller memory with chosen steps, wrapped as an image; the memory lives as
// long as the object. Bytes outside the pixels are filled with `guard` so that
// stray writes show.
struct Wrapped {
    std::vector<uint8_t> memory;
    Image image;
    size_t origin = 0;  // offset of plane 0 of pixel (0, 0) in memory
};
Wrapped wrapLayout(int32_t width, int32_t height, int32_t planes, int32_t xInc, int32_t yInc,
                   int32_t planeInc, uint8_t guard = 0xA5);

// Plane p read back in row order, through the public addressing rule.
std::vector<uint8_t> plane(const MVImage* image, int32_t p);
// Every plane, plane after plane.
std::vector<uint8_t> allPlanes(const MVImage* image);
// Copies the pixels of src into dst (same shape) through the addressing rule.
void copyPixels(const MVImage* src, MVImage* dst);

}  // namespace mvtest
