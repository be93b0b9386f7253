// The general copy with mirroring and transposition, the quarter turns and the
// rectangle copy, across layouts.
#include "support/images.h"

#include <gtest/gtest.h>

using mvtest::Image;

namespace {

// Independent reference: where source pixel (x, y) lands.
struct Target {
    int32_t x, y;
};
// The result is a position in the destination, which is h wide and w high when transpose is set.
// Transpose alone is a quarter turn anticlockwise; adding flipV gives the plain exchange of x and
// y, and adding both flips gives a quarter turn clockwise.
Target expectedTarget(int32_t x, int32_t y, int32_t w, int32_t h, bool flipH, bool flipV, bool transpose) {
    if (!transpose) return {flipH ? w - 1 - x : x, flipV ? h - 1 - y : y};
    // With w 4 and h 2 and no flips, the top right pixel (3, 0) goes to (0, 0) and the top left
    // one (0, 0) to (0, 3).
    return {flipH ? h - 1 - y : y, flipV ? x : w - 1 - x};
}

// The sizes are asserted first because the loop below reads the destination at positions computed
// from the source's size. A failed ASSERT leaves only this helper; the calling test goes on with
// its next step.
void expectCopied(const MVImage* src, const MVImage* dst, bool flipH, bool flipV, bool transpose,
                  const std::string& what) {
    ASSERT_EQ(dst->width, transpose ? src->height : src->width) << what;
    ASSERT_EQ(dst->height, transpose ? src->width : src->height) << what;
    // Mismatches are counted and reported once, so a wrong mapping gives one message per case and
    // not one per pixel.
    size_t wrong = 0;
    for (int32_t y = 0; y < src->height; ++y)
        for (int32_t x = 0; x < src->width; ++x) {
            const Target t = expectedTarget(x, y, src->width, src->height, flipH, flipV, transpose);
            wrong += MV_GetImagePixel(const_cast<MVImage*>(src), x, y) !=
                     MV_GetImagePixel(const_cast<MVImage*>(dst), t.x, t.y);
        }
    EXPECT_EQ(wrong, 0u) << what;
}

TEST(CopyColourImage, EveryFlagCombinationOnEveryLayout) {
    struct Layout {
        const char* what;
        // A factory and not a ready image, so each layout's memory is built only when its turn
        // comes and is released before the next.
        std::function<mvtest::Wrapped()> make;
    };
    // Odd widths and every kind of step, so the whole-pixel fast path and the
    // strided path are both compared with the reference.
    const Layout sources[] = {
        {"library colour 641x3", [] { return mvtest::wrapLayout(641, 3, 3, 3, 1924, -1); }},
        {"library mono 1x5", [] { return mvtest::wrapLayout(1, 5, 1, 1, 4, -1); }},
        {"mono with ragged 8x8 blocks", [] { return mvtest::wrapLayout(37, 19, 1, 1, 40, -1); }},
        {"mono of whole 8x8 blocks", [] { return mvtest::wrapLayout(64, 16, 1, 1, 64, -1); }},
        {"planar with gaps", [] { return mvtest::wrapLayout(13, 7, 3, 1, 17, 200); }},
        {"bottom-up rows", [] { return mvtest::wrapLayout(9, 6, 3, 3, -29, -1); }},
        {"positive plane step", [] { return mvtest::wrapLayout(5, 4, 3, 3, 15, 1); }},
        {"positive plane step, 43 wide: swapped in vectors", [] { return mvtest::wrapLayout(43, 4, 3, 3, 131, 1); }},
        {"column-major mono", [] { return mvtest::wrapLayout(6, 5, 1, 5, 1, 1); }},
        {"four planes", [] { return mvtest::wrapLayout(33, 35, 4, 4, 140, -1); }},
        {"colour lines 4 KiB apart", [] { return mvtest::wrapLayout(20, 9, 3, 3, 4096, -1); }},
    };
    std::mt19937 rng(7);
    for (const Layout& layout : sources) {
        auto src = layout.make();
        for (auto& byte : src.memory) byte = static_cast<uint8_t>(rng());
        // The three low bits of the counter are the three flags, so 0 to 7 covers every
        // combination; 6, for example, is flipV with transpose, the plain exchange of x and y.
        for (int flags = 0; flags < 8; ++flags) {
            const bool flipH = flags & 1, flipV = flags & 2, transpose = flags & 4;
            const std::string what = std::string(layout.what) + " flags " + std::to_string(flags);
            Image dst;
            ASSERT_EQ(MV_CopyColourImage(src.image.get(), dst.out(), flipH, flipV, transpose), MV_OK) << what;
            expectCopied(src.image.get(), dst.get(), flipH, flipV, transpose, what);
            // Into a wrapped destination with its own odd layout.
            auto wrappedDst = mvtest::wrapLayout(dst->width, dst->height, dst->planes, 1,
                                                 dst->width + 3, -(dst->width + 3) * dst->height);
            // The destination has a pixel step of 1, three spare bytes per line and a negative
            // plane step, so its planes are separate and plane 0 comes last in memory. It already
            // exists, so the copy has to keep to these steps and cannot choose its own.
            ASSERT_EQ(MV_CopyColourImage(src.image.get(), wrappedDst.image.out(), flipH, flipV, transpose), MV_OK);
            // The first destination has just been compared with the reference, so it serves as the
            // expected result here.
            EXPECT_EQ(mvtest::allPlanes(wrappedDst.image.get()), mvtest::allPlanes(dst.get())) << what;
        }
    }
}

TEST(CopyColourImage, TransposeOfFourByTwo) {
    // The value tells the position: the lines hold 0 1 2 3 and 10 11 12 13.
    Image src = mvtest::makeImage(4, 2, 1, [](int32_t x, int32_t y, int32_t) { return 10 * y + x; });
    Image turned, plain;
    ASSERT_EQ(MV_CopyColourImage(src.get(), turned.out(), 0, 0, 1), MV_OK);
    EXPECT_EQ(turned->width, 2);
    EXPECT_EQ(turned->height, 4);
    EXPECT_EQ(MV_GetImagePixel(turned.get(), 0, 0), 3) << "a quarter turn anticlockwise";
    ASSERT_EQ(MV_CopyColourImage(src.get(), plain.out(), 0, 1, 1), MV_OK);
    // The result is two wide and four high, so each pair in this list is one line: 0 and 10 are
    // the first source column.
    EXPECT_EQ(mvtest::plane(plain.get(), 0), (std::vector<uint8_t>{0, 10, 1, 11, 2, 12, 3, 13}));
}

TEST(CopyColourImage, SizeAndPlaneMismatchGiveOne) {
    Image src = mvtest::randomImage(4, 3, 3, 1);
    struct Case {
        const char* what;
        int32_t w, h, p;
        int32_t transpose;
    } cases[] = {
        {"narrower", 3, 3, 3, 0}, {"other planes", 4, 3, 1, 0}, {"transposed size expected", 4, 3, 3, 1}};
    // Each case breaks one rule: a width of 3 against 4, one plane against three, and a 4 by 3
    // destination where the transposed copy needs 3 by 4.
    for (const Case& c : cases) {
        Image dst;
        MV_CreateImage(dst.out(), c.w, c.h, c.p);
        MV_SetImageArea(dst.get(), 0, 0, 0, 0, 0x111111);
        // Taken after the fill and before the refused call, so a copy that wrote some lines before
        // noticing the mismatch would show.
        const auto before = mvtest::allPlanes(dst.get());
        EXPECT_EQ(MV_CopyColourImage(src.get(), dst.out(), 0, 0, c.transpose), MV_ERR_DIMENSIONS) << c.what;
        EXPECT_EQ(mvtest::allPlanes(dst.get()), before) << c.what << ": nothing written";
    }
    Image empty;
    MV_CreateEmptyImage(empty.out());
    Image dst;
    // An error code therefore does not mean that the destination pointer is still null; a caller
    // has to look at the pointer as well.
    EXPECT_EQ(MV_CopyColourImage(empty.get(), dst.out(), 0, 0, 0), MV_ERR_PARAMETERS);
    EXPECT_NE(dst.get(), nullptr) << "the destination is made before the source's pixels are tested";
}

TEST(CopyColourImage, FlagsTestOnlyTheirLowByte) {
    Image src = mvtest::makeImage(3, 2, 1, [](int32_t x, int32_t y, int32_t) { return 10 * y + x; });
    struct Case {
        const char* what;
        int32_t flipH, flipV, transpose;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"256 is false", 256, 0x100, 0x7F00, {0, 1, 2, 10, 11, 12}},
        {"a set low byte is true whatever the rest", 0x101, 0, 0, {2, 1, 0, 12, 11, 10}},
        {"-256 is false, -1 true", -256, -1, 0, {10, 11, 12, 0, 1, 2}},
    };
    // Only the low eight bits count: 256, 0x7F00 and -256 end in a zero byte and are false, while
    // 0x101 and -1 do not and are true. A plain test against zero would take all five as true.
    for (const Case& c : cases) {
        Image dst;
        ASSERT_EQ(MV_CopyColourImage(src.get(), dst.out(), c.flipH, c.flipV, c.transpose), MV_OK) << c.what;
        EXPECT_EQ(mvtest::plane(dst.get(), 0), c.expected) << c.what;
    }
    Image turned;
    // The angle is a number and not a flag, so 180 counts in full. Had 0x200 been taken as true,
    // the mirror and the half turn together would give 10, 11, 12, 0, 1, 2.
    ASSERT_EQ(MV_CopyColourImage2(src.get(), turned.out(), 0x200, 180), MV_OK);
    EXPECT_EQ(mvtest::plane(turned.get(), 0), (std::vector<uint8_t>{12, 11, 10, 2, 1, 0})) << "mirror 0x200 is false";
}

