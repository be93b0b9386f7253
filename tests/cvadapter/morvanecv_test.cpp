// morvanecv_test.cpp: the adapter between SDK images and Morvane images, on the
// stand-in SDK: wrapping, copies back, copies into vision image objects and the
// operations on SDK images, with every result code and no leaked record.
#include "morvanecv.h"

#include "frame/frame.h"
#include "split_kernels.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using mvtest::Image;

// Owns an SDK image.
class Sdk {
public:
    Sdk() = default;
    explicit Sdk(VSImage* image) : image_(image) {}
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;
    // Empties the source, so that after a move a single owner releases the image. sdkImage and
    // describeWith hand their results out by value and rely on this.
    Sdk(Sdk&& o) noexcept : image_(o.image_) { o.image_ = nullptr; }
    // Runs for moved-from and unfilled owners too, and then passes the address of a null variable.
    ~Sdk() { VS_ReleaseImage(&image_); }
    VSImage* get() const { return image_; }
    // Gives the address of the held variable itself, so a call can store a new image there or, as
    // MVToCVImage does, find an existing one to fill.
    VSImage** out() { return &image_; }

private:
    VSImage* image_ = nullptr;
};

// Works for any layout, because base and steps come from the SDK for the plane asked for; negative
// steps simply move backward from base. The result is null when access is refused, and the callers
// here dereference it unchecked, so use them on images whose access is granted.
uint8_t* sdkPixel(VSImage* image, int32_t x, int32_t y, int32_t p) {
    uint8_t* base = nullptr;
    intptr_t xs = 0, ys = 0;
    if (VS_PlaneAccess(image, p, &base, &xs, &ys) == 0) return nullptr;
    return base + x * xs + y * ys;
}

// The same arguments give the same bytes, since std::mt19937 has a fixed sequence per seed.
// WrappingCopiedBackIntoItsOwnImage depends on this to start each round from equal pixels.
Sdk sdkImage(int32_t planes, int32_t width, int32_t height, uint32_t seed) {
    Sdk image;
    EXPECT_EQ(VS_CreateImage(planes, width, height, 0, image.out()), 1);
    std::mt19937 rng(seed);
    for (int32_t p = 0; p < planes; ++p)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) *sdkPixel(image.get(), x, y, p) = static_cast<uint8_t>(rng());
    return image;
}

// Collects pixels plane by plane, line by line, whatever the memory layout, so images with
// different steps can be compared as plain vectors. Gaps between pixels or lines do not appear in
// the result.
std::vector<uint8_t> sdkPlanes(VSImage* image) {
    std::vector<uint8_t> out;
    for (int32_t p = 0; p < VS_ImagePlanes(image); ++p)
        for (int32_t y = 0; y < VS_ImageHeight(image); ++y)
            for (int32_t x = 0; x < VS_ImageWidth(image); ++x) out.push_back(*sdkPixel(image, x, y, p));
    return out;
}

// Caller memory described to the SDK in a chosen layout, with guard bytes.
struct Described {
    // Declared before image, so it is destroyed after it: the SDK image is released while the
    // bytes it describes still exist.
    std::vector<uint8_t> memory;
    Sdk image;
};

// Origins and steps are functions of the size, not fixed numbers, so that describe can lay out the
// same case for another width and height.
struct LayoutCase {
    const char* what;
    int32_t planes;
    // Offset of plane p's pixel (0, 0) and its steps, for width w and height h.
    intptr_t (*origin)(int32_t p, int32_t w, int32_t h);
    intptr_t (*xStep)(int32_t p, int32_t w);
    intptr_t (*yStep)(int32_t p, int32_t w);
    int32_t planeInc;  // expected in the wrapping (3 planes)
};

// Width and height differ, so a mix-up of the two shows up. The planar case expects a plane step
// of kW * kH = 35, which holds for describe's default size and not for another one.
constexpr int32_t kW = 7, kH = 5;

const LayoutCase kLayouts[] = {
    {"mono, unpadded", 1, [](int32_t, int32_t, int32_t) -> intptr_t { return 0; },
     [](int32_t, int32_t) -> intptr_t { return 1; }, [](int32_t, int32_t w) -> intptr_t { return w; }, 1},
    {"interleaved, plane 0 first", 3, [](int32_t p, int32_t, int32_t) -> intptr_t { return p; },
     [](int32_t, int32_t) -> intptr_t { return 3; }, [](int32_t, int32_t w) -> intptr_t { return 3 * w; }, 1},
    {"interleaved, plane 0 last", 3, [](int32_t p, int32_t, int32_t) -> intptr_t { return 2 - p; },
     [](int32_t, int32_t) -> intptr_t { return 3; }, [](int32_t, int32_t w) -> intptr_t { return 3 * w; }, -1},
    {"planar", 3, [](int32_t p, int32_t w, int32_t h) -> intptr_t { return intptr_t{p} * w * h; },
     [](int32_t, int32_t) -> intptr_t { return 1; }, [](int32_t, int32_t w) -> intptr_t { return w; }, kW * kH},
    {"interleaved, padded lines", 3, [](int32_t p, int32_t, int32_t) -> intptr_t { return p; },
     [](int32_t, int32_t) -> intptr_t { return 3; }, [](int32_t, int32_t w) -> intptr_t { return 3 * w + 5; }, 1},
    {"interleaved, bottom-up", 3,
     [](int32_t p, int32_t w, int32_t h) -> intptr_t { return intptr_t{h - 1} * 3 * w + p; },
     [](int32_t, int32_t) -> intptr_t { return 3; }, [](int32_t, int32_t w) -> intptr_t { return -3 * w; }, 1},
    {"mono, mirrored lines", 1, [](int32_t, int32_t w, int32_t) -> intptr_t { return w - 1; },
     [](int32_t, int32_t) -> intptr_t { return -1; }, [](int32_t, int32_t w) -> intptr_t { return w; }, 1},
};

