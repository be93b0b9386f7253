// Shrinks and expansions against a slow reference written from the block and
// eighths formulas, on every memory layout, with the order of checks and the
// sizes of created and existing destinations.
#include "pixel/pixel_layouts.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using mvtest::Image;

namespace {

// The two HV values take separate horizontal and vertical factors; the others use one factor both
// ways, so a caller must pair them with fy equal to fx.
enum class Op { Sample, Max, Min, Mean, MeanHV, Expand, ExpandHV };

struct OpInfo {
    const char* name;
    Op op;
};

// Loops that must hold for every operation run over this table, so a new operation joins them with
// one entry here, a case in run and a branch in the reference and size helpers.
const OpInfo kOps[] = {
    {"MV_ShrinkImage", Op::Sample},         {"MV_ShrinkMax", Op::Max},
    {"MV_ShrinkMin", Op::Min},              {"MV_ShrinkImageSmoothed", Op::Mean},
    {"MV_ShrinkImageSmoothedHV", Op::MeanHV}, {"MV_ExpandImage", Op::Expand},
    {"MV_ExpandImageHV", Op::ExpandHV},
};

bool isExpand(Op op) { return op == Op::Expand || op == Op::ExpandHV; }
bool isHV(Op op) { return op == Op::MeanHV || op == Op::ExpandHV; }

// Corners are inclusive: the width is right - left + 1, so {2, 1, 18, 14} covers 17 x 14 pixels.
// All four zero stands for the whole source and cannot mean the single pixel (0, 0).
struct Rect {
    int32_t left, top, right, bottom;
};

// Calls the export; single-factor exports take fx.
int32_t run(Op op, MVImage* src, MVImage** dst, Rect r, int32_t fx, int32_t fy) {
    // Single-factor calls drop fy without notice, while reference() still divides by it. Passing
    // an fy that differs from fx would therefore compare the result with blocks of the wrong
    // height.
    switch (op) {
        case Op::Sample: return MV_ShrinkImage(src, dst, r.left, r.top, r.right, r.bottom, fx);
        case Op::Max: return MV_ShrinkMax(src, dst, r.left, r.top, r.right, r.bottom, fx);
        case Op::Min: return MV_ShrinkMin(src, dst, r.left, r.top, r.right, r.bottom, fx);
        case Op::Mean: return MV_ShrinkImageSmoothed(src, dst, r.left, r.top, r.right, r.bottom, fx);
        case Op::MeanHV:
            return MV_ShrinkImageSmoothedHV(src, dst, r.left, r.top, r.right, r.bottom, fx, fy);
        case Op::Expand: return MV_ExpandImage(src, dst, r.left, r.top, r.right, r.bottom, fx);
        case Op::ExpandHV: return MV_ExpandImageHV(src, dst, r.left, r.top, r.right, r.bottom, fx, fy);
    }
    return -1;
}

// Addresses a pixel only through the three steps of the image, so the same code reads interleaved,
// planar and padded memory. There is no bounds check: callers must keep x, y and p inside the
// image.
int pix(const MVImage* image, int64_t x, int64_t y, int32_t p) {
    return image->data[y * image->yInc + x * image->xInc + ptrdiff_t{p} * image->planeInc];
}

// Gives the reference the explicit corners that the export is expected to assume for an all-zero
// rectangle. For a 23 x 17 source it returns {0, 0, 22, 16}; other rectangles pass through
// unchanged, valid or not.
Rect wholeIfZero(const MVImage* src, Rect r) {
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return {0, 0, src->width - 1, src->height - 1};
    return r;
}

// The written area of a shrink: one block fewer than fit each way.
int32_t shrunk(int32_t extent, int32_t factor) { return extent / factor - 1; }

// Reference value of output pixel (x, y) of plane p, straight from the rules.
int reference(Op op, const MVImage* src, Rect r, int32_t fx, int32_t fy, int32_t x, int32_t y,
              int32_t p) {
    if (isExpand(op)) {
        // Integer division picks the source pixel whose enlarged cell holds the output pixel. With
        // left 10 and fx 2, outputs 4 and 5 both come from column 12.
        const int64_t sx = r.left + x / fx, sy = r.top + y / fy;
        // The position inside the cell in whole eighths, rounded down and starting again at 0 with
        // each source pixel. For fx 3 the offsets run 0, 2, 5: x = 4 gives 32 / 3 - 8 = 2.
        const int ox = (8 * x) / fx - 8 * (x / fx), oy = (8 * y) / fy - 8 * (y / fy);
        // The limit is the edge of the source image, not of the rectangle. A rectangle ending
        // further in still blends with the pixel beyond it, while at the image edge this return
        // keeps sx + 1 and sy + 1 from being read outside the image.
        if (sx >= src->width - 1 || sy >= src->height - 1) return pix(src, sx, sy, p);
        const int p00 = pix(src, sx, sy, p), p10 = pix(src, sx + 1, sy, p);
        const int p01 = pix(src, sx, sy + 1, p), p11 = pix(src, sx + 1, sy + 1, p);
        // The weights of the four neighbours add up to 8 * 8 = 64, so the shift by 6 divides by
        // their sum and truncates. With upper pixels 0 and 16, ox 4 and oy 0 this is (16 * 4 + 0 *
        // 4) * 8 >> 6 = 8.
        return ((p11 * ox + p01 * (8 - ox)) * oy + (p10 * ox + p00 * (8 - ox)) * (8 - oy)) >> 6;
    }
    // Top left corner of the block behind this output pixel; sampling takes just that pixel. The
    // products are formed in 64 bits.
    const int64_t x0 = r.left + int64_t{x} * fx, y0 = r.top + int64_t{y} * fy;
    if (op == Op::Sample) return pix(src, x0, y0, p);
    // Starting at the opposite ends of the 8-bit range lets the first pixel replace both values.
    // Factors must be at least 1, otherwise the block is empty and these starting values would be
    // returned as a result.
    int maxV = 0, minV = 255;
    // A 4200 x 4200 block of pixels of at least 200 sums to 3,528,000,000 or more, past the limit
    // of a 32-bit int.
    int64_t sum = 0;
    for (int64_t j = 0; j < fy; ++j)
        for (int64_t i = 0; i < fx; ++i) {
            const int v = pix(src, x0 + i, y0 + j, p);
            maxV = std::max(maxV, v);
            minV = std::min(minV, v);
            sum += v;
        }
    if (op == Op::Max) return maxV;
    if (op == Op::Min) return minV;
    return static_cast<int>(sum / (int64_t{fx} * fy));
}

// Compares the w x h written area of dst with the reference and, when `before`
// is given, every other pixel with its old value.
void expectResult(Op op, const MVImage* src, Rect r, int32_t fx, int32_t fy, const MVImage* dst,
                  int32_t w, int32_t h, const std::vector<uint8_t>* before, const std::string& what) {
    // Counts per call, over all planes. Only the first three differences are reported, so one
    // wrong kernel does not bury the log under thousands of lines.
    int mismatches = 0;
    for (int32_t p = 0; p < dst->planes; ++p)
        for (int32_t y = 0; y < dst->height; ++y)
            for (int32_t x = 0; x < dst->width; ++x) {
                // The written area always starts at the top left of the destination; w and h may
                // be smaller than its size.
                const bool written = x < w && y < h;
                // A newly created image has no earlier content to compare with, so its unwritten
                // pixels are left unjudged.
                if (!written && before == nullptr) continue;
                // `before` holds the planes one after another, each as tightly packed lines of
                // dst->width pixels, whatever the memory layout of dst. It must therefore come
                // from an image of exactly the same size and plane count.
                const int expected =
                    written ? reference(op, src, r, fx, fy, x, y, p)
                            : (*before)[(size_t(p) * dst->height + size_t(y)) * dst->width + size_t(x)];
                const int got = pix(dst, x, y, p);
                if (got != expected && ++mismatches <= 3)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") plane " << p << " is "
                                  << got << ", expected " << expected << (written ? "" : " (unwritten)");
            }
}

// The size that a created destination gets and the area that the shrinks
// write; an expansion writes the whole destination, whatever its size.
struct Sizes {
    // Held in 64 bits because an expansion multiplies extents by factors. For shrinks the written
    // values can be zero or negative when the region holds one block or none.
    int64_t createdW, createdH, writtenW, writtenH;
};
Sizes sizesFor(Op op, Rect r, int32_t fx, int32_t fy) {
    // This is 32-bit arithmetic, good for the small rectangles of these tests. Extents near the
    // 32-bit limits would overflow here, so the huge rectangle test does not use this helper.
    const int32_t rw = r.right - r.left + 1, rh = r.bottom - r.top + 1;
    if (isExpand(op)) return {int64_t{rw} * fx, int64_t{rh} * fy, int64_t{rw} * fx, int64_t{rh} * fy};
    // The two-factor mean is the only operation whose created size differs from its written size.
    // A 20 x 10 region by 2 and 2 creates 10 x 5 and writes 9 x 4, leaving the last column and
    // line untouched.
    if (op == Op::MeanHV) return {rw / fx, rh / fy, shrunk(rw, fx), shrunk(rh, fy)};
    // Both directions use fx, since these exports receive a single factor.
    return {shrunk(rw, fx), shrunk(rh, fx), shrunk(rw, fx), shrunk(rh, fx)};
}
// Use this overload once the destination is known. An expansion fills a smaller destination
// completely and so writes less than the full size; shrink results are the same as from the
// overload above.
Sizes sizesFor(Op op, Rect r, int32_t fx, int32_t fy, const MVImage* dst) {
    Sizes s = sizesFor(op, r, fx, fy);
    if (isExpand(op)) {
        s.writtenW = dst->width;
        s.writtenH = dst->height;
    }
    return s;
}

// ---- Results on every layout ----

TEST(ShrinkExpand, MatchesReferenceOnEveryLayout) {
    const Rect rects[] = {
        {0, 0, 0, 0},     // the whole source
        {2, 1, 18, 14},   // odd offset inside
        {3, 4, 22, 16},   // touching the last column and line
    };
    struct Factors {
        int32_t fx, fy;
    };
    // Operations with one factor use only fx, so {2, 3} repeats {2, 2} for them, and the unequal
    // pairs matter to the HV operations.
    const Factors factors[] = {{1, 1}, {2, 2}, {2, 3}, {3, 2}, {4, 4}, {5, 3}};
    enum class Dest { Created, Larger, Smaller };
    const int32_t width = 23, height = 17;
    for (int32_t planes : {1, 3}) {
        // One random picture per plane count is copied into every source layout, so a failure in
        // one layout alone points at the code for that layout and not at the content.
        const Image content = mvtest::randomImage(width, height, planes, 7u + uint32_t(planes));
        for (const pixeltest::Layout& srcLayout : pixeltest::layouts()) {
            pixeltest::LaidOut src = pixeltest::layOut(srcLayout, width, height, planes, content.get());
            for (const OpInfo& info : kOps)
                for (const Rect& rect : rects)
                    for (const Factors& f : factors)
                        for (Dest kind : {Dest::Created, Dest::Larger, Dest::Smaller}) {
                            // Keeps fy equal to fx for single-factor operations, as run and
                            // reference need.
                            const int32_t fx = f.fx, fy = isHV(info.op) ? f.fy : f.fx;
                            // The export gets the original `rect`, so the meaning of all zeros is
                            // tested too; only the reference works on the resolved corners.
                            const Rect r = wholeIfZero(src.image, rect);
                            const Sizes full = sizesFor(info.op, r, fx, fy);
                            // Guards against regions with nothing to compare. The present tables
                            // never get here: the tightest case, 13 lines by factor 5, still
                            // writes 13 / 5 - 1 = 1 line.
                            if (full.writtenW <= 0 || full.writtenH <= 0) continue;
                            // Shrinks accept larger destinations, expansions smaller ones.
                            if (kind == Dest::Smaller && !isExpand(info.op)) continue;
                            if (kind == Dest::Larger && isExpand(info.op)) continue;
                            const std::string what = std::string(info.name) + ", " + srcLayout.what +
                                                     ", planes " + std::to_string(planes) +
                                                     ", rect " + std::to_string(rect.left) + "," +
                                                     std::to_string(rect.top) + ", factors " +
                                                     std::to_string(fx) + "x" + std::to_string(fy) +
                                                     ", dest " + std::to_string(int(kind));
                            pixeltest::LaidOut dst;
                            std::vector<uint8_t> before;
                            int32_t dw = 0, dh = 0;
                            if (kind != Dest::Created) {
                                // Sizes relative to the full one. Halving 23 x 17 with one factor
                                // creates 10 x 7, so the larger destination is 12 x 8; doubling it
                                // gives 46 x 34, so the smaller one is 43 x 33. The floor of 1
                                // keeps the image from vanishing.
                                dw = static_cast<int32_t>(kind == Dest::Larger ? full.createdW + 2
                                                                               : std::max<int64_t>(1, full.createdW - 3));
                                dh = static_cast<int32_t>(kind == Dest::Larger ? full.createdH + 1
                                                                               : std::max<int64_t>(1, full.createdH - 1));
                                // Existing destinations in a layout of their own, so the
                                // strided paths meet the packed ones.
                                const pixeltest::Layout& dl =
                                    pixeltest::layouts()[(size_t(fx) + size_t(planes)) % pixeltest::layouts().size()];
                                const Image fill = mvtest::randomImage(dw, dh, planes, 3);
                                dst = pixeltest::layOut(dl, dw, dh, planes, fill.get(), 0x5A);
                                // Taken before the call, as it is the only record of the pixels
                                // that must survive outside the written area.
                                before = mvtest::allPlanes(dst.image);
                            }
                            MVImage* out = dst.image;
                            ASSERT_EQ(run(info.op, src.image, &out, rect, fx, fy), MV_OK) << what;
                            // Only an image made by the call is handed over here. An existing
                            // destination already belongs to `dst` and must not get a second
                            // owner.
                            Image created(kind == Dest::Created ? out : nullptr);
                            if (kind == Dest::Created) {
                                ASSERT_EQ(out->width, full.createdW) << what;
                                ASSERT_EQ(out->height, full.createdH) << what;
                                ASSERT_EQ(out->planes, planes) << what;
                            }
                            // Computed again from the actual destination, because an expansion
                            // into a smaller one writes only that size and not the full one.
                            const Sizes s = sizesFor(info.op, r, fx, fy, out);
                            expectResult(info.op, src.image, r, fx, fy, out, int32_t(s.writtenW),
                                         int32_t(s.writtenH), kind == Dest::Created ? nullptr : &before, what);
                            pixeltest::expectGuardKept(dst);
                            // The comparison reports failures without stopping the test, so they
                            // have to be asked for here. Leaving at the first bad combination
                            // keeps the output readable.
                            if (HasFailure()) return;
                        }
        }
    }
}

// The expected sizes are literals, which also checks the formulas in sizesFor independently. 640
// by 3 gives 213 - 1 = 212; columns 10 to 109 by 4 give 25 - 1 = 24; the two-factor mean keeps 100
// / 10 = 10.
TEST(ShrinkExpand, CreatedSizes) {
    struct Case {
        const char* what;
        Op op;
        int32_t w, h;
        Rect rect;
        int32_t fx, fy;
        int32_t createdW, createdH;
    } cases[] = {
        {"whole 640x480 by 2 writes one block fewer", Op::Sample, 640, 480, {0, 0, 0, 0}, 2, 2, 319, 239},
        {"block maximum by 3", Op::Max, 640, 480, {0, 0, 0, 0}, 3, 3, 212, 159},
        {"block mean of a rectangle", Op::Mean, 640, 480, {10, 20, 109, 69}, 4, 4, 24, 11},
        {"two-factor mean makes room for one more column and line", Op::MeanHV, 200, 100, {0, 0, 99, 49}, 10, 5, 10, 10},
        {"expansion by 2 of a whole 4x4", Op::Expand, 4, 4, {0, 0, 0, 0}, 2, 2, 8, 8},
        {"expansion by 3 and 2", Op::ExpandHV, 30, 20, {0, 0, 0, 0}, 3, 2, 90, 40},
    };
    for (const Case& c : cases) {
        Image src = mvtest::randomImage(c.w, c.h, 1, 1);
        Image dst;
        ASSERT_EQ(run(c.op, src.get(), dst.out(), c.rect, c.fx, c.fy), MV_OK) << c.what;
        EXPECT_EQ(dst->width, c.createdW) << c.what;
        EXPECT_EQ(dst->height, c.createdH) << c.what;
    }
}

// ---- Literal results ----

TEST(ShrinkImageSmoothed, MeanIsTruncated) {
    // By 2, a 4 x 4 source writes 4 / 2 - 1 = 1 pixel, from the top left block 1, 2, 2, 2. Its
    // mean 1.75 would round to 2, so the expected 1 proves truncation; the nines and zeros must
    // not show up.
    Image src = mvtest::monoImage({{1, 2, 9, 9}, {2, 2, 9, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    Image dst;
    ASSERT_EQ(MV_ShrinkImageSmoothed(src.get(), dst.out(), 0, 0, 0, 0, 2), MV_OK);
    ASSERT_EQ(dst->width, 1);
    EXPECT_EQ(mvtest::plane(dst.get(), 0), std::vector<uint8_t>{1});  // 7 / 4
}

TEST(ShrinkImageSmoothed, LongColourLinesByTwo) {
    // Lines long enough for the vector kernel of packed colour pixels (16
    // output pixels a step) and a tail, in every layout, extremes included.
    const int32_t width = 101, height = 7;
    Image content = mvtest::makeImage(width, height, 3, [](int32_t x, int32_t y, int32_t p) {
        // Full white recurs at every fourth position along lines, columns and planes; the other
        // values are spread over the whole byte range.
        return (x + y + p) % 4 == 0 ? 255 : (x * 37 + y * 11 + p * 101) % 256;
    });
    for (const pixeltest::Layout& layout : pixeltest::layouts()) {
        pixeltest::LaidOut src = pixeltest::layOut(layout, width, height, 3, content.get());
        // Both rectangles give 49 output columns, which is three steps of 16 and a tail of one.
        // The first leaves an odd last column over; the second starts at an odd column and line.
        for (const Rect& rect : {Rect{0, 0, 0, 0}, Rect{1, 1, 100, 6}}) {
            const std::string what = std::string(layout.what) + ", left " + std::to_string(rect.left);
            Image dst;
            ASSERT_EQ(MV_ShrinkImageSmoothed(src.image, dst.out(), rect.left, rect.top, rect.right, rect.bottom, 2),
                      MV_OK)
                << what;
            const Rect r = wholeIfZero(src.image, rect);
            // The width must be asserted first, because the comparison below takes its area from
            // dst and would accept an image that is too narrow.
            ASSERT_EQ(dst->width, shrunk(r.right - r.left + 1, 2)) << what;
            expectResult(Op::Mean, src.image, r, 2, 2, dst.get(), dst->width, dst->height, nullptr, what);
        }
    }
}

// Lines long enough for the vector loops and their tails, every factor up to
// 8 and unequal ones, on every layout: the result is the reference's to the
// byte, with the last column and line replicated.
TEST(ExpandImage, EveryFactorOnLongLines) {
    const Rect rects[] = {
        {0, 0, 0, 0},     // the whole source: the last column and line replicated
        {5, 1, 150, 3},   // an odd offset, every destination column interpolated
    };
    struct Factors {
        int32_t fx, fy;
    };
    // A factor of 1 leaves that direction without interpolation. Factor 11 exceeds the eight steps
    // of the offset, so neighbouring outputs share weights: 0, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7.
    const Factors factors[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8},
                               {3, 2}, {7, 2}, {2, 5}, {1, 3}, {11, 1}};
    const int32_t width = 203, height = 5;
    for (int32_t planes : {1, 3}) {
        const Image content = mvtest::randomImage(width, height, planes, 17u + uint32_t(planes));
        for (const pixeltest::Layout& layout : pixeltest::layouts()) {
            pixeltest::LaidOut src = pixeltest::layOut(layout, width, height, planes, content.get());
            for (const Rect& rect : rects)
                for (const Factors& f : factors) {
                    // Equal factors go through the single-factor export and unequal ones through
                    // the HV export, so both entry points are covered.
                    const Op op = f.fx == f.fy ? Op::Expand : Op::ExpandHV;
                    const std::string what = std::string(layout.what) + ", planes " + std::to_string(planes) +
                                             ", left " + std::to_string(rect.left) + ", factors " +
                                             std::to_string(f.fx) + "x" + std::to_string(f.fy);
                    Image dst;
                    ASSERT_EQ(run(op, src.image, dst.out(), rect, f.fx, f.fy), MV_OK) << what;
                    const Rect r = wholeIfZero(src.image, rect);
                    expectResult(op, src.image, r, f.fx, f.fy, dst.get(), dst->width, dst->height, nullptr, what);
                    if (HasFailure()) return;
                }
        }
    }
}

TEST(ExpandImage, LastColumnAndLineAreReplicatedNotInterpolated) {
    // P(x, y) = 16x + 64y: inside, the bilinear value is exact (8x + 32y); the
    // last source column and line are copied without any interpolation.
    Image src = mvtest::makeImage(4, 4, 1, [](int32_t x, int32_t y, int32_t) { return 16 * x + 64 * y; });
    Image dst;
    ASSERT_EQ(MV_ExpandImage(src.get(), dst.out(), 0, 0, 0, 0, 2), MV_OK);
    // In the second line the interpolated part is 32 higher than in the first, yet the last two
    // values stay 48: the last source column is not blended downwards either. In the last two
    // lines each source value simply appears twice, as 192, 192, 208, 208.
    const std::vector<uint8_t> expected = {
        0,   8,   16,  24,  32,  40,  48,  48,   //
        32,  40,  48,  56,  64,  72,  48,  48,   //
        64,  72,  80,  88,  96,  104, 112, 112,  //
        96,  104, 112, 120, 128, 136, 112, 112,  //
        128, 136, 144, 152, 160, 168, 176, 176,  //
        160, 168, 176, 184, 192, 200, 176, 176,  //
        192, 192, 208, 208, 224, 224, 240, 240,  //
        192, 192, 208, 208, 224, 224, 240, 240,
    };
    EXPECT_EQ(mvtest::plane(dst.get(), 0), expected);
}

TEST(ExpandImage, OffsetsAreRelativeToTheRectangle) {
    // Columns 10..12 of a ramp 10x: offsets 0, 4 as from column 0, and the last
    // rectangle column interpolates with column 13 outside the rectangle.
    Image src = mvtest::makeImage(14, 3, 1, [](int32_t x, int32_t, int32_t) { return 10 * x; });
    Image dst;
    ASSERT_EQ(MV_ExpandImage(src.get(), dst.out(), 10, 0, 12, 1, 2), MV_OK);
    // The last value is (120 + 130) / 2 = 125, with 130 read from column 13. Replicating at the
    // rectangle's edge would give 120 instead.
    const std::vector<uint8_t> row = {100, 105, 110, 115, 120, 125};
    std::vector<uint8_t> expected;
    // Two source lines by 2 make four output lines, all alike because the ramp does not change
    // from line to line.
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(mvtest::plane(dst.get(), 0), expected);
}

TEST(ShrinkImageSmoothedHV, WideAccumulatorsStayExact) {
    // Blocks whose sums leave 16 and 32 bits; overlapping lines (line step 1)
    // give a huge image in a few kilobytes of memory.
    struct Case {
        const char* what;
        int32_t width, height, fx, fy;
    } cases[] = {
        {"sums beyond 16 bits", 60, 50, 17, 16},
        {"sums beyond 32 bits", 8500, 8500, 4200, 4200},
    };
    for (const Case& c : cases) {
        // With all steps 1, pixel (x, y) is byte x + y, so 8500 x 8500 pixels need only 8499 +
        // 8499 + 1 = 16999 bytes.
        mvtest::Wrapped src = mvtest::wrapLayout(c.width, c.height, 1, 1, 1, 1);
        std::mt19937 rng(5);
        // High values make the sums large: 17 * 16 pixels of at least 200 give 54400 or more,
        // above the signed 16-bit limit of 32767, and 4200 * 4200 of them pass the signed 32-bit
        // limit. The fixed seed repeats the same bytes on every run.
        for (auto& b : src.memory) b = static_cast<uint8_t>(200 + rng() % 56);
        Image dst;
        ASSERT_EQ(MV_ShrinkImageSmoothedHV(src.image.get(), dst.out(), 0, 0, 0, 0, c.fx, c.fy), MV_OK) << c.what;
        const Rect r{0, 0, c.width - 1, c.height - 1};
        // The created image has one more column and line than are written, so the smaller area is
        // passed: 2 x 2 for the first case and 1 x 1 for the second.
        expectResult(Op::MeanHV, src.image.get(), r, c.fx, c.fy, dst.get(), shrunk(c.width, c.fx),
                     shrunk(c.height, c.fy), nullptr, c.what);
    }
}

// The rectangles are chosen to fit exactly where it matters: 11 x 7 pixels by 2 fill the whole 22
// x 14 source, and 10 x 6 by 2 fill the 20 x 12 sub-image that starts at (1, 1).
TEST(ShrinkExpand, DestinationSharingTheSource) {
    // The result is computed from the source as it was before the call.
    struct Case {
        const char* what;
        Op op;
        Rect rect;
        int32_t factor;
        Rect sub;  // destination: this sub-image of the source, or the source itself when all 0
    } cases[] = {
        {"sampling in place", Op::Sample, {0, 0, 0, 0}, 2, {}},
        {"maximum in place", Op::Max, {1, 1, 20, 12}, 3, {}},
        {"mean into a sub-image further down", Op::Mean, {0, 0, 0, 0}, 2, {8, 6, 21, 13}},
        {"minimum into a sub-image further down", Op::Min, {0, 0, 0, 0}, 2, {8, 6, 21, 13}},
        {"expansion of a quarter in place", Op::Expand, {4, 2, 14, 8}, 2, {}},
        {"expansion into a sub-image one pixel down", Op::Expand, {0, 0, 9, 5}, 2, {1, 1, 20, 12}},
    };
    for (int32_t planes : {1, 3})
        for (const Case& c : cases) {
            Image src = mvtest::randomImage(22, 14, planes, 11);
            // The call overwrites pixels of src, so the reference has to read this copy; comparing
            // with src afterwards would test the result against itself.
            Image snapshot;
            ASSERT_EQ(MV_CreateCopyImage(src.get(), snapshot.out()), MV_OK);
            Image sub;
            MVImage* dst = src.get();
            // A right edge of 0 marks the cases without a sub-image, where the source handle
            // itself is the destination.
            if (c.sub.right != 0) {
                ASSERT_EQ(MV_CreateMapImage(src.get(), sub.out(), c.sub.left, c.sub.top, c.sub.right,
                                            c.sub.bottom),
                          MV_OK);
                dst = sub.get();
            }
            ASSERT_EQ(run(c.op, src.get(), &dst, c.rect, c.factor, c.factor), MV_OK) << c.what;
            const Rect r = wholeIfZero(src.get(), c.rect);
            const Sizes s = sizesFor(c.op, r, c.factor, c.factor, dst);
            expectResult(c.op, snapshot.get(), r, c.factor, c.factor, dst, int32_t(s.writtenW),
                         int32_t(s.writtenH), nullptr, c.what);
        }
}

// ---- Result codes and the order of checks ----

TEST(ShrinkExpand, HandleCodes) {
    // A zeroed structure on the stack that no library call has created. As source or as
    // destination it must give the internal error, whereas a null source is a parameter error and
    // creates nothing.
    MVImage foreign{};
    Image src = mvtest::randomImage(20, 10, 1, 2);
    Image empty;
    MV_CreateEmptyImage(empty.out());
    for (const OpInfo& info : kOps) {
        MVImage* none = nullptr;
        EXPECT_EQ(run(info.op, nullptr, &none, {}, 2, 2), MV_ERR_PARAMETERS) << info.name;
        EXPECT_EQ(none, nullptr) << info.name;
        EXPECT_EQ(run(info.op, &foreign, &none, {}, 2, 2), MV_ERR_INTERNAL) << info.name;
        MVImage* unregistered = &foreign;
        EXPECT_EQ(run(info.op, src.get(), &unregistered, {}, 2, 2), MV_ERR_INTERNAL) << info.name;
        // The destination is created before the source's pixels are checked.
        Image dst;
        EXPECT_EQ(run(info.op, empty.get(), dst.out(), {}, 2, 2), MV_ERR_PARAMETERS) << info.name;
        // The failed call still leaves an image behind: a valid handle without pixels, which the
        // caller then owns.
        ASSERT_NE(dst.get(), nullptr) << info.name;
        EXPECT_EQ(MV_IsMVImage(dst.get()), 1) << info.name;
        EXPECT_EQ(dst->data, nullptr) << info.name;
    }
}

TEST(ShrinkExpand, SizeFactorAndRectangleCodes) {
    enum class Dest { Created, Existing };
    // Sizes come from the rectangle before it is checked against the image: {0, 0, 20, 9} is 21
    // wide, so 21 / 2 - 1 = 9 columns are allocated although column 20 does not exist. A region of
    // 3 by 4 gives 3 / 4 - 1 = -1, which cannot be allocated, yet any existing destination is
    // large enough for it.
    struct Case {
        const char* what;
        Op op;
        int32_t srcPlanes;
        Dest dest;
        // Ignored when the call has to create the destination.
        int32_t dw, dh, dp;  // existing destination
        Rect rect;
        int32_t fx, fy;
        int32_t rc;
        // The destination afterwards: size and planes, or -1 for none (empty).
        int32_t outW, outH, outP;
        // Set only for existing destinations, since a created one has no earlier pixels.
        bool unchanged;  // an existing destination's pixels are as before
    } cases[] = {
        // Shrinks on a 20x10 source: by 2 they write 9x4.
        {"zero factor refused before the destination is allocated", Op::Sample, 1, Dest::Created, 0, 0, 0, {}, 0, 0, MV_ERR_INTERNAL, -1, -1, -1, false},
        {"zero factor before the size checks", Op::Mean, 1, Dest::Existing, 1, 1, 3, {}, 0, 0, MV_ERR_INTERNAL, 1, 1, 3, true},
        {"zero horizontal factor", Op::MeanHV, 1, Dest::Created, 0, 0, 0, {}, 0, 2, MV_ERR_INTERNAL, -1, -1, -1, false},
        {"zero vertical factor", Op::MeanHV, 1, Dest::Created, 0, 0, 0, {}, 2, 0, MV_ERR_INTERNAL, -1, -1, -1, false},
        {"plane count differs", Op::Max, 1, Dest::Existing, 9, 4, 3, {}, 2, 2, MV_ERR_DIMENSIONS, 9, 4, 3, true},
        {"one column short", Op::Min, 1, Dest::Existing, 8, 4, 1, {}, 2, 2, MV_ERR_DIMENSIONS, 8, 4, 1, true},
        {"one line short", Op::Min, 3, Dest::Existing, 9, 3, 3, {}, 2, 2, MV_ERR_DIMENSIONS, 9, 3, 3, true},
        {"exactly the written size", Op::Mean, 1, Dest::Existing, 9, 4, 1, {}, 2, 2, MV_OK, 9, 4, 1, false},
        {"two-factor mean refuses exactly the written size", Op::MeanHV, 1, Dest::Existing, 9, 4, 1, {}, 2, 2, MV_ERR_DIMENSIONS, 9, 4, 1, true},
        {"two-factor mean takes one column and line more", Op::MeanHV, 1, Dest::Existing, 10, 5, 1, {}, 2, 2, MV_OK, 10, 5, 1, false},
        {"size checked before the rectangle", Op::Sample, 1, Dest::Existing, 1, 1, 1, {0, 0, 20, 9}, 2, 2, MV_ERR_DIMENSIONS, 1, 1, 1, true},
        {"rectangle past the right edge, after allocation", Op::Sample, 1, Dest::Created, 0, 0, 0, {0, 0, 20, 9}, 2, 2, MV_ERR_PARAMETERS, 9, 4, 1, false},
        {"negative left", Op::Max, 1, Dest::Created, 0, 0, 0, {-1, 0, 8, 9}, 2, 2, MV_ERR_PARAMETERS, 4, 4, 1, false},
        {"inverted rectangle", Op::Mean, 1, Dest::Existing, 9, 4, 1, {5, 0, 4, 9}, 2, 2, MV_ERR_PARAMETERS, 9, 4, 1, true},
        {"region smaller than the factor leaves a created destination empty", Op::Sample, 1, Dest::Created, 0, 0, 0, {0, 0, 2, 2}, 4, 4, MV_ERR_DIMENSIONS, -1, -1, -1, false},
        {"region smaller than the factor writes nothing into an existing one", Op::Max, 1, Dest::Existing, 3, 3, 1, {0, 0, 2, 2}, 4, 4, MV_OK, 3, 3, 1, true},
        {"region exactly one factor wide writes nothing", Op::Min, 1, Dest::Created, 0, 0, 0, {0, 0, 3, 3}, 4, 4, MV_OK, 0, 0, 1, false},
        {"negative factor into a created destination", Op::Mean, 1, Dest::Created, 0, 0, 0, {}, -2, -2, MV_ERR_DIMENSIONS, -1, -1, -1, false},
        {"negative factor into an existing destination", Op::MeanHV, 1, Dest::Existing, 4, 4, 1, {}, -2, 3, MV_OK, 4, 4, 1, true},
        // Expansions on a 20x10 source: by 2 the full size is 40x20.
        {"wider than the full expansion", Op::Expand, 1, Dest::Existing, 41, 20, 1, {}, 2, 2, MV_ERR_DIMENSIONS, 41, 20, 1, true},
        {"taller than the full expansion", Op::ExpandHV, 1, Dest::Existing, 60, 11, 1, {}, 3, 1, MV_ERR_DIMENSIONS, 60, 11, 1, true},
        {"expansion plane count differs", Op::Expand, 3, Dest::Existing, 40, 20, 1, {}, 2, 2, MV_ERR_DIMENSIONS, 40, 20, 1, true},
        {"expansion rectangle checked after allocation", Op::Expand, 1, Dest::Created, 0, 0, 0, {0, 0, 20, 9}, 2, 2, MV_ERR_PARAMETERS, 42, 20, 1, false},
        {"expansion rectangle below the image", Op::ExpandHV, 3, Dest::Existing, 5, 5, 3, {0, 5, 4, 10}, 1, 1, MV_ERR_PARAMETERS, 5, 5, 3, true},
        {"zero expansion factor gives an image of no pixels", Op::Expand, 1, Dest::Created, 0, 0, 0, {}, 0, 0, MV_OK, 0, 0, 1, false},
        {"zero expansion factor refuses an existing destination", Op::ExpandHV, 1, Dest::Existing, 2, 2, 1, {}, 0, 1, MV_ERR_DIMENSIONS, 2, 2, 1, true},
        {"negative expansion factor", Op::ExpandHV, 1, Dest::Created, 0, 0, 0, {}, 2, -1, MV_ERR_DIMENSIONS, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        Image src = mvtest::randomImage(20, 10, c.srcPlanes, 4);
        Image dst;
        if (c.dest == Dest::Existing) dst = mvtest::randomImage(c.dw, c.dh, c.dp, 6);
        const std::vector<uint8_t> before = dst.get() ? mvtest::allPlanes(dst.get()) : std::vector<uint8_t>{};
        EXPECT_EQ(run(c.op, src.get(), dst.out(), c.rect, c.fx, c.fy), c.rc) << c.what;
        // Every case expects an image handle afterwards, refused calls included; what differs is
        // whether it has pixels.
        ASSERT_NE(dst.get(), nullptr) << c.what;
        if (c.outP < 0) {
            EXPECT_EQ(dst->data, nullptr) << c.what;
            EXPECT_EQ(dst->planes, 0) << c.what;
        } else {
            // This also holds for the 0 x 0 results, so a null data pointer marks an image never
            // allocated, not one of zero size.
            EXPECT_NE(dst->data, nullptr) << c.what;
            EXPECT_EQ(dst->width, c.outW) << c.what;
            EXPECT_EQ(dst->height, c.outH) << c.what;
            EXPECT_EQ(dst->planes, c.outP) << c.what;
        }
        if (c.unchanged) {
            EXPECT_EQ(mvtest::allPlanes(dst.get()), before) << c.what;
        }
    }
}

TEST(ShrinkExpand, HugeRectanglesAreRefusedWithoutOverflow) {
    // Rectangle values near the 32-bit limits: sizes are computed in 64 bits,
    // the allocation refuses what does not fit, and nothing is written.
    Image src = mvtest::randomImage(8, 8, 1, 9);
    // The widest rectangle spans 2^32 columns, which would wrap to 0 in 32 bits. The last case
    // multiplies -(2^32 - 2) by -2^31, giving 2^63 - 2^32, just inside the signed 64-bit range, so
    // the product is positive and far too large to allocate.
    struct Case {
        const char* what;
        Op op;
        Rect rect;
        int32_t fx, fy;
        int32_t rc;
    } cases[] = {
        {"widest rectangle, factor 1", Op::Sample, {INT32_MIN, 0, INT32_MAX, 7}, 1, 1, MV_ERR_DIMENSIONS},
        {"widest rectangle, factor -1", Op::MeanHV, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, -1, -1, MV_ERR_DIMENSIONS},
        {"expansion by the largest factor", Op::ExpandHV, {0, 0, INT32_MAX, 7}, INT32_MAX, INT32_MAX, MV_ERR_DIMENSIONS},
        {"expansion by the smallest factor", Op::ExpandHV, {INT32_MAX, 0, INT32_MIN, 7}, INT32_MIN, 1, MV_ERR_DIMENSIONS},
    };
    for (const Case& c : cases) {
        Image dst;
        EXPECT_EQ(run(c.op, src.get(), dst.out(), c.rect, c.fx, c.fy), c.rc) << c.what;
    }
}

}  // namespace
