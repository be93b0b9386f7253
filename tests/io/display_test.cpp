// display_test.cpp: drawing into rasters against a reference written from the
// sampling rule, pictures and their references, and the clipboard sink.
#include "support/images.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

using mvtest::Image;

// ---- Sources: the same kind of content in every layout ----

constexpr int32_t kWidth = 41, kHeight = 6;

// Selects how makeSource builds the image: directly, as a view into a larger image, as one plane
// of a colour image, or over memory with increments of the test's choosing.
enum class Kind { Library, SubImage, PlaneView, Wrapped };

struct SourceLayout {
    const char* what;
    int32_t planes;
    Kind kind;
    int32_t xInc = 0, yInc = 0, planeInc = 0;  // wrapped layouts only
};

const SourceLayout kSources[] = {
    {"library mono", 1, Kind::Library},
    {"library colour", 3, Kind::Library},
    {"mono sub-image at an odd offset", 1, Kind::SubImage},
    {"colour sub-image at an odd offset", 3, Kind::SubImage},
    {"plane view of a colour image", 1, Kind::PlaneView},
    {"mono, unpadded lines, bottom line first", 1, Kind::Wrapped, 1, -kWidth, 1},
    {"mono, mirrored columns", 1, Kind::Wrapped, -1, kWidth, 1},
    {"colour, planes forward, unpadded lines", 3, Kind::Wrapped, 3, 3 * kWidth, 1},
    {"colour, planes backward, bottom line first", 3, Kind::Wrapped, 3, -3 * kWidth, -1},
    {"colour, separate planes, last plane first", 3, Kind::Wrapped, 1, kWidth, -kWidth * kHeight},
    {"colour, a byte between pixels", 3, Kind::Wrapped, 4, 4 * kWidth + 3, 1},
};

// Keeps everything an image depends on together. Members are destroyed in reverse order, so own,
// which may be a view, goes before the parent it looks into. The image pointer owns nothing; it
// refers to what own or wrapped holds.
struct Source {
    Image parent, own;
    mvtest::Wrapped wrapped;
    MVImage* image = nullptr;
};

// Works for reading and writing, even through a const image, because data points to memory outside
// the struct. The arithmetic is 64-bit and signed, as increments may be negative. Nothing checks
// the coordinates.
uint8_t& pixel(const MVImage* image, int64_t x, int64_t y, int32_t p) {
    return image->data[y * image->yInc + x * image->xInc + int64_t{p} * image->planeInc];
}

// Goes through the addressing rule instead of filling the memory block, so bytes between pixels
// and lines are left as they were.
void fillRandom(const MVImage* image, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t p = 0; p < image->planes; ++p)
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x) pixel(image, x, y, p) = static_cast<uint8_t>(rng());
}

Source makeSource(const SourceLayout& layout, uint32_t seed) {
    Source s;
    switch (layout.kind) {
        case Kind::Library:
            s.own = mvtest::randomImage(kWidth, kHeight, layout.planes, seed);
            s.image = s.own.get();
            break;
        case Kind::SubImage:
            s.parent = mvtest::randomImage(kWidth + 5, kHeight + 3, layout.planes, seed);
            MV_CreateMapImage(s.parent.get(), s.own.out(), 3, 1, kWidth + 2, kHeight);
            s.image = s.own.get();
            break;
        case Kind::PlaneView:
            // The parent has three planes although the layout says one, since the view shows just
            // plane 1 of it.
            s.parent = mvtest::randomImage(kWidth, kHeight, 3, seed);
            MV_GetPlaneImage(s.parent.get(), s.own.out(), 1);
            s.image = s.own.get();
            break;
        case Kind::Wrapped:
            // The wrapped image starts without random content, so it is filled here, after s.image
            // has been set.
            s.wrapped = mvtest::wrapLayout(kWidth, kHeight, layout.planes, layout.xInc, layout.yInc, layout.planeInc);
            s.image = s.wrapped.image.get();
            fillRandom(s.image, seed);
            break;
    }
    return s;
}