// Sizes the memory from the layout, fills it with repeatable bytes and only then describes it to
// the SDK, because the base addresses must point into the final buffer.
Described describe(const LayoutCase& c, int32_t w = kW, int32_t h = kH) {
    Described d;
    // Highest offset the layout touches. A negative step adds nothing, as its origin already lies
    // at the far end. With padded lines, plane 2 reaches 2 + 6 * 3 + 4 * 26 = 124, so 125 bytes
    // are allocated and the padding after the last line is left out.
    intptr_t high = 0;
    for (int32_t p = 0; p < c.planes; ++p) {
        const intptr_t o = c.origin(p, w, h);
        intptr_t reach = o;
        reach += std::max<intptr_t>(0, (w - 1) * c.xStep(p, w));
        reach += std::max<intptr_t>(0, (h - 1) * c.yStep(p, w));
        high = std::max(high, reach);
    }
    // Exactly the bytes the layout addresses (the sanitizer sees any read past them).
    d.memory.resize(static_cast<size_t>(high + 1));
    std::mt19937 rng(7);
    for (auto& b : d.memory) b = static_cast<uint8_t>(rng());
    // Just the first c.planes entries are filled; for a mono layout the other two stay unset.
    uint8_t* bases[3];
    intptr_t xs[3], ys[3];
    for (int32_t p = 0; p < c.planes; ++p) {
        bases[p] = d.memory.data() + c.origin(p, w, h);
        xs[p] = c.xStep(p, w);
        ys[p] = c.yStep(p, w);
    }
    EXPECT_EQ(VS_DescribeImage(c.planes, w, h, bases, xs, ys, d.image.out()), 1);
    // Moving the vector keeps its buffer, so the addresses given to the SDK stay valid in the
    // caller. A copy of the bytes would leave the image pointing at the old buffer.
    return d;
}

std::vector<uint8_t> imagePlanes(const MVImage* image) { return mvtest::allPlanes(image); }

TEST(CVToMV, WrapsEveryDescribedLayoutInPlace) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.what);
        Described d = describe(c);
        const std::vector<uint8_t> before = d.memory;
        Image wrapped;
        ASSERT_EQ(CVToMV(d.image.get(), wrapped.out()), MV_OK);
        EXPECT_EQ(wrapped->width, kW);
        EXPECT_EQ(wrapped->height, kH);
        EXPECT_EQ(wrapped->planes, c.planes);
        // One record holds one pixel step and one line step for all planes, so the steps of plane
        // 0 stand for the others as well.
        EXPECT_EQ(wrapped->xInc, c.xStep(0, kW));
        EXPECT_EQ(wrapped->yInc, c.yStep(0, kW));
        // With a single plane the plane step is left unchecked, since no second plane is reached
        // through it.
        if (c.planes == 3) {
            EXPECT_EQ(wrapped->planeInc, c.planeInc);
        }
        EXPECT_EQ(imagePlanes(wrapped.get()), sdkPlanes(d.image.get()));

        // The memory block of a wrapping reads only the SDK image's bytes.
        int32_t size = 0;
        ASSERT_EQ(MV_ImageSizeInMemory(wrapped.get(), &size), MV_OK);
        std::vector<uint8_t> block(static_cast<size_t>(size));
        EXPECT_EQ(MV_ImageToMemory(wrapped.get(), block.data()), MV_OK);

        // Writes land in the SDK memory; deleting the record leaves it alone.
        ASSERT_EQ(MV_SetImagePixel(wrapped.get(), kW - 1, kH - 1, 0x112233), MV_OK);
        // The last plane receives the low byte of the colour value: plane 2 for three planes,
        // plane 0 for mono. One check with 0x33 therefore serves both.
        EXPECT_EQ(*sdkPixel(d.image.get(), kW - 1, kH - 1, c.planes - 1), 0x33);
        const std::vector<uint8_t> written = d.memory;
        EXPECT_NE(written, before);
        // Deleted here instead of at the end of the scope, so that the memory can be compared
        // after the record is gone.
        MV_DeleteImage(wrapped.out());
        EXPECT_EQ(d.memory, written);
    }
}

