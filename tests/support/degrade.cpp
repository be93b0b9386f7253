// degrade.cpp: the degradations of test pictures.
#include "support/degrade.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mvtest {

Grey blankGrey(int32_t width, int32_t height, uint8_t level) {
    Grey g;
    g.width = width;
    g.height = height;
    // The cast widens the width before the multiplication, so the product is formed as size_t and
    // not in 32 bits.
    g.pixels.assign(static_cast<size_t>(width) * height, level);
    return g;
}

// The Gaussian is separable, so one pass along the rows and one down the columns give the
// two-dimensional blur. The first pass stores its result back into the 8-bit picture, so the
// second works on rounded values. A sigma of zero or less leaves the picture as it is.
void blur(Grey& grey, double sigma) {
    if (sigma <= 0 || grey.pixels.empty()) return;
    // Three standard deviations a side: sigma 0.5 gives radius 2 and 5 weights, sigma 1.0 gives
    // radius 3 and 7 weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * radius + 1);
    double total = 0;
    for (int i = -radius; i <= radius; ++i) total += kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Weights that add up to 1 keep flat areas at their level.
    for (double& k : kernel) k /= total;
    std::vector<double> line;
    auto pass = [&](int32_t count, int32_t length, auto get, auto set) {
        line.resize(static_cast<size_t>(length));
        for (int32_t c = 0; c < count; ++c) {
            for (int32_t i = 0; i < length; ++i) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += kernel[k + radius] * get(c, std::clamp(i + k, 0, length - 1));
                line[i] = sum;
            }
            // Written back only once the whole line is computed, because the sums above still need
            // the unblurred neighbours.
            for (int32_t i = 0; i < length; ++i) set(c, i, line[i]);
        }
    };
    auto store = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    pass(grey.height, grey.width, [&](int32_t y, int32_t x) { return grey.at(x, y); },
         [&](int32_t y, int32_t x, double v) { grey.at(x, y) = store(v); });
    pass(grey.width, grey.height, [&](int32_t x, int32_t y) { return grey.at(x, y); },
         [&](int32_t x, int32_t y, double v) { grey.at(x, y) = store(v); });
}

// The generator starts afresh from the seed on each call, so equal seeds and sizes draw the same
// noise.
void addNoise(Grey& grey, double sigma, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (uint8_t& p : grey.pixels)
        p = static_cast<uint8_t>(std::clamp(std::lround(p + noise(rng)), 0L, 255L));
}

void invert(Grey& grey) {
    for (uint8_t& p : grey.pixels) p = static_cast<uint8_t>(255 - p);
}

// The bounds test runs for each pixel, so x and y may be negative or the part may hang over an
// edge; what falls outside is dropped.
void paste(Grey& grey, const Grey& part, int32_t x, int32_t y) {
    for (int32_t v = 0; v < part.height; ++v)
        for (int32_t u = 0; u < part.width; ++u)
            if (x + u >= 0 && x + u < grey.width && y + v >= 0 && y + v < grey.height)
                grey.at(x + u, y + v) = part.at(u, v);
}

Image toImage(const Grey& grey) {
    return makeImage(grey.width, grey.height, 1, [&](int32_t x, int32_t y, int32_t) { return grey.at(x, y); });
}

Image toColourImage(const Grey& grey, int32_t plane, uint8_t other) {
    return makeImage(grey.width, grey.height, 3, [&](int32_t x, int32_t y, int32_t p) {
        return p == plane ? grey.at(x, y) : other;
    });
}

Grey fromImage(const MVImage* image) {
    // Sets the size; the zero pixels are replaced by the plane on the next line.
    Grey g = blankGrey(image->width, image->height, 0);
    g.pixels = mvtest::plane(image, 0);
    return g;
}

}  // namespace mvtest