TEST(CopyColourImage2, MirrorThenTurnClockwise) {
    const int32_t w = 5, h = 3;
    // The width is below 16, so 16 * y + x differs for every pixel and a misplaced one cannot pass
    // unnoticed.
    Image src = mvtest::makeImage(w, h, 1, [](int32_t x, int32_t y, int32_t) { return 16 * y + x; });
    struct Case {
        int32_t angle;
        bool mirror;
        // Gives the place of source pixel (x, y) in the destination. The mirror comes first: at 90
        // degrees the pixel (0, 0) goes to (2, 0), but mirrored it starts from (4, 0) and ends at
        // (2, 4). Turning first would put it at (0, 0). An angle of 45 turns nothing, yet the
        // mirror still applies.
        std::function<Target(int32_t, int32_t)> to;
    } cases[] = {
        {90, false, [=](int32_t x, int32_t y) { return Target{h - 1 - y, x}; }},
        {90, true, [=](int32_t x, int32_t y) { return Target{h - 1 - y, w - 1 - x}; }},
        {180, false, [=](int32_t x, int32_t y) { return Target{w - 1 - x, h - 1 - y}; }},
        {180, true, [=](int32_t x, int32_t y) { return Target{x, h - 1 - y}; }},
        {270, false, [=](int32_t x, int32_t y) { return Target{y, w - 1 - x}; }},
        {270, true, [=](int32_t x, int32_t y) { return Target{y, x}; }},
        {0, false, [=](int32_t x, int32_t y) { return Target{x, y}; }},
        {45, false, [=](int32_t x, int32_t y) { return Target{x, y}; }},
        {45, true, [=](int32_t x, int32_t y) { return Target{w - 1 - x, y}; }},
    };
    for (const Case& c : cases) {
        Image dst;
        ASSERT_EQ(MV_CopyColourImage2(src.get(), dst.out(), c.mirror, c.angle), MV_OK);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const Target t = c.to(x, y);
                EXPECT_EQ(MV_GetImagePixel(dst.get(), t.x, t.y), 16 * y + x)
                    << "angle " << c.angle << " mirror " << c.mirror << " at " << x << "," << y;
            }
    }
}