TEST(CVToMV, RefusalsInOrderAndNoRecordLeft) {
    Described interleaved = describe(kLayouts[1]);
    std::vector<uint8_t> memory(3 * kW * kH + 64);
    // The offsets, steps and line steps are given per plane, which lets a case break one relation
    // between planes at a time. The images point into memory, so it is declared before them and
    // outlives them.
    const auto describeWith = [&](int32_t planes, const intptr_t (&offsets)[3], const intptr_t (&xs)[3],
                                  const intptr_t (&ys)[3]) {
        Sdk image;
        uint8_t* bases[3] = {memory.data() + offsets[0], memory.data() + offsets[1], memory.data() + offsets[2]};
        EXPECT_EQ(VS_DescribeImage(planes, kW, kH, bases, xs, ys, image.out()), 1);
        return image;
    };
    Sdk twoPlanes = describeWith(2, {0, 1, 0}, {2, 2, 2}, {2 * kW, 2 * kW, 2 * kW});
    // Planes 0 and 1 are 1 byte apart but planes 1 and 2 are 2 bytes apart, so no single plane
    // step describes them.
    Sdk uneven = describeWith(3, {0, 1, 3}, {3, 3, 3}, {3 * kW, 3 * kW, 3 * kW});
    Sdk samePlace = describeWith(3, {0, 0, 0}, {1, 1, 1}, {kW, kW, kW});
    // The middle plane alone has a line step of 22 where the others have 21.
    Sdk stepsDiffer = describeWith(3, {0, 1, 2}, {3, 3, 3}, {3 * kW, 3 * kW + 1, 3 * kW});
    Sdk zeroStep = describeWith(1, {0, 0, 0}, {0, 0, 0}, {kW, kW, kW});
    // The shift needs a 64-bit intptr_t. The step itself does not fit 32 bits, which gives another
    // code than hugeSpan below.
    Sdk hugeStep = describeWith(1, {0, 0, 0}, {1, 1, 1}, {intptr_t{1} << 33, 0, 0});
    // This step fits 32 bits, but the last of the 5 lines lies 4 * 2^30 = 2^32 bytes from the
    // first, so it is the whole span that overflows.
    Sdk hugeSpan = describeWith(1, {0, 0, 0}, {1, 1, 1}, {intptr_t{1} << 30, 0, 0});
    Sdk failing = sdkImage(3, 4, 4, 2);
    // Planes 0 and 1 can still be accessed, so the refusal comes after part of the work has been
    // done.
    VS_FailAccess(failing.get(), 2);
    // Released last, so that no image made here reuses its address.
    Sdk released = sdkImage(1, 3, 3, 1);
    VSImage* stale = released.get();
    VS_ReleaseImage(released.out());

    struct Case {
        const char* what;
        VSImage* cv;
        bool noVariable;
        int32_t code;
    };
    const Case cases[] = {
        {"no variable address", interleaved.image.get(), true, MV_ERR_PARAMETERS},
        {"no SDK image", nullptr, false, MV_ERR_PARAMETERS},
        {"a released SDK image", stale, false, MV_ERR_PARAMETERS},
        {"two planes", twoPlanes.get(), false, MV_ERR_PARAMETERS},
        {"planes not evenly spaced", uneven.get(), false, MV_ERR_PARAMETERS},
        {"planes at one address", samePlace.get(), false, MV_ERR_PARAMETERS},
        {"line steps differing by plane", stepsDiffer.get(), false, MV_ERR_PARAMETERS},
        {"access refused for the last plane", failing.get(), false, MVCV_ERR_ACCESS},
        {"a zero pixel step, refused by the wrap", zeroStep.get(), false, MV_ERR_DIMENSIONS},
        {"a line step beyond 32 bits", hugeStep.get(), false, MV_ERR_PARAMETERS},
        {"a span beyond 32 bits", hugeSpan.get(), false, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case; an equal count after the call shows that a refusal left no
        // image record registered.
        const size_t registered = mv::registeredImageCount();
        // The address of the vector object serves as a recognisable value that is neither null nor
        // an image. It is compared below and not dereferenced here.
        MVImage* variable = reinterpret_cast<MVImage*>(&memory);  // must stay untouched
        EXPECT_EQ(CVToMV(c.cv, c.noVariable ? nullptr : &variable), c.code);
        EXPECT_EQ(variable, reinterpret_cast<MVImage*>(&memory));
        EXPECT_EQ(mv::registeredImageCount(), registered);
    }
}

// Where pixel (x, y) of an image lands in the SDK image, from the copy's steps.
struct Target {
    int32_t x, y;
};
// w and h are the size of the source, before any exchange. The result is in destination
// coordinates, whose width is h when t is set.
Target landing(int32_t x, int32_t y, int32_t w, int32_t h, bool mx, bool my, bool t) {
    // Destination offset = x * dx + y * dy with dx, dy exchanged by transpose
    // and negated (from the far end) by the mirrors.
    int32_t column = x, line = y;
    if (mx) column = w - 1 - x;
    if (my) line = h - 1 - y;
    return t ? Target{line, column} : Target{column, line};
}

// A source that needs caller memory puts it in the vector passed to make, so that vector has to
// outlive the returned image. The other sources ignore it.
struct SourceCase {
    const char* what;
    Image (*make)(std::vector<uint8_t>& memory);
};

Image subImageSource(std::vector<uint8_t>&) {
    // Static so that the parent is still there after the return. The next call replaces it, so a
    // sub-image from an earlier call should be gone by then.
    static Image parent;
    parent = mvtest::randomImage(13, 9, 3, 5);
    Image sub;
    MV_CreateMapImage(parent.get(), sub.out(), 3, 1, 8, 7);
    return sub;
}

const SourceCase kSources[] = {
    {"mono, library layout", [](std::vector<uint8_t>&) { return mvtest::randomImage(6, 4, 1, 11); }},
    {"colour, library layout", [](std::vector<uint8_t>&) { return mvtest::randomImage(5, 3, 3, 12); }},
    {"colour sub-image at an odd offset", subImageSource},
    {"plane view", [](std::vector<uint8_t>&) {
         // Static for the same reason as the parent in subImageSource: the returned view has to
         // find its colour image still in place.
         static Image colour;
         colour = mvtest::randomImage(5, 4, 3, 13);
         Image view;
         MV_GetPlaneImage(colour.get(), view.out(), 1);
         return view;
     }},
    {"wrapped, planes backward, bottom-up with gaps", [](std::vector<uint8_t>& memory) {
         const int32_t w = 4, h = 3, xInc = 4, yInc = -(4 * w + 3);
         memory.assign(static_cast<size_t>(-yInc * h + 8), 0);
         std::mt19937 rng(3);
         for (auto& b : memory) b = static_cast<uint8_t>(rng());
         Image image;
         MV_WrapImage(image.out(), memory.data() + static_cast<size_t>(-yInc * (h - 1) + 2),
                      static_cast<int32_t>(memory.size()), w, h, 3, xInc, yInc, -1);
         return image;
     }},
};

TEST(MVToCVImage, EveryFlagCombinationLandsWhereTheStepsSay) {
    for (const SourceCase& s : kSources) {
        std::vector<uint8_t> memory;
        Image src = s.make(memory);
        // Stops the test if the source could not be made, because its fields are read right after
        // this.
        ASSERT_EQ(MV_IsAllocated(src.get()), -1) << s.what;
        const int32_t w = src->width, h = src->height;
        // Bit 0 mirrors in x, bit 1 mirrors in y and bit 2 transposes, so 5 means mirror in x and
        // transpose. The tests below pack their flags the same way.
        for (int flags = 0; flags < 8; ++flags) {
            const bool mx = flags & 1, my = flags & 2, t = flags & 4;
            SCOPED_TRACE(std::string(s.what) + " flags " + std::to_string(flags));
            // Starts empty in each round, so the copy has to create the SDK image and choose its
            // size, which is checked next.
            Sdk cv;
            ASSERT_EQ(MVToCVImage(src.get(), cv.out(), mx, my, t), MV_OK);
            ASSERT_EQ(VS_ImageWidth(cv.get()), t ? h : w);
            ASSERT_EQ(VS_ImageHeight(cv.get()), t ? w : h);
            for (int32_t p = 0; p < src->planes; ++p)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const Target d = landing(x, y, w, h, mx, my, t);
                        ASSERT_EQ(*sdkPixel(cv.get(), d.x, d.y, p),
                                  src->data[y * src->yInc + x * src->xInc + p * src->planeInc]);
                    }
            // Without mirrors or transpose the copy has the arrangement of the source, so wrapping
            // it must give the source planes back. CVToMV takes one or three planes, hence the
            // condition.
            if (flags == 0 && (src->planes == 1 || src->planes == 3)) {
                // Back through a wrapping: every byte restored.
                Image back;
                ASSERT_EQ(CVToMV(cv.get(), back.out()), MV_OK);
                EXPECT_EQ(imagePlanes(back.get()), imagePlanes(src.get()));
            }
        }
    }
}

