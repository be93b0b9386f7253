// profile_images.cpp: colour profiles and images: teaching a profile from a
// rectangle, marking the in-profile pixels of an image in all planes or in a
// mono mask, and the swatch image of a profile's occupied cells.
#include "colour/cell_kernels.h"
#include "colour/colour_profile.h"

#include "frame/rows.h"
#include "pixel/conversions.h"
#include "pixel/pixel_kernels.h"

#include <algorithm>
#include <vector>

namespace mv {
namespace {

// Inclusive rectangle.
struct Rect {
    int32_t left, top, right, bottom;
    int32_t width() const { return right - left + 1; }
};

// The rectangle rule of teaching and of the mask: no 0, 0, 0, 0 for the whole
// image, and at least two pixels in each direction.
int32_t checkProfileRect(const MVImage* image, const Rect& r) {
    if (r.left < 0 || r.left >= image->width || r.left >= r.right || r.top < 0 || r.top >= image->height ||
        r.top >= r.bottom || r.right >= image->width || r.bottom >= image->height)
        return MV_ERR_PARAMETERS;
    return MV_OK;
}

// The selection takes its rectangle literally: inclusive, inside the image.
int32_t checkSelectionRect(const MVImage* image, const Rect& r) {
    if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top || r.right >= image->width ||
        r.bottom >= image->height)
        return MV_ERR_PARAMETERS;
    return MV_OK;
}

// Calls fn(y, cells) for every line of the rectangle with the cells of its
// pixels, through the addressing rule; the source has at most three planes.
// Interleaved three-byte and packed mono lines go to the row kernels whole.
template <class Fn>
void forEachCellLine(const MVImage* src, const Rect& r, Fn fn) {
    const int32_t n = r.width(), planes = std::max(src->planes, 0);
    std::vector<uint16_t> cells(static_cast<size_t>(n));
    const CellKernels& kernels = cellKernels();
    if (planes == 3 && src->xInc == 3 && (src->planeInc == 1 || src->planeInc == -1)) {
        const bool reversed = src->planeInc < 0;
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            (reversed ? kernels.bgr : kernels.rgb)(pixelAt(src, r.left, y, reversed ? 2 : 0), cells.data(), n);
            fn(y, cells.data());
        }
        return;
    }
    if (planes == 1 && src->xInc == 1) {
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            kernels.mono(pixelAt(src, r.left, y, 0), cells.data(), n);
            fn(y, cells.data());
        }
        return;
    }
    std::vector<uint8_t> lines(static_cast<size_t>(n) * 3);
    const uint8_t* rows[3] = {lines.data(), lines.data() + n, lines.data() + 2 * n};
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        for (int32_t p = 0; p < planes; ++p) {
            const uint8_t* s = pixelAt(src, r.left, y, p);
            uint8_t* out = lines.data() + static_cast<ptrdiff_t>(p) * n;
            for (int32_t x = 0; x < n; ++x) out[x] = s[static_cast<ptrdiff_t>(x) * src->xInc];
        }
        cellsOfPlanes(rows, planes, cells.data(), n);
        fn(y, cells.data());
    }
}

// The profile's table of in-profile cells: 255 where the count is not zero
// (negative counts select too), else 0.
std::vector<uint8_t> selectionTable(const ColourProfile* profile) {
    std::vector<uint8_t> table(kProfileCells);
    for (int32_t cell = 0; cell < kProfileCells; ++cell)
        table[static_cast<size_t>(cell)] = profile->counts[cell] != 0 ? 255 : 0;
    return table;
}

// Adds the cells of the rectangle's pixels to sums, through partial tables
// summed at the end; packed mono lines are counted by their own kernel.
void countRectangle(const MVImage* src, const Rect& r, uint64_t* sums) {
    if (src->planes == 1 && src->xInc == 1) {
        std::vector<uint32_t> partial(kMonoPairTables * 256, 0);
        auto* tables = reinterpret_cast<uint32_t(*)[256]>(partial.data());
        for (int32_t y = r.top; y <= r.bottom; ++y) countMonoPairs(pixelAt(src, r.left, y, 0), r.width(), tables);
        for (size_t pair = 0; pair < 256; ++pair) {
            const uint64_t both = uint64_t{tables[0][pair]} + tables[1][pair] + tables[2][pair] + tables[3][pair];
            sums[pair >> 4] += both;
            sums[pair & 15] += both;
        }
        for (size_t cell = 0; cell < 16; ++cell) sums[cell] += tables[4][cell];
        return;
    }
    const bool few = src->planes < 3;
    const size_t tables = few ? 8 : 4, entries = few ? 256 : kProfileCells;
    std::vector<uint32_t> partial(tables * entries, 0);
    forEachCellLine(src, r, [&](int32_t, const uint16_t* line) {
        if (few)
            countFewCells(line, r.width(), reinterpret_cast<uint32_t(*)[256]>(partial.data()));
        else
            countCells(line, r.width(), reinterpret_cast<uint32_t(*)[4096]>(partial.data()));
    });
    for (size_t t = 0; t < tables; ++t)
        for (size_t e = 0; e < entries; ++e) sums[e] += partial[t * entries + e];
}

// The new table goes into the variable before anything is checked, and an
// old one is left to the caller; after a failed check it stays zeroed.
int32_t teachProfile(const MVImage* src, const Rect& r, ColourProfile** variable) {
    if (variable == nullptr) return MV_ERR_PARAMETERS;
    ColourProfile* profile = createProfile();
    *variable = profile;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    if (src->data == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkProfileRect(src, r)) return rc;
    // More planes would give cells beyond the table.
    if (src->planes > 3) return MV_ERR_INTERNAL;
    std::vector<uint64_t> sums(kProfileCells, 0);
    countRectangle(src, r, sums.data());
    for (int32_t cell = 0; cell < kProfileCells; ++cell)
        profile->counts[cell] = static_cast<int32_t>(std::min<uint64_t>(sums[static_cast<size_t>(cell)], INT32_MAX));
    return MV_OK;
}

