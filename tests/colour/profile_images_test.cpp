// profile_images_test.cpp: teaching profiles from images, selection, the
// mask and the swatch, on every layout the addressing rule allows.
#include "colour/profile_reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace mvtest;

// Random pixels in a chosen layout (the image under test) and the same
// pixels in the library's own layout.
struct Layout {
    const char* what;
    std::function<Wrapped(int32_t w, int32_t h)> make;  // empty: the library's layout
};

// The layouts every image routine of the family must treat alike.
const std::vector<Layout>& layouts(int32_t planes) {
    // The last three arguments of wrapLayout are the byte steps to the next pixel, line and plane.
    // A planar image of 15 by 5 pixels has steps of 1, 18 and 18 * 5 = 90. The tables are static
    // because layouts() hands out references to them.
    static const std::vector<Layout> colour = {
        {"library layout", {}},
        {"interleaved, planeInc +1", [](int32_t w, int32_t h) { return wrapLayout(w, h, 3, 3, 3 * w + 5, 1); }},
        {"planar", [](int32_t w, int32_t h) { return wrapLayout(w, h, 3, 1, w + 3, (w + 3) * h); }},
        {"pixels four bytes apart", [](int32_t w, int32_t h) { return wrapLayout(w, h, 3, 4, 4 * w, -1); }},
        {"bottom-up lines", [](int32_t w, int32_t h) { return wrapLayout(w, h, 3, 3, -(3 * w + 1), -1); }},
    };
    static const std::vector<Layout> mono = {
        {"library layout", {}},
        {"every other byte", [](int32_t w, int32_t h) { return wrapLayout(w, h, 1, 2, 2 * w + 1, 1); }},
    };
    static const std::vector<Layout> two = {
        {"interleaved", [](int32_t w, int32_t h) { return wrapLayout(w, h, 2, 2, 2 * w, 1); }},
    };
    // Any number of planes other than 1 and 3 gets the two-plane table, which has no entry for the
    // library's own layout.
    return planes == 3 ? colour : planes == 1 ? mono : two;
}

// An image of the layout holding random pixels; `keep` holds wrapped memory.
Image layoutImage(const Layout& layout, int32_t w, int32_t h, int32_t planes, uint32_t seed, Wrapped& keep) {
    // The pixels come from the seed, so layouts called with the same size, planes and seed hold
    // the same picture. For the library's layout this image is returned itself. Otherwise its
    // pixels are copied into keep and an empty Image is returned.
    Image random = randomImage(w, h, planes, seed);
    if (!layout.make) return random;
    keep = layout.make(w, h);
    copyPixels(random.get(), keep.image.get());
    return Image();
}
// Picks whichever of the two holds the picture after layoutImage. The pointer owns nothing, so own
// and keep must both outlive its use.
MVImage* under(Image& own, Wrapped& keep) { return own.get() != nullptr ? own.get() : keep.image.get(); }

// Counts the rectangle pixel by pixel through cellAt. Both right and bottom belong to it, so 0, 0,
// 1, 1 covers four pixels.
Counts referenceTeach(const MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Counts c{};
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) ++c[static_cast<size_t>(cellAt(image, x, y))];
    return c;
}

TEST(GetColourProfile, PureRedSquareFillsOneCell) {
    // The value 7 has a high nibble of 0, so pixels in the square fall into cell 0xF00 and the
    // others into cell 0x000. The second cell staying empty shows that nothing outside the
    // rectangle is counted.
    Image red = makeImage(4, 4, 3, [](int32_t x, int32_t y, int32_t p) { return x < 2 && y < 2 && p == 0 ? 255 : 7; });
    Profile profile;
    ASSERT_EQ(MV_GetColourProfile(red.get(), 0, 0, 1, 1, profile.out()), MV_OK);
    Counts expected{};
    expected[0xF00] = 4;
    EXPECT_EQ(profile.table(), expected);
}