TEST(MVToCVImage, PlanesWithTheirOwnStepsTakeThePlainCopy) {
    // Planes whose line steps differ cannot be one record: each byte is placed
    // by the plane's own steps.
    Image src = mvtest::randomImage(5, 4, 3, 17);
    for (int flags = 0; flags < 8; ++flags) {
        const bool mx = flags & 1, my = flags & 2, t = flags & 4;
        SCOPED_TRACE(flags);
        // Size of the destination, already exchanged for a transpose. The source stays 5 x 4,
        // which is why the checking loops use those literals.
        const int32_t w = t ? 4 : 5, h = t ? 5 : 4;
        std::vector<uint8_t> memory(3 * 64 * 8, 0xA5);
        uint8_t* bases[3];
        intptr_t xs[3], ys[3];
        // Each plane gets its own 512-byte section and its own steps. For w = 5, plane 2 has a
        // pixel step of 3 and a line step of 17, so its last pixel is at 3 * 17 + 4 * 3 = 63, well
        // inside the section.
        for (int p = 0; p < 3; ++p) {
            bases[p] = memory.data() + p * 512;
            xs[p] = 1 + p;
            ys[p] = w * (1 + p) + p;
        }
        Sdk cv;
        ASSERT_EQ(VS_DescribeImage(3, w, h, bases, xs, ys, cv.out()), 1);
        Image unused;
        // Proves the premise of the test: this layout cannot be wrapped, so the copy below has to
        // succeed by another route.
        ASSERT_EQ(CVToMV(cv.get(), unused.out()), MV_ERR_PARAMETERS);
        // A plain copy of the handle; cv keeps ownership. Because it is not null, MVToCVImage
        // fills this image instead of creating one.
        VSImage* variable = cv.get();
        ASSERT_EQ(MVToCVImage(src.get(), &variable, mx, my, t), MV_OK);
        for (int32_t p = 0; p < 3; ++p)
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 5; ++x) {
                    const Target d = landing(x, y, 5, 4, mx, my, t);
                    ASSERT_EQ(*sdkPixel(cv.get(), d.x, d.y, p),
                              src->data[y * src->yInc + x * src->xInc + p * src->planeInc]);
                }
    }
}