// Whether the destination must be read from a copy of the source: it shares
// bytes with it without lying within the very same pixels. When it does, each
// destination pixel is made of bytes of the same source pixel, which a line
// has read before it writes.
bool needsSeparateSource(const MVImage* src, const MVImage* dst) {
    const bool same = src->data == dst->data && src->xInc == dst->xInc && src->yInc == dst->yInc &&
                      (dst->planes == 1 || src->planeInc == dst->planeInc);
    return !same && sharesPixels(src, dst);
}

// The shared body of selection and mask: the destination (already checked)
// receives 255 or 0 in every plane of every rectangle pixel.
void markProfilePixels(const MVImage* src, MVImage* dst, const Rect& r, const ColourProfile* profile) {
    WorkingImage hold;
    if (needsSeparateSource(src, dst)) {
        if (hold.allocate(src->width, src->height, src->planes) != MV_OK) throw std::bad_alloc();
        copyImage(src, hold.get(), false, false, false);
        src = hold.get();
    }
    const std::vector<uint8_t> table = selectionTable(profile);
    const int32_t n = r.width(), planes = dst->planes;
    if (src->planes == 1 && src->xInc == 1 && planes == 1 && dst->xInc == 1) {
        // A mono pixel's cell is its top nibble, so the marks are a byte
        // table applied by the pixel family's lookup kernel.
        uint8_t bytes[256];
        for (int32_t v = 0; v < 256; ++v) bytes[v] = table[static_cast<size_t>(v >> 4)];
        LutPlan plan;
        prepareLut(bytes, plan);
        for (int32_t y = r.top; y <= r.bottom; ++y)
            pixelKernels().lut(pixelAt(src, r.left, y, 0), pixelAt(dst, r.left, y, 0), n, plan);
        return;
    }
    std::vector<uint8_t> marks(static_cast<size_t>(n));
    forEachCellLine(src, r, [&](int32_t y, const uint16_t* cells) {
        if (planes == 1 && dst->xInc == 1) {
            lookUpCells(cells, table.data(), pixelAt(dst, r.left, y, 0), n);
            return;
        }
        if (isInterleaved(dst)) {
            lookUpCellsInterleaved(cells, table.data(), lineStart(dst, y) + static_cast<ptrdiff_t>(r.left) * planes, n, planes);
            return;
        }
        lookUpCells(cells, table.data(), marks.data(), n);
        for (int32_t p = 0; p < planes; ++p) {
            uint8_t* d = pixelAt(dst, r.left, y, p);
            for (int32_t x = 0; x < n; ++x) d[static_cast<ptrdiff_t>(x) * dst->xInc] = marks[static_cast<size_t>(x)];
        }
    });
}

// Selection (destination of the source's planes) and mask (one plane); the
// rectangle is checked after the destination exists and before it is
// allocated.
int32_t markProfile(const MVImage* src, MVImage** dest, const Rect& r, const ColourProfile* profile, bool mask) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    if (int32_t rc = checkProfile(profile)) return rc;
    if (int32_t rc = mask ? checkProfileRect(src, r) : checkSelectionRect(src, r)) return rc;
    // More planes than the cell index holds is a plane count this operation does not support.
    if (src->planes > 3) return MV_ERR_DIMENSIONS;
    MVImage* dst = *dest;
    if (int32_t rc = prepareDest(dst, src->width, src->height, mask ? 1 : src->planes)) return rc;
    markProfilePixels(src, dst, r, profile);
    return MV_OK;
}

// A new 64 x 64 colour image stored in the variable (an image it held stays
// registered), grey, with the k-th occupied cell's colour at (k % 64, k / 64).
int32_t profileSwatch(const ColourProfile* profile, MVImage** variable) {
    if (int32_t rc = checkProfile(profile)) return rc;
    if (variable == nullptr) return MV_ERR_PARAMETERS;
    MVImage* image = createEmptyImage();
    if (int32_t rc = allocateImage(image, 64, 64, 3)) return rc;
    *variable = image;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            for (int32_t p = 0; p < 3; ++p) *pixelAt(image, x, y, p) = 0xC0;
    int32_t k = 0;
    for (int32_t cell = 0; cell < kProfileCells; ++cell) {
        if (profile->counts[cell] <= 0) continue;
        for (int32_t p = 0; p < 3; ++p)
            *pixelAt(image, k % 64, k / 64, p) = static_cast<uint8_t>(((cell >> (8 - 4 * p)) & 15) * 16);
        ++k;
    }
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_GetColourProfile(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   ColourProfile** profile) {
    return guarded([&] { return teachProfile(image, {left, top, right, bottom}, profile); });
}

MV_API int32_t MV_SelectColourProfile(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom, ColourProfile* profile) {
    return guarded([&] { return markProfile(src, dest, {left, top, right, bottom}, profile, false); });
}

MV_API int32_t MV_CreateColourProfileMask(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom, ColourProfile* profile) {
    return guarded([&] { return markProfile(src, dest, {left, top, right, bottom}, profile, true); });
}

MV_API int32_t MV_CreateColourProfileImage(ColourProfile* profile, MVImage** image) {
    return guarded([&] { return profileSwatch(profile, image); });
}

}  // extern "C"