// ---- Rasters and the reference drawing ----

constexpr uint8_t kGuard = 0x3C;

// Caller memory of exactly (height - 1) * stride + 4 * width bytes, all guard.
struct Raster {
    std::vector<uint8_t> memory;
    // The pixel pointer refers to memory above. It stays valid when a Raster is moved, but a copy
    // would still point to the buffer of the Raster it was copied from.
    MVRaster raster{};
};

// Builds a raster filled with guard bytes, with gap extra bytes between lines. A gap of 0 makes
// the lines adjoin.
Raster makeRaster(int32_t width, int32_t height, int32_t gap, int32_t order) {
    Raster r;
    const int32_t stride = 4 * width + gap;
    // The last line has no gap after it. A raster of 90 x 14 with a gap of 12 has a stride of 372
    // and takes 13 * 372 + 360 = 5196 bytes, so writing a gap after the last line would leave the
    // buffer. A height of 0 gives no memory at all.
    r.memory.assign(height > 0 ? static_cast<size_t>(height - 1) * stride + 4 * static_cast<size_t>(width) : 0,
                    kGuard);
    r.raster = {r.memory.data(), width, height, stride, order};
    return r;
}

struct Area {
    int32_t left, top, width, height;
};

// The rule, pixel by pixel over the raster: raster (x + i, y + j) shows source
// (left + floor(i * width / w), top + floor(j * height / h)).
std::vector<uint8_t> referenceDraw(const MVImage* image, const Raster& before, Area from, int64_t x, int64_t y,
                                   int64_t w, int64_t h) {
    // Starts from the raster's present bytes, so line gaps and pixels outside the destination are
    // expected to stay unchanged. Comparing the whole memory then also catches stray writes.
    std::vector<uint8_t> out = before.memory;
    const MVRaster& r = before.raster;
    for (int64_t py = 0; py < r.height; ++py)
        for (int64_t px = 0; px < r.width; ++px) {
            const int64_t i = px - x, j = py - y;
            // Besides clipping, this keeps the divisions below valid: with w or h zero or negative
            // every position is skipped, so there is no division by zero and a negative size draws
            // nothing.
            if (i < 0 || i >= w || j < 0 || j >= h) continue;
            // Since i and j are not negative here, integer division rounds down as the rule asks.
            // Stretching 41 columns to 86 shows source column 85 * 41 / 86 = 40 in the last one.
            // Even at the largest 32-bit destination size the products fit 64 bits.
            const int64_t column = from.left + i * from.width / w, line = from.top + j * from.height / h;
            uint8_t rgb[3];
            // A one-plane image supplies the same byte for all three colours.
            for (int k = 0; k < 3; ++k) rgb[k] = pixel(image, column, line, image->planes == 1 ? 0 : k);
            uint8_t* d = out.data() + py * r.stride + px * 4;
            // The byte order decides which end red and blue take; green stays in the middle and
            // the fourth byte is 255 in both orders.
            const bool bgr = r.order == MV_RASTER_BGRX;
            d[0] = rgb[bgr ? 2 : 0];
            d[1] = rgb[1];
            d[2] = rgb[bgr ? 0 : 2];
            d[3] = 255;
        }
    return out;
}

// ---- Which pixels end where ----

struct DrawCase {
    // A case with whole set ignores its rectangle, so the zeros there have no meaning. With whole
    // unset, 0, 0, 0, 0 is a real rectangle of one pixel.
    const char* what;
    bool whole;  // MV_ImageTohDC; else MV_ImageAreaTohDC with the rectangle
    int32_t left, top, right, bottom;
    int32_t x, y, w, h;
    int32_t order = MV_RASTER_BGRX;
    int32_t gap = 12;  // bytes after each raster line's pixels
};

constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;