TEST(MVToCVImage, ExistingImageTransposedWithMirror) {
    // The 100 x 50 example: transpose with mirrorX puts (x, y) at (y, 99 - x).
    Image src = mvtest::randomImage(100, 50, 1, 4);
    Sdk cv;
    // Created as 50 x 100, the exchanged size, because an existing image must already have the
    // size of the result.
    ASSERT_EQ(VS_CreateImage(1, 50, 100, 0, cv.out()), 1);
    ASSERT_EQ(MVToCVImage(src.get(), cv.out(), 1, 0, 1), MV_OK);
    EXPECT_EQ(*sdkPixel(cv.get(), 7, 99 - 3, 0), src->data[7 * src->yInc + 3]);
    // Only the low byte of a truth value counts.
    ASSERT_EQ(MVToCVImage(src.get(), cv.out(), 0x100, 0, 0x101), MV_OK);
    EXPECT_EQ(*sdkPixel(cv.get(), 7, 3, 0), src->data[7 * src->yInc + 3]);
}

TEST(MVToCVImage, WrappingCopiedBackIntoItsOwnImage) {
    // Square, so that a transpose keeps the size and the image can receive its own transposed
    // pixels.
    Sdk cv = sdkImage(3, 6, 6, 9);
    const std::vector<uint8_t> original = sdkPlanes(cv.get());
    for (int flags = 1; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        // Made again for each combination, because the copy into itself overwrites the pixels it
        // starts from.
        Sdk fresh = sdkImage(3, 6, 6, 9);
        Image wrapped;
        ASSERT_EQ(CVToMV(fresh.get(), wrapped.out()), MV_OK);
        Sdk expected;
        // The reference has to be made before the copy in place: wrapped reads the pixels of
        // fresh, which the next call changes. Source and destination overlap there, so a pixel
        // written too early would spoil one still to be read.
        ASSERT_EQ(MVToCVImage(wrapped.get(), expected.out(), flags & 1, flags & 2, flags & 4), MV_OK);
        VSImage* self = fresh.get();
        ASSERT_EQ(MVToCVImage(wrapped.get(), &self, flags & 1, flags & 2, flags & 4), MV_OK);
        EXPECT_EQ(sdkPlanes(fresh.get()), sdkPlanes(expected.get()));
    }
    EXPECT_EQ(sdkPlanes(cv.get()), original);
}