TEST(GetColourProfile, CountsEveryLayoutAlike) {
    // Widths around the 16-pixel vector step, and a long odd line.
    for (int32_t planes : {1, 2, 3})
        for (const Layout& layout : layouts(planes))
            for (int32_t w : {2, 15, 16, 17, 41, 641}) {
                SCOPED_TRACE(std::string(layout.what) + ", planes " + std::to_string(planes) + ", width " + std::to_string(w));
                Wrapped keep;
                // The seed depends on width and planes but not on the layout, so a difference
                // between two layouts cannot come from their pixels.
                Image own = layoutImage(layout, w, 5, planes, static_cast<uint32_t>(w * 7 + planes), keep);
                MVImage* image = under(own, keep);
                Profile whole, part;
                ASSERT_EQ(MV_GetColourProfile(image, 0, 0, w - 1, 4, whole.out()), MV_OK);
                EXPECT_EQ(whole.table(), referenceTeach(image, 0, 0, w - 1, 4));
                // A rectangle starting at an odd column, and the same pixels as a sub-image.
                if (w < 4) continue;
                // Width 2 is skipped above because its right edge, w - 2 = 0, would lie left of
                // column 1. At width 17 the rectangle covers columns 1 to 15, one pixel short of a
                // vector step.
                ASSERT_EQ(MV_GetColourProfile(image, 1, 1, w - 2, 3, part.out()), MV_OK);
                EXPECT_EQ(part.table(), referenceTeach(image, 1, 1, w - 2, 3));
                Image sub;
                ASSERT_EQ(MV_CreateMapImage(image, sub.out(), 1, 1, w - 2, 3), MV_OK);
                Profile fromSub;
                ASSERT_EQ(MV_GetColourProfile(sub.get(), 0, 0, w - 3, 2, fromSub.out()), MV_OK);
                EXPECT_EQ(fromSub.table(), part.table());
            }
}

