// filter_support.h: what the filter tests share: an image's planes as a plain
// grid for slow references, and the run of a filter over every pair of
// memory layouts, in place and into a destination overlapping the source.
#pragma once

#include "pixel/pixel_layouts.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace filtertest {

// Every plane of an image, plane after plane, lines in order.
struct Planes {
    int32_t width = 0, height = 0, planes = 0;
    std::vector<uint8_t> v;

    explicit Planes(const MVImage* image)
        : width(image->width), height(image->height), planes(image->planes), v(mvtest::allPlanes(image)) {}
    Planes(int32_t w, int32_t h, int32_t n, uint8_t fill)
        : width(w), height(h), planes(n), v(static_cast<size_t>(w) * h * n, fill) {}
    uint8_t& at(int32_t x, int32_t y, int32_t p = 0) {
        return v[(static_cast<size_t>(p) * height + y) * width + x];
    }
    int at(int32_t x, int32_t y, int32_t p = 0) const {
        return v[(static_cast<size_t>(p) * height + y) * width + x];
    }
};

// A filter call on a source and a destination variable.
using Filter = std::function<int32_t(MVImage* src, MVImage** dest)>;
// Turns the destination's content before the call into the expected one.
using Reference = std::function<void(const Planes& src, Planes& dst)>;

// Runs `filter` with source and destination in pairs of the layouts of
// pixel_layouts.h, mono and colour (unless monoOnly), and compares the whole
// destination with the reference; wrapped destinations keep their guard bytes.
// Then the source as its own destination, and a destination that is the
// source's sub-image shifted by one pixel (sharing most bytes).
inline void checkLayouts(int32_t width, int32_t height, const Filter& filter, const Reference& reference,
                         bool monoOnly = false, bool inPlace = true) {
    const auto& all = pixeltest::layouts();
    for (int32_t planes : {1, 3}) {
        if (planes == 3 && monoOnly) continue;
        for (size_t i = 0; i < all.size(); ++i) {
            const auto& ls = all[i];
            const auto& ld = all[(i + 2) % all.size()];
            SCOPED_TRACE(std::string("src ") + ls.what + ", dest " + ld.what + ", planes " +
                         std::to_string(planes));
            mvtest::Image content = mvtest::randomImage(width, height, planes, static_cast<uint32_t>(40 + i));
            pixeltest::LaidOut s = pixeltest::layOut(ls, width, height, planes, content.get());
            pixeltest::LaidOut d = pixeltest::layOut(ld, width, height, planes, nullptr, 0x5A);
            Planes expected(d.image);
            reference(Planes(content.get()), expected);
            MVImage* dst = d.image;
            ASSERT_EQ(filter(s.image, &dst), MV_OK);
            EXPECT_EQ(mvtest::allPlanes(dst), expected.v);
            pixeltest::expectGuardKept(d);
        }
        if (!inPlace) continue;
        // The source as its own destination.
        mvtest::Image self = mvtest::randomImage(width, height, planes, 77);
        const Planes before(self.get());
        Planes expected = before;
        reference(before, expected);
        MVImage* dst = self.get();
        ASSERT_EQ(filter(self.get(), &dst), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(self.get()), expected.v) << "in place, planes " << planes;
        // A destination one pixel right and down of the source in one buffer
        // (a 1 x 1 rectangle at the origin would mean the whole parent).
        if (width == 1 && height == 1) continue;
        mvtest::Image parent = mvtest::randomImage(width + 1, height + 1, planes, 78);
        mvtest::Image a, b;
        MV_CreateMapImage(parent.get(), a.out(), 0, 0, width - 1, height - 1);
        MV_CreateMapImage(parent.get(), b.out(), 1, 1, width, height);
        const Planes srcBefore(a.get());
        Planes shifted(b.get());
        reference(srcBefore, shifted);
        MVImage* over = b.get();
        ASSERT_EQ(filter(a.get(), &over), MV_OK);
        EXPECT_EQ(mvtest::allPlanes(b.get()), shifted.v) << "overlapping destination, planes " << planes;
    }
}

}  // namespace filtertest