TEST(MVToCVImage, CodesInOrder) {
    Image mono = mvtest::randomImage(4, 3, 1, 1);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    // Has the same field values as a registered image but lives at an address the library did not
    // hand out, so it tests the registration and not the contents.
    MVImage foreign = *mono.get();
    // 3 x 4 against the 4 x 3 source: refused as it stands, accepted with transpose. The table
    // uses it for both cases.
    Sdk wrongSize = sdkImage(1, 3, 4, 2);
    Sdk wrongPlanes = sdkImage(3, 4, 3, 2);
    // Memory of our own, so that it can be read back once access is refused.
    std::vector<uint8_t> refusingMemory(12, 0x5A);
    uint8_t* refusingBase[1] = {refusingMemory.data()};
    const intptr_t one[1] = {1}, four[1] = {4};
    Sdk refusing;
    ASSERT_EQ(VS_DescribeImage(1, 4, 3, refusingBase, one, four, refusing.out()), 1);
    VS_FailAccess(refusing.get(), 0);

    struct Case {
        const char* what;
        MVImage* image;
        VSImage* cv;
        bool noVariable;
        int32_t transpose;
        int32_t code;
    };
    const Case cases[] = {
        {"no variable address", mono.get(), nullptr, true, 0, MV_ERR_PARAMETERS},
        {"no image", nullptr, nullptr, false, 0, MV_ERR_PARAMETERS},
        {"unregistered image", &foreign, nullptr, false, 0, MV_ERR_PARAMETERS},
        {"image without pixels", empty.get(), nullptr, false, 0, MV_ERR_PARAMETERS},
        {"SDK image of another size", mono.get(), wrongSize.get(), false, 0, MV_ERR_PARAMETERS},
        {"the same size only when transposed", mono.get(), wrongSize.get(), false, 1, MV_OK},
        {"SDK image of other planes", mono.get(), wrongPlanes.get(), false, 0, MV_ERR_PARAMETERS},
        {"access refused", mono.get(), refusing.get(), false, 0, MVCV_ERR_ACCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VSImage* variable = c.cv;
        const size_t registered = mv::registeredImageCount();
        EXPECT_EQ(MVToCVImage(c.image, c.noVariable ? nullptr : &variable, 0, 0, c.transpose), c.code);
        // The variable must keep its value on success as well, since an existing image is filled
        // and not replaced.
        EXPECT_EQ(variable, c.cv);
        EXPECT_EQ(mv::registeredImageCount(), registered);
    }
    // The refusing image covers 4 * 3 = 12 bytes; all of them still hold the fill value, so
    // nothing was written before the refusal.
    EXPECT_EQ(refusingMemory, std::vector<uint8_t>(12, 0x5A));

    // A creation that stores nothing gives 99 and leaves the variable empty.
    VS_FailNextCreate();
    // Compared again after the call to show that the failed creation left no SDK image behind.
    const int32_t live = VS_LiveImages();
    VSImage* none = nullptr;
    EXPECT_EQ(MVToCVImage(mono.get(), &none, 0, 0, 0), MV_ERR_INTERNAL);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(VS_LiveImages(), live);
}

// A vision image object that records the calls made on it.
struct Recorder {
    MVVisionImage base;  // first, as the interface demands
    std::vector<std::string> calls;
    // One buffer per plane, without padding. lines points into these buffers and planes points
    // into lines, so a copied Recorder would still refer to the original, and resizing a buffer
    // later would leave dangling pointers.
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::vector<uint8_t*>> lines;
    std::vector<MVVisionPlane> planes;
    // Plane numbers start at 1, so 0 in this field and the two below means that no plane is
    // affected.
    int32_t absentPlane = 0;       // plane number answered with none
    int32_t missingLinePlane = 0;  // plane number whose line 1 is none
    int32_t noTablePlane = 0;      // plane number without a line table

    Recorder(int32_t count, uint16_t width, uint16_t height) : base{&kOps} {
        // Every byte starts as 0xEE, which lets the refusal tests recognise planes that were not
        // written.
        pixels.assign(static_cast<size_t>(count), std::vector<uint8_t>(size_t{width} * height, 0xEE));
        lines.resize(static_cast<size_t>(count));
        planes.resize(static_cast<size_t>(count));
        for (int32_t p = 0; p < count; ++p) {
            // The outer vectors have their final length before this loop. The address of the line
            // table is taken after the inner loop, because push_back may move the table while it
            // grows.
            for (uint16_t y = 0; y < height; ++y) lines[p].push_back(pixels[p].data() + size_t{y} * width);
            planes[p] = {width, height, lines[p].data()};
        }
    }
    // Valid because base is the first member and shares the address of the Recorder; with another
    // member in front of it the cast would give a wrong object.
    static Recorder* self(MVVisionImage* image) { return reinterpret_cast<Recorder*>(image); }
    // Numbers are 1-based while the vectors are 0-based. The request is recorded before it is
    // judged, so refused numbers appear in calls too.
    static MVVisionPlane* getPlane(MVVisionImage* image, uint8_t number) {
        Recorder* r = self(image);
        r->calls.push_back("plane " + std::to_string(number));
        if (number == r->absentPlane || number < 1 || number > r->planes.size()) return nullptr;
        // The defects are put in when the plane is asked for, so the caller meets them after
        // begin, in the middle of the sequence.
        if (number == r->missingLinePlane) r->lines[number - 1][1] = nullptr;
        if (number == r->noTablePlane) r->planes[number - 1].lines = nullptr;
        return &r->planes[number - 1];
    }
    static int32_t finish(MVVisionImage* image, int32_t a, int32_t b, int32_t c) {
        // The three arguments are joined without separators, so "finish 000" stands for three
        // zeros.
        self(image)->calls.push_back("finish " + std::to_string(a) + std::to_string(b) + std::to_string(c));
        return 0;
    }
    static int32_t begin(MVVisionImage* image) {
        self(image)->calls.push_back("begin");
        return 0;
    }
    static constexpr MVVisionImageOps kOps = {getPlane, finish, begin};
};

TEST(MVToVisionImage, CopiesEveryPlaneBetweenBeginAndFinish) {
    for (const SourceCase& s : kSources) {
        SCOPED_TRACE(s.what);
        std::vector<uint8_t> memory;
        Image src = s.make(memory);
        Recorder target(src->planes, static_cast<uint16_t>(src->width), static_cast<uint16_t>(src->height));
        ASSERT_EQ(MVToVisionImage(src.get(), &target.base), MV_OK);
        // The exact sequence is part of the contract tested here: begin, then planes 1 to n once
        // each in rising order, then finish with zeros.
        std::vector<std::string> expected = {"begin"};
        for (int32_t p = 1; p <= src->planes; ++p) expected.push_back("plane " + std::to_string(p));
        expected.push_back("finish 000");
        EXPECT_EQ(target.calls, expected);
        for (int32_t p = 0; p < src->planes; ++p) EXPECT_EQ(target.pixels[p], mvtest::plane(src.get(), p));
    }
}

TEST(MVToVisionImage, RefusalsWriteNothingAndStillFinish) {
    Image colour = mvtest::randomImage(4, 3, 3, 8);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    MVImage foreign = *colour.get();

    struct Case {
        const char* what;
        MVImage* image;
        // Null when the Recorder is used as constructed and the fault lies in the image argument.
        void (*setUp)(Recorder&);
        // Says whether the fault is found after begin. If so, finish must still be the last call;
        // if not, the object must not have been called at all.
        bool begun;
        int32_t code;
    };
    const Case cases[] = {
        {"no image", nullptr, nullptr, false, MV_ERR_PARAMETERS},
        {"unregistered image", &foreign, nullptr, false, MV_ERR_PARAMETERS},
        {"image without pixels", empty.get(), nullptr, false, MV_ERR_PARAMETERS},
        {"no operation table", colour.get(), [](Recorder& r) { r.base.ops = nullptr; }, false, MV_ERR_PARAMETERS},
        {"a plane absent", colour.get(), [](Recorder& r) { r.absentPlane = 3; }, true, MV_ERR_PARAMETERS},
        {"a plane of another width", colour.get(), [](Recorder& r) { r.planes[1].width = 5; }, true, MV_ERR_PARAMETERS},
        {"a plane of another height", colour.get(), [](Recorder& r) { r.planes[2].height = 2; }, true,
         MV_ERR_PARAMETERS},
        {"a line missing in the last plane", colour.get(), [](Recorder& r) { r.missingLinePlane = 3; }, true,
         MV_ERR_PARAMETERS},
        {"no line table", colour.get(), [](Recorder& r) { r.noTablePlane = 2; }, true, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new one for each case, since setUp and the call itself leave changes in it.
        Recorder target(3, 4, 3);
        if (c.setUp) c.setUp(target);
        EXPECT_EQ(MVToVisionImage(c.image, &target.base), c.code);
        // Holds for all planes, even when only the last one is faulty. The planes therefore have
        // to be checked completely before the first byte is copied.
        for (const auto& p : target.pixels) EXPECT_EQ(p, std::vector<uint8_t>(12, 0xEE));
        if (c.begun) {
            ASSERT_FALSE(target.calls.empty());
            EXPECT_EQ(target.calls.front(), "begin");
            EXPECT_EQ(target.calls.back(), "finish 000");
        } else {
            EXPECT_TRUE(target.calls.empty());
        }
    }
    EXPECT_EQ(MVToVisionImage(colour.get(), nullptr), MV_ERR_PARAMETERS);

    // Plane sizes are compared widened: a width of 65540 is not the plane's 4.
    Image wide = mvtest::randomImage(65540, 1, 1, 9);
    // 65540 - 65536 = 4, so cutting the image width to 16 bits would make it equal to this plane
    // width and let the copy run far past the line.
    Recorder narrow(1, 4, 1);
    EXPECT_EQ(MVToVisionImage(wide.get(), &narrow.base), MV_ERR_PARAMETERS);
    EXPECT_EQ(narrow.pixels[0], std::vector<uint8_t>(4, 0xEE));
    // A changed copy of the table, so the shared kOps stays complete. An absent entry has to be
    // noticed before the first call, as the empty list of calls below shows.
    MVVisionImageOps partial = Recorder::kOps;
    partial.begin = nullptr;
    Recorder target(3, 4, 3);
    target.base.ops = &partial;
    EXPECT_EQ(MVToVisionImage(colour.get(), &target.base), MV_ERR_PARAMETERS);
    EXPECT_TRUE(target.calls.empty());
}

// The operations on SDK images equal the library's exports on Morvane copies.
Image copyOf(VSImage* cv) {
    // The wrapping shares the bytes of the SDK image, while the copy has its own. Later changes to
    // the SDK image therefore do not reach the returned image, and the wrapping's record goes away
    // on return.
    Image wrapped, copy;
    EXPECT_EQ(CVToMV(cv, wrapped.out()), MV_OK);
    EXPECT_EQ(MV_CreateCopyImage(wrapped.get(), copy.out()), MV_OK);
    return copy;
}

TEST(OperationsOnSdkImages, EqualTheLibraryOnCopies) {
    Sdk a = sdkImage(3, 9, 7, 21), b = sdkImage(3, 9, 7, 22);
    Sdk monoSrc = sdkImage(1, 9, 7, 23);
    struct Case {
        const char* what;
        int32_t destPlanes;
        VSImage* src;
        // Both functions of a case take the same three roles, so one loop can run them all;
        // operations with one source ignore other.
        int32_t (*onSdk)(VSImage* src, VSImage* other, VSImage* dest);
        int32_t (*onLibrary)(MVImage* src, MVImage* other, MVImage** dest);
    };
    // SelectColourCV is given 32 where the library gets 32 * 0.1 = 3.2; the remaining numbers of
    // each pair are identical and have to be changed together.
    const Case cases[] = {
        {"add", 3, a.get(), [](VSImage* s, VSImage* o, VSImage* d) { return AddImageCV(s, o, d); },
         [](MVImage* s, MVImage* o, MVImage** d) { return MV_AddImage(s, o, d); }},
        {"select colour, tenths passed as tenths * 0.1", 1, a.get(),
         [](VSImage* s, VSImage*, VSImage* d) { return SelectColourCV(s, d, 120, 80, 200, 32, 60); },
         [](MVImage* s, MVImage*, MVImage** d) { return MV_SelectColour(s, d, 120, 80, 200, 32 * 0.1, 60); }},
        {"Sobel angle", 3, a.get(),
         [](VSImage* s, VSImage*, VSImage* d) { return SobelAngleCV(s, d, 1, 1, 7, 5, 2); },
         [](MVImage* s, MVImage*, MVImage** d) { return MV_SobelAngle(s, d, 1, 1, 7, 5, 2); }},
        {"Sobel emboss, mono", 1, monoSrc.get(),
         [](VSImage* s, VSImage*, VSImage* d) { return SobelEmbossCV(s, d, 0, 0, 0, 0); },
         [](MVImage* s, MVImage*, MVImage** d) { return MV_SobelEmboss(s, d, 0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sdk dest = sdkImage(c.destPlanes, 9, 7, 30);
        // The destination is copied before the operation runs, so both sides start from the same
        // pixels and bytes an operation leaves alone compare equal too.
        Image src = copyOf(c.src), other = copyOf(b.get()), expected = copyOf(dest.get());
        // Counted once the three copies exist, so a difference afterwards can come only from the
        // operation on the SDK images.
        const size_t registered = mv::registeredImageCount();
        ASSERT_EQ(c.onSdk(c.src, b.get(), dest.get()), MV_OK);
        EXPECT_EQ(mv::registeredImageCount(), registered);
        ASSERT_EQ(c.onLibrary(src.get(), other.get(), expected.out()), MV_OK);
        Image result = copyOf(dest.get());
        EXPECT_EQ(imagePlanes(result.get()), imagePlanes(expected.get()));
    }
}

TEST(OperationsOnSdkImages, CodesComeBackInArgumentOrderWithoutLeaks) {
    // small is one column narrower than the others, 5 x 5 against 6 x 5, and provides the case of
    // differing sizes.
    Sdk colour = sdkImage(3, 6, 5, 1), mono = sdkImage(1, 6, 5, 2), small = sdkImage(1, 5, 5, 3);
    Sdk refusing = sdkImage(1, 6, 5, 4);
    VS_FailAccess(refusing.get(), 0);
    struct Case {
        const char* what;
        int32_t (*call)(VSImage* colour, VSImage* mono, VSImage* small, VSImage* refusing);
        int32_t code;
    };
    // The first case passes null for the later arguments, so getting the access code shows that
    // the first argument is judged before them. The second refuses the third argument, when two
    // wrappings of the same image already exist and have to be removed again.
    const Case cases[] = {
        {"add: first argument refused first",
         [](VSImage*, VSImage*, VSImage*, VSImage* r) { return AddImageCV(r, nullptr, nullptr); }, MVCV_ERR_ACCESS},
        {"add: a later argument after two wrappings",
         [](VSImage* c, VSImage*, VSImage*, VSImage* r) { return AddImageCV(c, c, r); }, MVCV_ERR_ACCESS},
        {"add: the library's own code",
         [](VSImage* c, VSImage* m, VSImage*, VSImage*) { return AddImageCV(c, m, c); }, MV_ERR_DIMENSIONS},
        {"select colour: mono source",
         [](VSImage*, VSImage* m, VSImage*, VSImage*) { return SelectColourCV(m, m, 1, 2, 3, 10, 10); },
         MV_ERR_DIMENSIONS},
        {"select colour: colour destination",
         [](VSImage* c, VSImage*, VSImage*, VSImage*) { return SelectColourCV(c, c, 1, 2, 3, 10, 10); },
         MV_ERR_DIMENSIONS},
        {"select colour: sizes differ",
         [](VSImage* c, VSImage*, VSImage* s, VSImage*) { return SelectColourCV(c, s, 1, 2, 3, 10, 10); },
         MV_ERR_DIMENSIONS},
        {"select colour: no destination",
         [](VSImage* c, VSImage*, VSImage*, VSImage*) { return SelectColourCV(c, nullptr, 1, 2, 3, 10, 10); },
         MV_ERR_PARAMETERS},
        {"Sobel angle: bad rectangle",
         [](VSImage*, VSImage* m, VSImage*, VSImage*) { return SobelAngleCV(m, m, 3, 0, 2, 4, 0); },
         MV_ERR_PARAMETERS},
        {"Sobel emboss: refused destination",
         [](VSImage*, VSImage* m, VSImage*, VSImage* r) { return SobelEmbossCV(m, r, 0, 0, 0, 0); },
         MVCV_ERR_ACCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t registered = mv::registeredImageCount();
        EXPECT_EQ(c.call(colour.get(), mono.get(), small.get(), refusing.get()), c.code);
        // Checked after every code, whichever argument caused the refusal: the wrappings made on
        // the way must be gone.
        EXPECT_EQ(mv::registeredImageCount(), registered);
    }
}

}  // namespace

namespace {

TEST(SplitKernels, EveryKernelSplitsLikeThePortableOne) {
    std::mt19937 rng(5);
    // Covers an empty line and lengths just below, at and above multiples of 16: 33 is 2 * 16 + 1
    // and 641 is 40 * 16 + 1, so a kernel working in blocks also has to handle leftovers.
    for (int32_t n : {0, 1, 15, 16, 17, 33, 641}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> in(3 * static_cast<size_t>(n) + 1);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        // Three outputs of n + 1 bytes each. The extra byte keeps the value 0x11 unless a kernel
        // writes past its n pixels, and got starts as an equal copy.
        std::vector<uint8_t> expected(3 * static_cast<size_t>(n) + 3, 0x11), got = expected;
        const size_t p = static_cast<size_t>(n) + 1;
        mvcv::splitLinePortable(in.data(), expected.data(), expected.data() + p, expected.data() + 2 * p, n);
        mvcv::splitLine()(in.data(), got.data(), got.data() + p, got.data() + 2 * p, n);
        // Compares the whole buffers, so the extra byte behind each output is covered along with
        // the pixels.
        EXPECT_EQ(got, expected);
        // Ties the portable kernel to the input itself: the second output takes the middle byte of
        // each triple, for instance in[7] for x = 2.
        for (int32_t x = 0; x < n; ++x) ASSERT_EQ(expected[p + x], in[3 * x + 1]);
    }
}

}  // namespace