// A copy whose destination shares pixels with its source (the image itself,
// overlapping sub-images of one parent) lands as if the source had been read
// first; everything outside the destination keeps its bytes.
TEST(CopyColourImage, DestinationSharingTheSource) {
    struct Rect {
        int32_t left, top, right, bottom;  // inclusive; all -1: the whole parent itself
    };
    const Rect whole{-1, -1, -1, -1};
    struct Case {
        const char* what;
        // Cases that transpose an image into itself need a square one, such as 17 by 17, since the
        // result's width is the source's height.
        int32_t planes, width, height;
        Rect from, to;
        // For the cases with an angle these three only describe the result to the reference: a
        // clockwise turn by 90 is all three set, mirror with 270 is flipV and transpose, and
        // mirror with 180 is flipV alone.
        bool flipH, flipV, transpose;  // the mapping expected (and the flags given)
        int32_t angle;                 // >= 0: MV_CopyColourImage2 with angle and mirror
        bool mirror;
    } cases[] = {
        {"mono mirror into itself", 1, 13, 7, whole, whole, true, false, false, -1, false},
        {"colour upside down into itself", 3, 13, 7, whole, whole, false, true, false, -1, false},
        {"colour half turn into itself", 3, 10, 5, whole, whole, true, true, false, -1, false},
        {"mono transposition into itself", 1, 17, 17, whole, whole, false, true, true, -1, false},
        {"colour quarter turn anticlockwise into itself", 3, 9, 9, whole, whole, false, false, true, -1, false},
        {"mono quarter turn clockwise into itself", 1, 16, 16, whole, whole, true, true, true, 90, false},
        {"colour mirror and turn by 270 into itself", 3, 7, 7, whole, whole, false, true, true, 270, true},
        {"colour plain copy into itself", 3, 6, 4, whole, whole, false, false, false, -1, false},
        {"mono mirror into an overlapping sub-image", 1, 16, 10, {0, 0, 11, 7}, {3, 2, 14, 9}, true, false, false, -1, false},
        {"colour transposition into an overlapping sub-image", 3, 12, 12, {0, 0, 7, 7}, {2, 3, 9, 10}, false, true, true, -1, false},
        {"mono plain copy into an overlapping sub-image", 1, 12, 9, {2, 1, 9, 7}, {0, 2, 7, 8}, false, false, false, -1, false},
        {"colour half turn into a sub-image over the whole parent", 3, 11, 6, whole, {0, 0, 10, 5}, true, true, false, -1, false},
        {"mono mirror and half turn from a sub-image over the whole parent into it", 1, 9, 8, {0, 0, 8, 7}, whole, false, true, false, 180, true},
    };
    for (const Case& c : cases) {
        Image parent = mvtest::randomImage(c.width, c.height, c.planes, 91);
        Image before;
        MV_CreateImage(before.out(), c.width, c.height, c.planes);
        // The snapshot has its own buffer and is filled by the test helper, not by the copy under
        // test, so it stays intact while the parent is overwritten.
        mvtest::copyPixels(parent.get(), before.get());
        // Gives the parent itself or a sub-image on the same pixels. The sub-image belongs to the
        // holder passed in, so the holder has to outlive the returned pointer. The check is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        auto view = [&](const Rect& r, Image& holder) {
            if (r.left < 0) return parent.get();
            EXPECT_EQ(MV_CreateMapImage(parent.get(), holder.out(), r.left, r.top, r.right, r.bottom), MV_OK);
            return holder.get();
        };
        Image fromHolder, toHolder;
        MVImage* from = view(c.from, fromHolder);
        // A plain pointer variable, because the copy functions take the address of the destination
        // pointer; when it is already set, they write into that image.
        MVImage* to = view(c.to, toHolder);
        const int32_t rc = c.angle >= 0 ? MV_CopyColourImage2(from, &to, c.mirror, c.angle)
                                        : MV_CopyColourImage(from, &to, c.flipH, c.flipV, c.transpose);
        ASSERT_EQ(rc, MV_OK) << c.what;

        // Reference: the parent as it was, with the destination rectangle
        // overwritten from the old pixels of the source rectangle.
        const Rect f = c.from.left < 0 ? Rect{0, 0, c.width - 1, c.height - 1} : c.from;
        const Rect t = c.to.left < 0 ? Rect{0, 0, c.width - 1, c.height - 1} : c.to;
        // The edges are inclusive, hence the + 1: the rectangle 3, 2, 14, 9 is 12 wide and 8 high,
        // the size of its source 0, 0, 11, 7.
        const int32_t sw = f.right - f.left + 1, sh = f.bottom - f.top + 1;
        std::vector<int32_t> expected, actual;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                expected.push_back(MV_GetImagePixel(before.get(), x, y));
                actual.push_back(MV_GetImagePixel(parent.get(), x, y));
            }
        for (int32_t y = 0; y < sh; ++y)
            for (int32_t x = 0; x < sw; ++x) {
                const Target d = expectedTarget(x, y, sw, sh, c.flipH, c.flipV, c.transpose);
                // The index runs line by line over the whole parent. In the overlapping mono
                // mirror, source pixel (0, 0) maps to (11, 0) of the rectangle at (3, 2), which is
                // index 2 * 16 + 3 + 11 = 46. The value is read from the snapshot, since the
                // parent has already been changed.
                expected[static_cast<size_t>((t.top + d.y) * c.width + t.left + d.x)] =
                    MV_GetImagePixel(before.get(), f.left + x, f.top + y);
            }
        EXPECT_EQ(actual, expected) << c.what;
    }
}

