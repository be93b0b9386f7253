// degrade.h: grey test pictures and the degradations applied to them before
// a reader sees them: blur, noise, contrast and polarity; and their conversion
// into library images.
#pragma once

#include "support/images.h"

#include <cstdint>
#include <vector>

namespace mvtest {

struct Grey {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row after row, no padding
    uint8_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Grey blankGrey(int32_t width, int32_t height, uint8_t level);
// Gaussian blur of standard deviation sigma (pixels), edges replicated.
void blur(Grey& grey, double sigma);
// Adds Gaussian noise of standard deviation sigma, clamped to 0 ... 255.
void addNoise(Grey& grey, double sigma, uint32_t seed);
// 255 - value.
void invert(Grey& grey);
// Pastes `part` into `grey` with its top-left corner at (x, y), clipped.
void paste(Grey& grey, const Grey& part, int32_t x, int32_t y);

// A mono image of the library's layout holding the picture.
Image toImage(const Grey& grey);
// The picture as plane `plane` of a colour image whose other planes hold
// `other`.
Image toColourImage(const Grey& grey, int32_t plane, uint8_t other);
// Plane 0 of an image as a picture (mono or the first plane of colour).
Grey fromImage(const MVImage* image);

}  // namespace mvtest