// Given a variable to write to, the call puts a new, all-zero profile in it even when it then
// refuses the image or the rectangle. It does not free the profile the variable held, so a caller
// must keep the old handle to be able to delete it.
TEST(GetColourProfile, StoresANewZeroedTableBeforeItsChecks) {
    Image image = randomImage(8, 6, 3, 1);
    Image four;
    ASSERT_EQ(MV_CreateImage(four.out(), 8, 6, 4), MV_OK);
    // A zeroed header that the library did not create, used to reach the check for unregistered
    // images.
    MVImage fake{};
    struct Case {
        const char* what;
        MVImage* image;
        int32_t left, top, right, bottom;
        int32_t code;
    };
    // Teaching needs at least two pixels in both directions: columns 3 to 3 are refused, while the
    // 2 by 2 square above is accepted. The edges are inclusive, so on an image 8 wide the last
    // valid right is 7.
    const Case cases[] = {
        {"no image", nullptr, 0, 0, 7, 5, MV_ERR_INTERNAL},
        {"unregistered image", &fake, 0, 0, 7, 5, MV_ERR_INTERNAL},
        {"0, 0, 0, 0 is not the whole image here", image.get(), 0, 0, 0, 0, MV_ERR_PARAMETERS},
        {"one pixel wide", image.get(), 3, 0, 3, 5, MV_ERR_PARAMETERS},
        {"one pixel high", image.get(), 0, 2, 7, 2, MV_ERR_PARAMETERS},
        {"right at the width", image.get(), 0, 0, 8, 5, MV_ERR_PARAMETERS},
        {"bottom at the height", image.get(), 0, 0, 7, 6, MV_ERR_PARAMETERS},
        {"negative left", image.get(), -1, 0, 7, 5, MV_ERR_PARAMETERS},
        {"negative top", image.get(), 0, -1, 7, 5, MV_ERR_PARAMETERS},
        {"right before left", image.get(), 5, 0, 2, 5, MV_ERR_PARAMETERS},
        {"four planes would index beyond the table", four.get(), 0, 0, 7, 5, MV_ERR_INTERNAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile old;
        ASSERT_EQ(MV_GetColourProfile(image.get(), 0, 0, 7, 5, old.out()), MV_OK);
        const Counts oldCounts = old.table();
        ColourProfile* kept = old.get();
        // The call gets a copy of the handle, so that old keeps its profile when the variable is
        // overwritten.
        ColourProfile* variable = kept;
        EXPECT_EQ(MV_GetColourProfile(c.image, c.left, c.top, c.right, c.bottom, &variable), c.code);
        // Gives the profile created by the refused call an owner, apart from the old one.
        Profile fresh;
        *fresh.out() = variable;
        ASSERT_NE(variable, kept);
        EXPECT_EQ(fresh.table(), Counts{});
        // The old profile is still alive and unchanged.
        EXPECT_EQ(old.table(), oldCounts);
        int32_t similarity = 0;
        // Comparing the old profile with itself succeeds only while the library still accepts its
        // handle. The similarity itself does not matter here.
        EXPECT_EQ(MV_CompareColourProfiles(kept, kept, &similarity), MV_OK);
    }
    // Without a variable there is nowhere to store a profile, so this is refused although image
    // and rectangle are good.
    EXPECT_EQ(MV_GetColourProfile(image.get(), 0, 0, 7, 5, nullptr), MV_ERR_PARAMETERS);
}

// The expected result of selection or mask: 255/0 inside the rectangle by the
// profile, the destination's earlier pixels outside it.
std::vector<uint8_t> referenceMarks(const MVImage* src, const std::vector<uint8_t>& before, int32_t dstPlanes,
                                    const Counts& counts, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<uint8_t> out = before;
    // The marks are laid out plane after plane, as allPlanes returns them. In a 19 by 6 image n is
    // 114, so pixel (2, 1) of plane 1 is at 114 + 19 + 2 = 135. All destination planes get the
    // same mark.
    const size_t n = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            for (int32_t p = 0; p < dstPlanes; ++p)
                out[static_cast<size_t>(p) * n + static_cast<size_t>(y * src->width + x)] =
                    counts[static_cast<size_t>(cellAt(src, x, y))] != 0 ? 255 : 0;
    return out;
}

// Half the cells in, some of them with negative counts, which select too.
Counts halfTheCells() {
    Counts c{};
    // Even cells are 0, odd multiples of 3 are -4 and the other odd cells are 9: cells 1, 3 and 5
    // hold 9, -4 and 9. A test for counts above 0 would lose the negative ones.
    for (size_t i = 0; i < c.size(); ++i) c[i] = i % 2 == 0 ? 0 : i % 3 == 0 ? -4 : 9;
    return c;
}

using MarkExport = int32_t (*)(MVImage*, MVImage**, int32_t, int32_t, int32_t, int32_t, ColourProfile*);
// Lets the same tests run over both exports, which share one signature. The flag mask decides how
// many planes the destination must have: one for the mask, as many as the source for the
// selection.
struct Marker {
    const char* what;
    MarkExport run;
    bool mask;
};
const Marker kMarkers[] = {
    {"selection", MV_SelectColourProfile, false},
    {"mask", MV_CreateColourProfileMask, true},
};

TEST(MarkProfilePixels, EveryLayoutIntoNewAndExistingDestinations) {
    Profile profile;
    profile.set(halfTheCells());
    for (const Marker& m : kMarkers)
        for (int32_t planes : {1, 2, 3})
            for (const Layout& layout : layouts(planes))
                for (int32_t w : {4, 17, 641}) {
                    SCOPED_TRACE(std::string(m.what) + ", " + layout.what + ", width " + std::to_string(w));
                    Wrapped keep;
                    Image own = layoutImage(layout, w, 4, planes, static_cast<uint32_t>(w + planes), keep);
                    MVImage* src = under(own, keep);
                    const int32_t dstPlanes = m.mask ? 1 : planes;
                    // A new destination, whole image.
                    Image made;
                    ASSERT_EQ(m.run(src, made.out(), 0, 0, w - 1, 3, profile.get()), MV_OK);
                    ASSERT_EQ(made->planes, dstPlanes);
                    // The rectangle covers the whole image, so the zeros only set the size and are
                    // all overwritten.
                    std::vector<uint8_t> blank(static_cast<size_t>(w * 4 * dstPlanes), 0);
                    EXPECT_EQ(allPlanes(made.get()), referenceMarks(src, blank, dstPlanes, profile.table(), 0, 0, w - 1, 3));
                    // An existing destination in a layout of its own keeps what lies outside the rectangle.
                    Wrapped dst = wrapLayout(w, 4, dstPlanes, dstPlanes == 3 ? 3 : 2, 3 * w + 7, 1, 0x5C);
                    const std::vector<uint8_t> before = allPlanes(dst.image.get());
                    // The exports take the address of an image pointer. A separate variable keeps
                    // the owner in dst out of their reach.
                    MVImage* dstImage = dst.image.get();
                    const int32_t right = w - 2;
                    ASSERT_EQ(m.run(src, &dstImage, 1, 1, right, 2, profile.get()), MV_OK);
                    EXPECT_EQ(allPlanes(dst.image.get()), referenceMarks(src, before, dstPlanes, profile.table(), 1, 1, right, 2));
                }
}

TEST(MarkProfilePixels, SourceSharingBytesWithTheDestination) {
    Profile profile;
    profile.set(halfTheCells());
    for (const Marker& m : kMarkers) {
        SCOPED_TRACE(m.what);
        // In place: the destination is the source itself.
        Image image = randomImage(19, 6, m.mask ? 1 : 3, 11);
        Image original;
        // The call overwrites its own source, so the expected marks must be worked out from a copy
        // made beforehand.
        ASSERT_EQ(MV_CreateCopyImage(image.get(), original.out()), MV_OK);
        MVImage* same = image.get();
        ASSERT_EQ(m.run(image.get(), &same, 0, 0, 18, 5, profile.get()), MV_OK);
        std::vector<uint8_t> zeros(allPlanes(image.get()).size(), 0);
        EXPECT_EQ(allPlanes(image.get()), referenceMarks(original.get(), zeros, image->planes, profile.table(), 0, 0, 18, 5));
        // A mask into plane 0 (the same pixels) or plane 1 (bytes of the
        // neighbouring pixels' planes) of its own colour source.
        if (m.mask)
            for (int32_t p : {0, 1, 2}) {
                SCOPED_TRACE("into plane " + std::to_string(p) + " of the source");
                // A new image for each plane, since the previous round has already written marks
                // into its source. The seed is the same, so the three rounds start from equal
                // pixels.
                Image colour = randomImage(19, 6, 3, 13), copy, planeImage;
                ASSERT_EQ(MV_CreateCopyImage(colour.get(), copy.out()), MV_OK);
                // The plane image shares its bytes with the colour image, so writing a mark
                // changes one plane of a source pixel.
                ASSERT_EQ(MV_GetPlaneImage(colour.get(), planeImage.out(), p), MV_OK);
                MVImage* dst = planeImage.get();
                ASSERT_EQ(m.run(colour.get(), &dst, 0, 0, 18, 5, profile.get()), MV_OK);
                const std::vector<uint8_t> blank(19 * 6, 0);
                // The result is read back through the colour image, which proves that the marks
                // arrived in its plane p.
                EXPECT_EQ(plane(colour.get(), p), referenceMarks(copy.get(), blank, 1, profile.table(), 0, 0, 18, 5));
            }
        // A destination one line and one pixel further into the same buffer.
        Image big = randomImage(20, 8, 3, 12);
        Image source, shifted, plane0, copy;
        // Both windows are 19 by 7 pixels of the same 20 by 8 image. Pixel (x, y) of the
        // destination is pixel (x + 1, y + 1) of the source, so a plain forward walk would
        // overwrite source pixels before reading them and classify its own marks.
        ASSERT_EQ(MV_CreateMapImage(big.get(), source.out(), 0, 0, 18, 6), MV_OK);
        ASSERT_EQ(MV_CreateMapImage(big.get(), shifted.out(), 1, 1, 19, 7), MV_OK);
        ASSERT_EQ(MV_CreateCopyImage(source.get(), copy.out()), MV_OK);
        MVImage* dst = shifted.get();
        if (m.mask) {
            // A mask over plane 0 of the source's neighbour pixels.
            ASSERT_EQ(MV_GetPlaneImage(shifted.get(), plane0.out(), 0), MV_OK);
            // The mask needs a destination with one plane, so it gets plane 0 of the shifted
            // window, which still shares bytes with the source.
            dst = plane0.get();
        }
        const std::vector<uint8_t> before = allPlanes(dst);
        ASSERT_EQ(m.run(source.get(), &dst, 0, 0, 18, 6, profile.get()), MV_OK);
        EXPECT_EQ(allPlanes(dst), referenceMarks(copy.get(), before, dst->planes, profile.table(), 0, 0, 18, 6));
    }
}

TEST(MarkProfilePixels, RefusedCalls) {
    Image image = randomImage(8, 6, 3, 3);
    Image four, small, empty;
    ASSERT_EQ(MV_CreateImage(four.out(), 8, 6, 4), MV_OK);
    ASSERT_EQ(MV_CreateImage(small.out(), 7, 6, 3), MV_OK);
    ASSERT_EQ(MV_CreateEmptyImage(empty.out()), MV_OK);
    Profile profile;
    profile.set(halfTheCells());
    ForeignProfile foreign;
    ColourProfile* fakeProfile = foreign.get();
    MVImage fakeImage{};
    struct Case {
        const char* what;
        // Refers to an entry of kMarkers instead of copying it; that table lives as long as the
        // program.
        const Marker& marker;
        MVImage* src;
        MVImage* dst;  // none: a new destination
        int32_t left, top, right, bottom;
        ColourProfile* profile;
        int32_t code;
    };
    const Marker& sel = kMarkers[0];
    const Marker& mask = kMarkers[1];
    // A null source gives MV_ERR_PARAMETERS here, where teaching a profile answers
    // MV_ERR_INTERNAL. The two exports also differ on 0, 0, 0, 0: the mask wants at least two
    // pixels in both directions, the selection accepts a single one.
    const Case cases[] = {
        {"selection: no source", sel, nullptr, nullptr, 0, 0, 7, 5, profile.get(), MV_ERR_PARAMETERS},
        {"selection: unregistered source", sel, &fakeImage, nullptr, 0, 0, 7, 5, profile.get(), MV_ERR_INTERNAL},
        {"selection: source without pixels", sel, empty.get(), nullptr, 0, 0, 0, 0, profile.get(), MV_ERR_PARAMETERS},
        {"selection: no profile", sel, image.get(), nullptr, 0, 0, 7, 5, nullptr, MV_ERR_PARAMETERS},
        {"selection: foreign profile", sel, image.get(), nullptr, 0, 0, 7, 5, fakeProfile, MV_ERR_INTERNAL},
        {"selection: right beyond the image", sel, image.get(), nullptr, 0, 0, 8, 5, profile.get(), MV_ERR_PARAMETERS},
        {"selection: bottom before top", sel, image.get(), nullptr, 0, 3, 7, 2, profile.get(), MV_ERR_PARAMETERS},
        {"selection: negative left", sel, image.get(), nullptr, -1, 0, 7, 5, profile.get(), MV_ERR_PARAMETERS},
        {"selection: destination of another size", sel, image.get(), small.get(), 0, 0, 6, 5, profile.get(), MV_ERR_DIMENSIONS},
        {"selection: four planes", sel, four.get(), nullptr, 0, 0, 7, 5, profile.get(), MV_ERR_DIMENSIONS},
        {"mask: 0, 0, 0, 0", mask, image.get(), nullptr, 0, 0, 0, 0, profile.get(), MV_ERR_PARAMETERS},
        {"mask: one pixel high", mask, image.get(), nullptr, 0, 2, 7, 2, profile.get(), MV_ERR_PARAMETERS},
        {"mask: colour destination", mask, image.get(), small.get(), 0, 0, 6, 5, profile.get(), MV_ERR_DIMENSIONS},
        {"mask: four planes", mask, four.get(), nullptr, 0, 0, 7, 5, profile.get(), MV_ERR_DIMENSIONS},
        {"mask: foreign profile", mask, image.get(), nullptr, 0, 0, 7, 5, fakeProfile, MV_ERR_INTERNAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image made;
        MVImage* dst = c.dst;
        // Cases without a destination pass an empty variable, so the call has to create the image;
        // the others pass a copy of their pointer.
        EXPECT_EQ(c.marker.run(c.src, c.dst != nullptr ? &dst : made.out(), c.left, c.top, c.right, c.bottom, c.profile), c.code);
        // A new destination is created before the checks and left without pixels.
        if (c.dst == nullptr && c.src != nullptr && c.src != &fakeImage) {
            // Left out are the null and the unregistered source, for which nothing is expected of
            // the variable.
            ASSERT_NE(made.get(), nullptr);
            EXPECT_EQ(made->data, nullptr);
        }
    }
    // The selection takes 0, 0, 0, 0 literally: pixel (0, 0) only.
    Image one;
    ASSERT_EQ(MV_CreateImage(one.out(), 8, 6, 3), MV_OK);
    // In this call 0, 0, 0, 0 stands for the whole image: the expected picture below starts with
    // 0x41 in all its bytes. The selection that follows reads the same four zeros as one pixel.
    ASSERT_EQ(MV_SetImageArea(one.get(), 0, 0, 0, 0, 0x414141), MV_OK);
    MVImage* dst = one.get();
    ASSERT_EQ(MV_SelectColourProfile(image.get(), &dst, 0, 0, 0, 0, profile.get()), MV_OK);
    const std::vector<uint8_t> before(8 * 6 * 3, 0x41);
    EXPECT_EQ(allPlanes(one.get()), referenceMarks(image.get(), before, 3, profile.table(), 0, 0, 0, 0));
}

TEST(CreateColourProfileImage, OccupiedCellsInOrderOnGrey) {
    Profile profile;
    Counts c{};
    c[0x123] = 1;
    c[0x050] = -3;  // not occupied
    c[0xF00] = 5;
    c[0xFFF] = INT32_MAX;
    profile.set(c);
    Image held;
    ASSERT_EQ(MV_CreateImage(held.out(), 2, 2, 1), MV_OK);
    // Remembers the first image, because the call replaces the handle in swatch without freeing
    // what it held.
    MVImage* first = held.get();
    MVImage* swatch = first;
    ASSERT_EQ(MV_CreateColourProfileImage(profile.get(), &swatch), MV_OK);
    Image owned(swatch);
    EXPECT_EQ(MV_IsMVImage(first), 1);  // the image the variable held stays registered
    ASSERT_EQ(swatch->width, 64);
    // 64 by 64 gives 4096 pixels, enough for one pixel per cell of a full profile.
    ASSERT_EQ(swatch->height, 64);
    ASSERT_EQ(swatch->planes, 3);
    std::vector<uint8_t> expected(64 * 64 * 3, 0xC0);
    // Each nibble of a cell is multiplied by 16: 0x123 becomes 0x10, 0x20, 0x30. The cells appear
    // in ascending order, and 0x050 takes no place because its count is negative.
    const int32_t colours[3][3] = {{0x10, 0x20, 0x30}, {0xF0, 0, 0}, {0xF0, 0xF0, 0xF0}};
    // Occupied cell number k is pixel k of the first line, and a plane has 4096 bytes. The rest
    // keeps the grey 0xC0.
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t p = 0; p < 3; ++p) expected[static_cast<size_t>(p * 4096 + k)] = static_cast<uint8_t>(colours[k][p]);
    EXPECT_EQ(allPlanes(swatch), expected);
    // Read in the library's packing: plane 0 is the low byte.
    EXPECT_EQ(MV_GetImagePixel(swatch, 0, 0), 0x302010);

    ForeignProfile fake;
    MVImage* none = nullptr;
    EXPECT_EQ(MV_CreateColourProfileImage(nullptr, &none), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_CreateColourProfileImage(fake.get(), &none), MV_ERR_INTERNAL);
    EXPECT_EQ(MV_CreateColourProfileImage(profile.get(), nullptr), MV_ERR_PARAMETERS);
    // One variable serves both refusals above, so neither may have created an image.
    EXPECT_EQ(none, nullptr);
}

}  // namespace