TEST(CopyArea, PlacesRectangleWithoutClipping) {
    Image src = mvtest::randomImage(20, 20, 3, 2);
    Image dst;
    MV_CreateImage(dst.out(), 100, 100, 3);
    MV_SetImageArea(dst.get(), 0, 0, 0, 0, 0);
    // The edges are inclusive, so 0 to 9 is ten pixels; placed at 90 they end at 99, the last
    // column and line. At 91 they would end at 100, and the call is refused and not cut short.
    ASSERT_EQ(MV_CopyArea(src.get(), dst.out(), 0, 0, 9, 9, 90, 90), MV_OK);
    EXPECT_EQ(MV_GetImagePixel(dst.get(), 99, 99), MV_GetImagePixel(src.get(), 9, 9));
    EXPECT_EQ(MV_GetImagePixel(dst.get(), 89, 89), 0) << "the rest is not written";
    EXPECT_EQ(MV_CopyArea(src.get(), dst.out(), 0, 0, 9, 9, 91, 90), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CopyArea(src.get(), dst.out(), 0, 0, 9, 9, 90, 91), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CopyArea(src.get(), dst.out(), 0, 0, 9, 9, -1, 0), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CopyArea(src.get(), dst.out(), 0, 0, 20, 9, 0, 0), MV_ERR_PARAMETERS);
    // Adding the rectangle's width to INT32_MAX does not fit in int32_t, so a bounds check that
    // wrapped round to a negative sum would let this through.
    EXPECT_EQ(MV_CopyArea(src.get(), dst.out(), 0, 0, 9, 9, INT32_MAX, 0), MV_ERR_PARAMETERS);

    // A mono destination receives plane 0; a new destination gets the source's size.
    Image mono;
    MV_CreateImage(mono.out(), 4, 4, 1);
    ASSERT_EQ(MV_CopyArea(src.get(), mono.out(), 3, 4, 6, 7, 0, 0), MV_OK);
    // The mask keeps the low byte of the colour value, which is where plane 0 sits.
    EXPECT_EQ(MV_GetImagePixel(mono.get(), 0, 0), MV_GetImagePixel(src.get(), 3, 4) & 0xFF);
    Image fresh;
    // A rectangle of four zeros stands for the whole source and not for its first pixel, as the
    // comparison of all planes below shows. That single pixel therefore cannot be asked for with
    // these values.
    ASSERT_EQ(MV_CopyArea(src.get(), fresh.out(), 0, 0, 0, 0, 0, 0), MV_OK);
    EXPECT_EQ(mvtest::allPlanes(fresh.get()), mvtest::allPlanes(src.get()));
    // A colour destination from a mono source: only plane 0 is read and written.
    Image monoSrc = mvtest::randomImage(3, 3, 1, 4), colourDst;
    MV_CreateImage(colourDst.out(), 3, 3, 3);
    MV_SetImageArea(colourDst.get(), 0, 0, 0, 0, 0);
    ASSERT_EQ(MV_CopyArea(monoSrc.get(), colourDst.out(), 0, 0, 0, 0, 0, 0), MV_OK);
    EXPECT_EQ(mvtest::plane(colourDst.get(), 0), mvtest::plane(monoSrc.get(), 0));
    // Nine zeros for three by three pixels: plane 1 keeps what the fill above put there.
    EXPECT_EQ(mvtest::plane(colourDst.get(), 1), std::vector<uint8_t>(9, 0));
}