const DrawCase kDraws[] = {
    {"1:1 at the origin", true, 0, 0, 0, 0, 0, 0, kWidth, kHeight},
    {"1:1 inside, RGBX, lines without a gap", true, 0, 0, 0, 0, 5, 3, kWidth, kHeight, MV_RASTER_RGBX, 0},
    {"twice as large", true, 0, 0, 0, 0, 1, 1, 2 * kWidth, 2 * kHeight},
    {"stretched up by ratios that are not whole", true, 0, 0, 0, 0, 0, 0, 86, 13},
    {"halved", true, 0, 0, 0, 0, 0, 0, 20, 3},
    {"shrunk by ratios that are not whole, RGBX", true, 0, 0, 0, 0, 2, 2, 29, 4, MV_RASTER_RGBX},
    {"wider and shorter", true, 0, 0, 0, 0, 0, 0, 88, 4},
    {"a single pixel stretched", false, 5, 3, 5, 3, 2, 2, 7, 5},
    {"the last column and line", false, 40, 5, 40, 5, 0, 0, 3, 2},
    {"the rectangle 0, 0, 0, 0 is pixel (0, 0)", false, 0, 0, 0, 0, 1, 1, 4, 4},
    {"an inner rectangle 1:1", false, 10, 1, 30, 4, 3, 3, 21, 4},
    {"an inner rectangle stretched, RGBX", false, 10, 1, 30, 4, 2, 1, 33, 9, MV_RASTER_RGBX},
    {"partly beyond the left and the top", true, 0, 0, 0, 0, -10, -2, 2 * kWidth, 2 * kHeight},
    {"partly beyond the right and the bottom", true, 0, 0, 0, 0, 60, 8, 2 * kWidth, 2 * kHeight},
    {"wholly beyond the right", true, 0, 0, 0, 0, 90, 0, kWidth, kHeight},
    {"wholly above", true, 0, 0, 0, 0, 0, -kHeight, kWidth, kHeight},
    {"a huge destination from just above and left", true, 0, 0, 0, 0, -5, -3, kMax, kMax},
    {"a huge destination whose last columns and lines fall inside", false, 2, 1, 39, 5, -(kMax - 30), -(kMax - 7),
     kMax, kMax},
    {"a huge destination ending just above and left", true, 0, 0, 0, 0, kMin, kMin, kMax, kMax},
    {"a huge destination starting at the largest position", true, 0, 0, 0, 0, kMax, kMax, kMax, kMax},
    {"zero width draws nothing", true, 0, 0, 0, 0, 0, 0, 0, kHeight},
    {"negative sizes draw nothing", true, 0, 0, 0, 0, 10, 5, -20, -3},
};

