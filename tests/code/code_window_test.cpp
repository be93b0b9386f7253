// Code windows, character boxes and point checking on drawn print: the
// window's rows and columns, polarity, the destination rules, boxes cut by
// the column profile and marks low in the line.
#include "support/images.h"
#include "support/text_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mvtest;

namespace {

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

enum class Texture { Checker, EvenRows };

// Print drawn as textured blocks (so that rows and columns of print have a
// grey-level spread) on paper.
Grey drawPrint(int32_t width, int32_t height, const std::vector<Rect>& blocks,
               Texture texture = Texture::Checker, uint8_t ink = 30, uint8_t paper = 220) {
    Grey g = blankGrey(width, height, paper);
    for (const Rect& b : blocks)
        for (int32_t y = b.top; y <= b.bottom; ++y)
            for (int32_t x = b.left; x <= b.right; ++x) {
                const bool on = texture == Texture::Checker ? (x / 2 + y) % 2 == 0 : y % 2 == 0;
                if (on) g.at(x, y) = ink;
            }
    return g;
}

int32_t findWindow(MVImage* image, MVImage** dest, Rect& r) {
    return MV_FindCodeWindow(image, dest, &r.left, &r.top, &r.right, &r.bottom);
}

std::vector<Rect> boxesOf(RectList* list, int32_t count) {
    std::vector<Rect> out;
    for (int32_t i = 1; i <= count; ++i) {
        Rect r{};
        EXPECT_EQ(MV_RectListGetResult(list, i, &r.left, &r.top, &r.right, &r.bottom), MV_OK);
        out.push_back(r);
    }
    return out;
}

}  // namespace