// A rectangle copied within one image (or into an image that shares its
// buffer) lands as if read whole before anything was written.
TEST(CopyArea, OverlappingSourceAndDestination) {
    struct Case {
        const char* what;
        int32_t planes;
        // The rectangle's edges are inclusive and in the source's coordinates; dx and dy are its
        // new top left corner in the destination's own coordinates.
        int32_t left, top, right, bottom, dx, dy;
        bool intoSubImage;
    } cases[] = {
        {"mono, one pixel to the right", 1, 0, 0, 9, 3, 1, 0, false},
        {"mono, one pixel to the left", 1, 1, 0, 10, 3, 0, 0, false},
        {"mono, two lines down", 1, 0, 0, 7, 5, 2, 2, false},
        {"colour, up and left", 3, 3, 3, 11, 9, 1, 0, false},
        {"colour, onto itself", 3, 0, 0, 0, 0, 0, 0, false},
        {"into a sub-image of the source", 3, 0, 0, 7, 7, 0, 0, true},
    };
    for (const Case& c : cases) {
        Image image = mvtest::randomImage(12, 10, c.planes, 40), sub;
        // Reference: every pixel of the rectangle read before any is written.
        std::vector<int32_t> expected;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) expected.push_back(MV_GetImagePixel(image.get(), x, y));
        // Mirrors the rule that zero for right or bottom means the far edge, which is 11 and 9 in
        // this 12 by 10 image.
        const int32_t right = c.right ? c.right : 11, bottom = c.bottom ? c.bottom : 9;
        const int32_t offset = c.intoSubImage ? 2 : 0;  // the sub-image starts at (2, 2)
        // Reads from the image while it is still unchanged, so this has to stay before the call to
        // MV_CopyArea. In the sub-image case pixel (0, 0) goes to (2, 2) of the parent, index 2 *
        // 12 + 2 = 26.
        for (int32_t y = c.top; y <= bottom; ++y)
            for (int32_t x = c.left; x <= right; ++x)
                expected[static_cast<size_t>((c.dy + offset + y - c.top) * 12 + c.dx + offset + x - c.left)] =
                    MV_GetImagePixel(image.get(), x, y);
        MVImage* dest = image.get();
        if (c.intoSubImage) {
            ASSERT_EQ(MV_CreateMapImage(image.get(), sub.out(), 2, 2, 11, 9), MV_OK);
            dest = sub.get();
        }
        ASSERT_EQ(MV_CopyArea(image.get(), &dest, c.left, c.top, c.right, c.bottom, c.dx, c.dy), MV_OK) << c.what;
        std::vector<int32_t> actual;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) actual.push_back(MV_GetImagePixel(image.get(), x, y));
        EXPECT_EQ(actual, expected) << c.what;
    }
}

}  // namespace