// Runs each source layout against each draw case, with a fresh guard-filled raster every time so
// that one case cannot hide the mistakes of another. The seed changes with the layout, which gives
// each its own pixels.
TEST(Display, DrawsTheSamplingRuleInEveryLayout) {
    uint32_t seed = 1;
    for (const SourceLayout& layout : kSources) {
        Source source = makeSource(layout, seed++);
        MVImage* image = source.image;
        ASSERT_NE(image, nullptr) << layout.what;
        for (const DrawCase& c : kDraws) {
            SCOPED_TRACE(std::string(layout.what) + ": " + c.what);
            Raster raster = makeRaster(90, 14, c.gap, c.order);
            // Both corners belong to the rectangle, hence the + 1: left 10 and right 30 are 21
            // columns. Area holds sizes, while the call under test takes the corners themselves.
            const Area from = c.whole ? Area{0, 0, kWidth, kHeight}
                                      : Area{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
            const std::vector<uint8_t> expected = referenceDraw(image, raster, from, c.x, c.y, c.w, c.h);
            const int32_t rc = c.whole ? MV_ImageTohDC(image, &raster.raster, c.x, c.y, c.w, c.h)
                                       : MV_ImageAreaTohDC(image, &raster.raster, c.left, c.top, c.right,
                                                           c.bottom, c.x, c.y, c.w, c.h);
            ASSERT_EQ(rc, MV_OK);
            ASSERT_EQ(raster.memory, expected);
        }
    }
}

// Large enough for every kernel's vector loop, with lines that repeat.
TEST(Display, WideImagesMatchTheRule) {
    for (int32_t planes : {1, 3}) {
        Image image = mvtest::randomImage(333, 5, planes, 11);
        // The three targets are one to one, doubled and shrunk. Area serves for its width and
        // height here; the position is left at the origin.
        for (Area to : {Area{0, 0, 333, 5}, Area{0, 0, 666, 10}, Area{0, 0, 211, 3}}) {
            SCOPED_TRACE(std::to_string(planes) + " planes to " + std::to_string(to.width));
            // Larger than every target, so the right and bottom margins keep their guard bytes and
            // show writes beyond the destination.
            Raster raster = makeRaster(700, 12, 4, MV_RASTER_BGRX);
            const auto expected = referenceDraw(image.get(), raster, {0, 0, 333, 5}, 0, 0, to.width, to.height);
            ASSERT_EQ(MV_ImageTohDC(image.get(), &raster.raster, 0, 0, to.width, to.height), MV_OK);
            EXPECT_EQ(raster.memory, expected);
        }
    }
}

// Results of 16 MiB and more are written around the caches, each line drawn
// anew even where it repeats the one above.
TEST(Display, LargeResultsMatchTheRule) {
    for (int32_t planes : {1, 3}) {
        SCOPED_TRACE(std::to_string(planes) + " planes");
        Image image = mvtest::randomImage(1024, 16, planes, 12);
        // The destination of 1024 x 4096 pixels is exactly 16 MiB, the size at which the other way
        // of writing begins. Placing it at (1, 1) leaves guard pixels above, left and right. Lines
        // are 4104 bytes apart, so their alignment to 32 bytes shifts from line to line.
        Raster raster = makeRaster(1026, 4097, 0, MV_RASTER_RGBX);
        const auto expected = referenceDraw(image.get(), raster, {0, 0, 1024, 16}, 1, 1, 1024, 4096);
        ASSERT_EQ(MV_ImageTohDC(image.get(), &raster.raster, 1, 1, 1024, 4096), MV_OK);
        EXPECT_EQ(raster.memory, expected);
    }
}

// ---- Result codes, in the order of the checks ----

// A wrapped image of any plane count over a buffer of its own.
struct Planes {
    // The image refers to this buffer, so both have to live together. Returning the struct by
    // value is fine because moving a vector keeps its storage.
    std::vector<uint8_t> memory;
    Image image;
};
Planes imageOfPlanes(int32_t planes, int32_t width = 4, int32_t height = 3) {
    Planes p;
    // A width or height of 0 is counted as 1, here and in the line increment below, so the buffer
    // and the increments stay positive and the missing area is the one unusual thing about the
    // image.
    p.memory.assign(static_cast<size_t>(width > 0 ? width : 1) * (height > 0 ? height : 1) * planes + 1, 7);
    MV_WrapImage(p.image.out(), p.memory.data(), static_cast<int32_t>(p.memory.size()), width, height, planes,
                 planes, (width > 0 ? width : 1) * planes, 1);
    return p;
}

TEST(Display, DrawCodesInOrder) {
    Image mono = mvtest::randomImage(4, 3, 1, 3);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    Planes zeroWidth = imageOfPlanes(1, 0, 3), zeroHeight = imageOfPlanes(1, 4, 0);
    Planes two = imageOfPlanes(2), four = imageOfPlanes(4);
    // A zeroed struct that no library call has created, used as an image the library does not
    // know.
    MVImage foreign{};
    Raster good = makeRaster(8, 8, 0, MV_RASTER_BGRX);
    // Each raster has a single fault. A width of 8 needs a stride of at least 32, so 31 is just
    // too short. Those with a fault other than missing pixels share the memory of good, which lets
    // the loop notice a write through any of them.
    MVRaster noPixels{nullptr, 8, 8, 32, MV_RASTER_BGRX};
    MVRaster negative{good.memory.data(), -1, 8, 32, MV_RASTER_BGRX};
    MVRaster shortStride{good.memory.data(), 8, 8, 31, MV_RASTER_BGRX};
    MVRaster badOrder{good.memory.data(), 8, 8, 32, 2};
    MVRaster zeroSized{nullptr, 0, 8, 0, MV_RASTER_RGBX};
    struct Case {
        const char* what;
        MVImage* image;
        MVRaster* raster;
        int32_t expected;
    };
    // Cases with two faults fix the order of the checks: an unknown image with no raster reports
    // the image, and a two-plane image with an unusable raster reports the raster.
    const Case cases[] = {
        {"none image", nullptr, &good.raster, MV_ERR_INTERNAL},
        {"unregistered image, before the raster", &foreign, nullptr, MV_ERR_INTERNAL},
        {"image without pixels", empty.get(), &good.raster, MV_ERR_PARAMETERS},
        {"image of width 0", zeroWidth.image.get(), &good.raster, MV_ERR_PARAMETERS},
        {"image of height 0", zeroHeight.image.get(), &good.raster, MV_ERR_PARAMETERS},
        {"none raster", mono.get(), nullptr, MV_ERR_PARAMETERS},
        {"raster without pixels", mono.get(), &noPixels, MV_ERR_PARAMETERS},
        {"raster of negative width", mono.get(), &negative, MV_ERR_PARAMETERS},
        {"stride below four bytes a pixel", mono.get(), &shortStride, MV_ERR_PARAMETERS},
        {"unknown byte order", mono.get(), &badOrder, MV_ERR_PARAMETERS},
        {"unusable raster before the plane count", two.image.get(), &badOrder, MV_ERR_PARAMETERS},
        {"two planes", two.image.get(), &good.raster, MV_ERR_DIMENSIONS},
        {"four planes", four.image.get(), &good.raster, MV_ERR_DIMENSIONS},
        {"raster of width 0 without pixels", mono.get(), &zeroSized, MV_OK},
        {"drawn", mono.get(), &good.raster, MV_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since the successful draw changes the raster. Both draw
        // functions must give the same code; the rectangle passed to the second lies within the 4
        // x 3 images.
        const std::vector<uint8_t> before = good.memory;
        EXPECT_EQ(MV_ImageTohDC(c.image, c.raster, 0, 0, 8, 8), c.expected);
        EXPECT_EQ(MV_ImageAreaTohDC(c.image, c.raster, 0, 0, 1, 1, 0, 0, 8, 8), c.expected);
        if (c.expected != MV_OK) {
            EXPECT_EQ(good.memory, before) << "a refused call wrote the raster";
        }
    }
}

TEST(Display, AreaRectangleRule) {
    Image mono = mvtest::randomImage(4, 3, 1, 3);
    Planes two = imageOfPlanes(2);
    Raster raster = makeRaster(8, 8, 0, MV_RASTER_BGRX);
    struct Case {
        const char* what;
        MVImage* image;
        int32_t left, top, right, bottom;
        int32_t expected;
    };
    // For a 4 x 3 image the largest corner is (3, 2). A rectangle that leaves the image is
    // refused, unlike a destination that leaves the raster, which is clipped.
    const Case cases[] = {
        {"the whole image", mono.get(), 0, 0, 3, 2, MV_OK},
        {"right at the width", mono.get(), 0, 0, 4, 2, MV_ERR_PARAMETERS},
        {"bottom at the height", mono.get(), 0, 0, 3, 3, MV_ERR_PARAMETERS},
        {"negative left", mono.get(), -1, 0, 3, 2, MV_ERR_PARAMETERS},
        {"negative top", mono.get(), 0, -1, 3, 2, MV_ERR_PARAMETERS},
        {"left beyond right", mono.get(), 2, 0, 1, 2, MV_ERR_PARAMETERS},
        {"top beyond bottom", mono.get(), 0, 2, 3, 1, MV_ERR_PARAMETERS},
        {"bad rectangle before the plane count", two.image.get(), 0, 0, 4, 2, MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MV_ImageAreaTohDC(c.image, &raster.raster, c.left, c.top, c.right, c.bottom, 0, 0, 8, 8),
                  c.expected);
    }
}

// ---- Pictures ----

std::vector<uint8_t> pictureBytes(MVPicture* picture) {
    // Copies a picture's pixels into a vector and checks its raster on the way. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    MVRaster r{};
    EXPECT_EQ(MV_GetPictureRaster(picture, &r), MV_OK);
    // Lines without gaps are what make the copy comparable byte by byte with oneToOne, whose
    // raster has a gap of 0.
    EXPECT_EQ(r.stride, 4 * r.width);
    EXPECT_EQ(r.order, MV_RASTER_BGRX);
    // A picture without pixels gives an empty vector before any arithmetic is done on the null
    // pointer.
    if (r.pixels == nullptr) return {};
    return std::vector<uint8_t>(r.pixels, r.pixels + static_cast<size_t>(r.stride) * r.height);
}

// The picture as a 1:1 draw into a raster of the image's size.
std::vector<uint8_t> oneToOne(const MVImage* image) {
    // The destination covers the whole raster, so no guard byte is left in the result.
    Raster raster = makeRaster(image->width, image->height, 0, MV_RASTER_BGRX);
    return referenceDraw(image, raster, {0, 0, image->width, image->height}, 0, 0, image->width, image->height);
}

TEST(Display, PictureIsTheImageDrawnOneToOne) {
    for (const SourceLayout& layout : kSources) {
        SCOPED_TRACE(layout.what);
        Source source = makeSource(layout, 21);
        // The variable's old content is overwritten unread.
        auto* picture = reinterpret_cast<MVPicture*>(uintptr_t{0x1234});
        ASSERT_EQ(MV_ImageToPicture(source.image, &picture), MV_OK);
        MVRaster r{};
        ASSERT_EQ(MV_GetPictureRaster(picture, &r), MV_OK);
        EXPECT_EQ(r.width, kWidth);
        EXPECT_EQ(r.height, kHeight);
        EXPECT_EQ(pictureBytes(picture), oneToOne(source.image));
        // Releasing through the address of the variable also clears it, which the next line
        // checks.
        EXPECT_EQ(MV_ReleasePicture(&picture), MV_OK);
        EXPECT_EQ(picture, nullptr);
    }
}

TEST(Display, PictureCodesInOrder) {
    Image mono = mvtest::randomImage(4, 3, 1, 3);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    Planes two = imageOfPlanes(2), four = imageOfPlanes(4);
    // Sizes whose stride, or whose pixel bytes, leave 32 bits; the buffer is never read.
    Planes wideLine = imageOfPlanes(1, 1, 1), manyBytes = imageOfPlanes(1, 1, 1);
    // These calls replace the small images made above. The stride of 600,000,000 pixels would be
    // 2,400,000,000 bytes, beyond a signed 32-bit value. For 30000 x 30000 the stride of 120,000
    // fits, but the total of 3,600,000,000 bytes does not.
    MV_WrapImage(wideLine.image.out(), wideLine.memory.data(), 1, 600000000, 1, 1, 1, 600000000, 1);
    MV_WrapImage(manyBytes.image.out(), manyBytes.memory.data(), 1, 30000, 30000, 1, 1, 30000, 1);
    MVImage foreign{};
    struct Case {
        const char* what;
        MVImage* image;
        bool variable;
        int32_t expected;
    };
    const Case cases[] = {
        {"none image", nullptr, true, MV_ERR_PARAMETERS},
        {"unregistered image", &foreign, true, MV_ERR_INTERNAL},
        {"image without pixels", empty.get(), true, MV_ERR_PARAMETERS},
        {"none variable", mono.get(), false, MV_ERR_PARAMETERS},
        {"none variable before the plane count", two.image.get(), false, MV_ERR_PARAMETERS},
        {"two planes", two.image.get(), true, MV_ERR_DIMENSIONS},
        {"four planes", four.image.get(), true, MV_ERR_DIMENSIONS},
        {"stride beyond 32 bits", wideLine.image.get(), true, MV_ERR_DIMENSIONS},
        {"pixel bytes beyond 32 bits", manyBytes.image.get(), true, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MVPicture* picture = nullptr;
        // A case without a variable passes null in its place. In the other cases picture must
        // still be null after the refused call.
        EXPECT_EQ(MV_ImageToPicture(c.image, c.variable ? &picture : nullptr), c.expected);
        EXPECT_EQ(picture, nullptr);
    }
}

TEST(Display, PictureOfAnImageWithoutAreaIsEmpty) {
    // One size has no columns and the other no lines. The expected stride follows the width alone,
    // so it is 0 for the first and 16 for the second.
    for (auto [width, height] : {std::pair{0, 3}, std::pair{4, 0}}) {
        Planes flat = imageOfPlanes(3, width, height);
        MVPicture* picture = nullptr;
        ASSERT_EQ(MV_ImageToPicture(flat.image.get(), &picture), MV_OK);
        MVRaster r{};
        ASSERT_EQ(MV_GetPictureRaster(picture, &r), MV_OK);
        EXPECT_EQ(r.width, width);
        EXPECT_EQ(r.height, height);
        EXPECT_EQ(r.stride, 4 * width);
        // An empty raster is still a usable one.
        Image mono = mvtest::randomImage(2, 2, 1, 1);
        EXPECT_EQ(MV_ImageTohDC(mono.get(), &r, 0, 0, 2, 2), MV_OK);
        EXPECT_EQ(MV_ReleasePicture(&picture), MV_OK);
    }
}

TEST(Display, PictureReferences) {
    Image colour = mvtest::randomImage(5, 4, 3, 8);
    MVPicture* picture = nullptr;
    ASSERT_EQ(MV_ImageToPicture(colour.get(), &picture), MV_OK);
    // A plain copy of the handle adds no reference; the retain call below does. From then on two
    // releases are owed, one through each variable.
    MVPicture* second = picture;
    EXPECT_EQ(MV_RetainPicture(picture), MV_OK);
    // The first release leaves the pixels to the second reference.
    EXPECT_EQ(MV_ReleasePicture(&picture), MV_OK);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(pictureBytes(second), oneToOne(colour.get()));
    // Kept because the release clears the variable it is given, and the checks below need the old
    // handle value.
    MVPicture* stale = second;
    EXPECT_EQ(MV_ReleasePicture(&second), MV_OK);
    EXPECT_EQ(second, nullptr);

    // After the last release the handle is refused everywhere.
    MVRaster r{};
    EXPECT_EQ(MV_GetPictureRaster(stale, &r), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_RetainPicture(stale), MV_ERR_INTERNAL);
    // Even a refused release clears the variable, as the check below and the one for the foreign
    // handle show.
    EXPECT_EQ(MV_ReleasePicture(&stale), MV_ERR_INTERNAL);
    EXPECT_EQ(stale, nullptr);

    // None and foreign handles.
    alignas(16) unsigned char bytes[64] = {};
    auto* foreign = reinterpret_cast<MVPicture*>(bytes);
    MVPicture* none = nullptr;
    EXPECT_EQ(MV_GetPictureRaster(nullptr, &r), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_GetPictureRaster(foreign, &r), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_RetainPicture(nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RetainPicture(foreign), MV_ERR_INTERNAL);
    // A variable that holds null counts as nothing to release and succeeds, whereas a null address
    // for the variable itself is a parameter error.
    EXPECT_EQ(MV_ReleasePicture(&none), MV_OK);
    EXPECT_EQ(MV_ReleasePicture(nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_ReleasePicture(&foreign), MV_ERR_INTERNAL);
    EXPECT_EQ(foreign, nullptr);

    // A live picture with no raster to fill.
    ASSERT_EQ(MV_ImageToPicture(colour.get(), &picture), MV_OK);
    EXPECT_EQ(MV_GetPictureRaster(picture, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_ReleasePicture(&picture), MV_OK);
}

// ---- Clipboard ----

// What a sink saw: the window, the picture's pixels, and whether it kept it.
struct SinkLog {
    // Filled in by recordingSink, which receives the log as its context. The fields answer and
    // retain work the other way: the test sets them beforehand to steer the sink. A picture in
    // kept carries a reference that the test has to release.
    int calls = 0;
    void* window = nullptr;
    std::vector<uint8_t> pixels;
    MVPicture* kept = nullptr;
    int32_t answer = 0;
    bool retain = false;
};

int32_t recordingSink(void* context, void* window, MVPicture* picture) {
    auto* log = static_cast<SinkLog*>(context);
    ++log->calls;
    log->window = window;
    // The pixels are copied during the call, because a sink that does not retain the picture has
    // no claim to it afterwards.
    log->pixels = pictureBytes(picture);
    // The handle is stored just when the retain succeeds, so a non-null kept means there is a
    // reference to give back.
    if (log->retain && MV_RetainPicture(picture) == MV_OK) log->kept = picture;
    return log->answer;
}

// Removes the sink when the test ends, whatever happened.
struct SinkScope {
    // The library holds on to the log's address until the sink is removed. The log therefore has
    // to be declared before the scope, so that it is destroyed after it.
    explicit SinkScope(SinkLog* log) { MV_SetClipboardSink(recordingSink, log); }
    ~SinkScope() { MV_SetClipboardSink(nullptr, nullptr); }
};

TEST(Display, ClipboardHandsThePictureToTheSink) {
    Image colour = mvtest::randomImage(6, 5, 3, 4);
    // Any address will do as a window: the sink records the pointer and the test compares it
    // without reading through it.
    int window = 0;
    SinkLog log;
    SinkScope scope(&log);
    EXPECT_EQ(MV_ImageToClipboard(colour.get(), &window), MV_OK);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.window, &window);
    EXPECT_EQ(log.pixels, oneToOne(colour.get()));
}

TEST(Display, ClipboardSinkThatRetainsKeepsThePicture) {
    Image mono = mvtest::randomImage(6, 5, 1, 5);
    SinkLog log;
    log.retain = true;
    SinkScope scope(&log);
    ASSERT_EQ(MV_ImageToClipboard(mono.get(), nullptr), MV_OK);
    ASSERT_NE(log.kept, nullptr);
    // Read after the clipboard call has returned, so the pixels are there thanks to the sink's own
    // reference.
    EXPECT_EQ(pictureBytes(log.kept), oneToOne(mono.get()));
    EXPECT_EQ(MV_ReleasePicture(&log.kept), MV_OK);
}

TEST(Display, ClipboardCodesInOrder) {
    Image mono = mvtest::randomImage(6, 5, 1, 5);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    Planes two = imageOfPlanes(2);
    MVImage foreign{};
    // Without a sink: the image's own faults come first, then MV_ERR_OTHER.
    MV_SetClipboardSink(nullptr, nullptr);
    EXPECT_EQ(MV_ImageToClipboard(nullptr, nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_ImageToClipboard(&foreign, nullptr), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_ImageToClipboard(empty.get(), nullptr), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_ImageToClipboard(two.image.get(), nullptr), MV_ERR_DIMENSIONS);
    EXPECT_EQ(MV_ImageToClipboard(mono.get(), nullptr), MV_ERR_OTHER);

    // A refusing sink sees the picture, the call fails and nothing is kept
    // (the sanitizer build reports a leaked picture).
    SinkLog log;
    // An answer other than 0 means that the sink refuses the picture.
    log.answer = 1;
    SinkScope scope(&log);
    EXPECT_EQ(MV_ImageToClipboard(mono.get(), nullptr), MV_ERR_OTHER);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.pixels, oneToOne(mono.get()));

    // Removing the sink again.
    EXPECT_EQ(MV_SetClipboardSink(nullptr, &log), MV_OK);
    EXPECT_EQ(MV_ImageToClipboard(mono.get(), nullptr), MV_ERR_OTHER);
    EXPECT_EQ(log.calls, 1);
}

}  // namespace