TEST(FindCodeWindow, BandsOfPrint) {
    struct Case {
        const char* what;
        int32_t rows;  // height of the band of print at (30, 14)
        int32_t expected;
        Rect window;
    };
    const Case cases[] = {
        {"a band of 20 rows is tightened to its ink rows", 20, MV_OK, {29, 14, 91, 33}},
        // Columns of 13 rows hold fewer than 20 pixels: their 5 % level is bin 0,
        // so even the paper columns have the spread.
        {"a band of 12 rows is found, one row above it included", 12, MV_OK, {0, 13, 91, 25}},
        {"a band of 11 rows is not found", 11, MV_ERR_OTHER, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = toImage(drawPrint(120, 50, {{30, 14, 90, 14 + c.rows - 1}}));
        Image dest;
        Rect r{0, 0, 0, 0};
        ASSERT_EQ(findWindow(image.get(), dest.out(), r), c.expected);
        EXPECT_EQ(r, c.window);
        if (c.expected != MV_OK) continue;
        EXPECT_EQ(MV_ImageWidth(dest.get()), r.right - r.left + 1);
        EXPECT_EQ(MV_ImageHeight(dest.get()), r.bottom - r.top + 1);
    }
    Image uniform = toImage(blankGrey(60, 40, 128));
    Image dest;
    Rect r{0, 0, 0, 0};
    EXPECT_EQ(findWindow(uniform.get(), dest.out(), r), MV_ERR_OTHER);
    EXPECT_EQ(r, (Rect{0, 0, 0, 0})) << "outputs only on success";
}

TEST(FindCodeWindow, BrightPrintIsNegated) {
    Grey dark = drawPrint(120, 50, {{30, 14, 90, 33}});
    Grey bright = dark;
    invert(bright);
    Image darkImage = toImage(dark), brightImage = toImage(bright);
    Image darkWindow, brightWindow;
    Rect rd{0, 0, 0, 0}, rb{0, 0, 0, 0};
    ASSERT_EQ(findWindow(darkImage.get(), darkWindow.out(), rd), MV_OK);
    ASSERT_EQ(findWindow(brightImage.get(), brightWindow.out(), rb), MV_OK);
    EXPECT_EQ(rd, rb);
    // Radius (20 - 1) / 40 = 0: a two-level image, ink dark in both.
    const std::vector<uint8_t> d = plane(darkWindow.get(), 0), b = plane(brightWindow.get(), 0);
    ASSERT_EQ(d.size(), b.size());
    for (size_t i = 0; i < d.size(); ++i) {
        const Grey& g = dark;
        const int32_t x = rd.left + static_cast<int32_t>(i) % (rd.right - rd.left + 1);
        const int32_t y = rd.top + static_cast<int32_t>(i) / (rd.right - rd.left + 1);
        ASSERT_EQ(d[i], g.at(x, y)) << i;
        ASSERT_EQ(b[i] < 128, d[i] < 128) << i;
    }
}

TEST(FindCodeWindow, RenderedLineOfPrint) {
    std::vector<GlyphBox> glyphs;
    TextStyle style;
    style.pixelHeight = 32;
    Grey text = renderText("LOT 2408 B7", style, &glyphs);
    blur(text, 0.7);
    addNoise(text, 4.0, 11);
    Grey page = blankGrey(text.width + 40, text.height + 40, style.paper);
    paste(page, text, 20, 20);
    Image image = toImage(page);
    Image dest;
    Rect r{0, 0, 0, 0};
    ASSERT_EQ(findWindow(image.get(), dest.out(), r), MV_OK);
    int32_t left = 1 << 30, right = 0, top = 1 << 30, bottom = 0;
    for (const GlyphBox& g : glyphs) {
        left = std::min(left, g.left + 20);
        right = std::max(right, g.right + 20);
        top = std::min(top, g.top + 20);
        bottom = std::max(bottom, g.bottom + 20);
    }
    // A column through a stem that fills the band has no spread: the window
    // may start inside the first glyph.
    EXPECT_LE(r.left, left + 3);
    EXPECT_GE(r.right, right - 3);
    EXPECT_GE(r.left, left - 3);
    EXPECT_LE(r.right, right + 3);
    // The band keeps the rows dense with ink.
    EXPECT_GE(r.top, top - 1);
    EXPECT_LE(r.bottom, bottom + 1);
    EXPECT_GT(r.bottom - r.top, (bottom - top) / 2);
}

TEST(FindCodeWindow, DestinationRules) {
    Image image = toImage(drawPrint(120, 50, {{30, 14, 90, 33}}));
    Rect r{0, 0, 0, 0};
    {
        Image other;
        ASSERT_EQ(MV_CreateImage(other.out(), 60, 50, 1), MV_OK);
        EXPECT_EQ(findWindow(image.get(), other.out(), r), MV_ERR_DIMENSIONS);
        Image colour;
        ASSERT_EQ(MV_CreateImage(colour.out(), 120, 50, 3), MV_OK);
        EXPECT_EQ(findWindow(image.get(), colour.out(), r), MV_ERR_DIMENSIONS);
    }
    {
        Image dest;
        ASSERT_EQ(findWindow(image.get(), dest.out(), r), MV_OK);
        Rect again{0, 0, 0, 0};
        EXPECT_EQ(findWindow(image.get(), dest.out(), again), MV_ERR_DIMENSIONS)
            << "an earlier call's window image has another size";
    }
    {
        // The source itself, or an image the source looks into, is refused
        // before anything is written.
        const std::vector<uint8_t> before = plane(image.get(), 0);
        MVImage* same = image.get();
        Rect s{0, 0, 0, 0};
        EXPECT_EQ(findWindow(image.get(), &same, s), MV_ERR_PARAMETERS);
        Image sub;
        ASSERT_EQ(MV_CreateMapImage(image.get(), sub.out(), 0, 0, 119, 49), MV_OK);
        MVImage* parent = image.get();
        EXPECT_EQ(findWindow(sub.get(), &parent, s), MV_ERR_PARAMETERS);
        EXPECT_EQ(plane(image.get(), 0), before);
        EXPECT_EQ(MV_ImageWidth(image.get()), 120);
        EXPECT_EQ(s, (Rect{0, 0, 0, 0}));
    }
    {
        // A sub-image source at an odd offset finds the window in image coordinates of the sub-image.
        Image sub;
        ASSERT_EQ(MV_CreateMapImage(image.get(), sub.out(), 5, 3, 110, 45), MV_OK);
        Image dest;
        Rect s{0, 0, 0, 0};
        ASSERT_EQ(findWindow(sub.get(), dest.out(), s), MV_OK);
        EXPECT_EQ(s, (Rect{24, 11, 86, 30}));
    }
    Image dest;
    Rect bad{0, 0, 120, 49};
    EXPECT_EQ(findWindow(image.get(), dest.out(), bad), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_FindCodeWindow(image.get(), dest.out(), nullptr, &r.top, &r.right, &r.bottom), MV_ERR_PARAMETERS);
    EXPECT_EQ(findWindow(nullptr, dest.out(), r), MV_ERR_PARAMETERS);
}

TEST(AutoSegment, CharacterBoxes) {
    struct Case {
        const char* what;
        std::vector<Rect> blocks;
        std::vector<Rect> boxes;
    };
    const std::vector<Case> cases = {
        {"characters apart get a box each, one column wider on the left",
         {{30, 14, 37, 37}, {42, 14, 49, 37}, {54, 14, 61, 37}},
         {{29, 14, 37, 37}, {41, 14, 49, 37}, {53, 14, 61, 37}}},
        {"touching characters share one box", {{30, 14, 37, 37}, {38, 14, 45, 37}, {50, 14, 57, 37}},
         {{29, 14, 45, 37}, {49, 14, 57, 37}}},
        // Without a tightened band the top moves down to the row above the ink.
        {"boxes of 16 ink rows stay, 17 rows high", {{30, 14, 37, 29}, {42, 14, 49, 29}},
         {{29, 13, 37, 29}, {41, 13, 49, 29}}},
        {"boxes of 15 ink rows are dropped", {{30, 14, 37, 28}, {42, 14, 49, 28}}, {}},
        {"a run from image column 0 starts there", {{0, 14, 7, 37}, {12, 14, 19, 37}},
         {{0, 13, 7, 37}, {11, 13, 19, 37}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = toImage(drawPrint(80, 50, c.blocks));
        Image dest;
        RectList* list = nullptr;
        int32_t count = -1;
        ASSERT_EQ(MV_AutoSegment(image.get(), dest.out(), 0, 0, 0, 0, &count, &list), MV_OK);
        EXPECT_EQ(boxesOf(list, count), c.boxes);
        EXPECT_EQ(count == 0, list == nullptr);
        MV_RectListDeleteResults(&list);
    }
}

TEST(AutoSegment, NoWindowAndListHandles) {
    Image uniform = toImage(blankGrey(60, 40, 200));
    Image dest;
    RectList* list = reinterpret_cast<RectList*>(&dest);  // overwritten, never freed
    int32_t count = -1;
    EXPECT_EQ(MV_AutoSegment(uniform.get(), dest.out(), 0, 0, 0, 0, &count, &list), MV_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    Image small = toImage(drawPrint(80, 50, {{30, 14, 37, 37}}));
    Image dest2;
    count = -1;
    EXPECT_EQ(MV_AutoSegment(small.get(), dest2.out(), 30, 10, 37, 40, &count, &list), MV_OK)
        << "a rectangle 8 columns wide is searched";
    count = -1;
    EXPECT_EQ(MV_AutoSegment(small.get(), dest2.out(), 30, 10, 36, 40, &count, &list), MV_OK);
    EXPECT_EQ(count, 0) << "7 columns are too few";

    Image image = toImage(drawPrint(80, 50, {{30, 14, 37, 37}, {42, 14, 49, 37}}));
    Image dest3;
    ASSERT_EQ(MV_AutoSegment(image.get(), dest3.out(), 0, 0, 0, 0, &count, &list), MV_OK);
    ASSERT_EQ(count, 2);
    Rect r{-1, -1, -1, -1};
    EXPECT_EQ(MV_RectListGetResult(list, 3, &r.left, &r.top, &r.right, &r.bottom), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RectListGetResult(list, 0, &r.left, &r.top, &r.right, &r.bottom), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RectListGetResult(nullptr, 1, &r.left, &r.top, &r.right, &r.bottom), MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_RectListGetResult(list, 1, nullptr, &r.top, &r.right, &r.bottom), MV_ERR_PARAMETERS);
    RectList* stale = list;
    EXPECT_EQ(MV_RectListDeleteResults(&list), MV_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(MV_RectListGetResult(stale, 1, &r.left, &r.top, &r.right, &r.bottom), MV_ERR_INTERNAL);
    EXPECT_EQ(r, (Rect{-1, -1, -1, -1}));
    EXPECT_EQ(MV_RectListDeleteResults(&stale), MV_OK);
    EXPECT_EQ(stale, nullptr);
    EXPECT_EQ(MV_RectListDeleteResults(nullptr), MV_OK);
    EXPECT_EQ(MV_AutoSegment(image.get(), dest3.out(), 0, 0, 0, 0, nullptr, &list), MV_ERR_PARAMETERS);
}

TEST(PointChecker, MarkBetweenStrokes) {
    // Strokes over the whole line, a mark three columns wide in its bottom rows.
    const std::vector<Rect> strokes = {{20, 14, 25, 36}, {30, 14, 35, 36}, {47, 14, 52, 36}, {57, 14, 62, 36}};
    struct Case {
        const char* what;
        std::vector<Rect> marks;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    const std::vector<Case> cases = {
        {"a low mark between full strokes gives its centre, four rows above the window's bottom",
         {{40, 31, 42, 36}}, {{41, 32}}},
        {"a mark reaching the top third is a stroke", {{40, 20, 42, 36}}, {}},
        {"without a mark no point", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Rect> blocks = strokes;
        blocks.insert(blocks.end(), c.marks.begin(), c.marks.end());
        Image image = toImage(drawPrint(80, 44, blocks, Texture::EvenRows));
        Image dest;
        PointList* list = nullptr;
        int32_t count = -1;
        ASSERT_EQ(MV_PointChecker(image.get(), dest.out(), 0, 0, 0, 0, &count, &list), MV_OK);
        std::vector<std::pair<int32_t, int32_t>> found;
        for (int32_t i = 1; i <= count; ++i) {
            int32_t x = -1, y = -1;
            EXPECT_EQ(MV_PointListGetResult(list, i, &x, &y), MV_OK);
            found.emplace_back(x, y);
        }
        EXPECT_EQ(found, c.points);
        int32_t x = -1, y = -1;
        EXPECT_EQ(MV_PointListGetResult(list, count + 1, &x, &y), MV_ERR_PARAMETERS);
        PointList* stale = list;
        EXPECT_EQ(MV_PointListDeleteResults(&list), MV_OK);
        EXPECT_EQ(list, nullptr);
        if (stale != nullptr) {
            EXPECT_EQ(MV_PointListGetResult(stale, 1, &x, &y), MV_ERR_INTERNAL);
        }
    }
}

TEST(PointChecker, WithoutAWindowNoPoints) {
    for (int32_t height : {40, 2}) {
        SCOPED_TRACE(height);
        Image uniform = toImage(blankGrey(60, height, 90));
        Image dest;
        PointList* list = nullptr;
        int32_t count = -1;
        EXPECT_EQ(MV_PointChecker(uniform.get(), dest.out(), 0, 0, 0, 0, &count, &list), MV_OK);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list, nullptr);
    }
    EXPECT_EQ(MV_PointListDeleteResults(nullptr), MV_OK);
}

TEST(CodeWindows, ColourSourcesJudgePlaneZero) {
    const std::vector<Rect> blocks = {{30, 14, 37, 37}, {42, 14, 49, 37}, {54, 14, 61, 37}};
    Grey print = drawPrint(80, 50, blocks);
    Image mono = toImage(print), colour = toColourImage(print, 0, 128);
    Image monoWindow, colourWindow;
    Rect rm{0, 0, 0, 0}, rc{0, 0, 0, 0};
    ASSERT_EQ(findWindow(mono.get(), monoWindow.out(), rm), MV_OK);
    ASSERT_EQ(findWindow(colour.get(), colourWindow.out(), rc), MV_OK);
    EXPECT_EQ(rm, rc);
    EXPECT_EQ(MV_ImageDepth(colourWindow.get()), 3);
    EXPECT_EQ(plane(colourWindow.get(), 0), plane(monoWindow.get(), 0));
    Image dm, dc;
    RectList *bm = nullptr, *bc = nullptr;
    int32_t nm = 0, nc = 0;
    ASSERT_EQ(MV_AutoSegment(mono.get(), dm.out(), 0, 0, 0, 0, &nm, &bm), MV_OK);
    ASSERT_EQ(MV_AutoSegment(colour.get(), dc.out(), 0, 0, 0, 0, &nc, &bc), MV_OK);
    EXPECT_EQ(nm, 3);
    EXPECT_EQ(boxesOf(bc, nc), boxesOf(bm, nm));
    MV_RectListDeleteResults(&bm);
    MV_RectListDeleteResults(&bc);
}
