// Code finding: rows of characters on drawn and rendered text, the shape and
// fragment rules, row merges in every list order, and the result codes.
#include "support/images.h"
#include "support/text_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

struct Row {
    int32_t height, left, top, right, bottom;
    bool operator==(const Row& o) const {
        return height == o.height && left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct Params {
    int32_t minWidth = 8, minHeight = 16, contrast = 32, black = 32, white = 128, factor = 1, edge = 25;
    int32_t dark = 1;
};

// Runs MV_FindCodes with the demonstration program's parameters by default
// and reads every row back.
int32_t findRows(MVImage* image, std::vector<Row>& rows, const Params& p = {}, int32_t left = 0,
                 int32_t top = 0, int32_t right = 0, int32_t bottom = 0) {
    CodeResults* codes = nullptr;
    int32_t count = -1;
    const int32_t rc = MV_FindCodes(image, left, top, right, bottom, p.minWidth, p.minHeight, p.contrast,
                                    p.black, p.white, p.factor, p.edge, p.dark, &codes, &count);
    rows.clear();
    if (rc != MV_OK) return rc;
    for (int32_t i = 1; i <= count; ++i) {
        Row r{-1, -1, -1, -1, -1};
        MV_GetCode(codes, i, &r.height, &r.left, &r.top, &r.right, &r.bottom);
        rows.push_back(r);
    }
    EXPECT_EQ(count == 0, codes == nullptr);
    MV_DeleteCode(&codes);
    return rc;
}

struct Rect {
    int32_t left, top, right, bottom;
};

// Dark rectangles on light paper.
Grey drawBoxes(int32_t width, int32_t height, const std::vector<Rect>& boxes, uint8_t ink = 30,
               uint8_t paper = 220) {
    Grey g = blankGrey(width, height, paper);
    for (const Rect& b : boxes)
        for (int32_t y = b.top; y <= b.bottom; ++y)
            for (int32_t x = b.left; x <= b.right; ++x) g.at(x, y) = ink;
    return g;
}

// Three characters of 10 x 20, 4 apart, starting at (20, 12).
std::vector<Rect> threeCharacters() { return {{20, 12, 29, 31}, {34, 12, 43, 31}, {48, 12, 57, 31}}; }

bool covers(const Row& r, const GlyphBox& g, int32_t slack) {
    return r.left <= g.left + slack && r.right >= g.right - slack && r.top <= g.top + slack &&
           r.bottom >= g.bottom - slack;
}

}  // namespace

TEST(FindCodes, DrawnCharactersAndShapes) {
    struct Case {
        const char* what;
        std::vector<Rect> boxes;
        uint8_t ink, paper;
        Params params;
        std::vector<Row> expected;
    };
    const std::vector<Case> cases = {
        {"three sharp characters 4 apart make one row spanning them", threeCharacters(), 30, 220, {},
         {{19, 20, 12, 57, 31}}},
        {"a blob twice as wide as high is no character", {{20, 12, 59, 31}}, 30, 220, {}, {}},
        {"a blank page has no rows", {}, 30, 220, {}, {}},
        {"a tall fragment just beside a character widens its row",
         {{20, 12, 29, 31}, {33, 15, 35, 28}}, 30, 220, {}, {{19, 20, 12, 35, 31}}},
        {"a dot below the area limit is no blob and widens nothing",
         {{20, 12, 29, 31}, {33, 20, 34, 21}}, 30, 220, {}, {{19, 20, 12, 29, 31}}},
        {"a short fragment beside a character does not join it",
         {{20, 12, 29, 31}, {33, 19, 35, 24}}, 30, 220, {}, {{19, 20, 12, 29, 31}}},
        {"light print has edges too weak for threshold 25", threeCharacters(), 100, 160, {}, {}},
        {"light print is found with a lower edge threshold", threeCharacters(), 100, 160,
         {8, 16, 32, 32, 128, 1, 5, 1}, {{19, 20, 12, 57, 31}}},
        {"a row far to the left still merges through the second test, widening",
         {{20, 12, 29, 31}, {34, 12, 43, 31}, {90, 12, 99, 31}, {104, 12, 113, 31}}, 30, 220, {},
         {{19, 20, 12, 113, 31}}},
        {"a row below the centre line stays apart",
         {{20, 2, 29, 21}, {34, 2, 43, 21}, {60, 23, 69, 42}}, 30, 220, {},
         {{19, 20, 2, 43, 21}, {19, 60, 23, 69, 42}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grey g = drawBoxes(130, 44, c.boxes, c.ink, c.paper);
        Image image = toImage(g);
        std::vector<Row> rows;
        ASSERT_EQ(findRows(image.get(), rows, c.params), MV_OK);
        EXPECT_EQ(rows, c.expected);
    }
}

TEST(FindCodes, BrightPrintWithoutTheDarkFlag) {
    Grey g = drawBoxes(80, 44, threeCharacters());
    invert(g);
    Image image = toImage(g);
    std::vector<Row> rows;
    Params bright;
    bright.dark = 0x100;  // only the low byte counts: not dark
    ASSERT_EQ(findRows(image.get(), rows, bright), MV_OK);
    EXPECT_EQ(rows, (std::vector<Row>{{19, 20, 12, 57, 31}}));
}

TEST(FindCodes, SearchRectangleOffsetsTheRows) {
    Image image = toImage(drawBoxes(80, 44, threeCharacters()));
    std::vector<Row> rows;
    ASSERT_EQ(findRows(image.get(), rows, {}, 10, 4, 70, 40), MV_OK);
    EXPECT_EQ(rows, (std::vector<Row>{{19, 20, 12, 57, 31}}));
    // Shrunk by 2, box coordinates stay those of the shrunk image plus the
    // unscaled rectangle offsets.
    Params shrunk;
    shrunk.factor = 2;
    shrunk.minWidth = 4;
    shrunk.minHeight = 8;
    ASSERT_EQ(findRows(image.get(), rows, shrunk, 10, 4, 73, 43), MV_OK);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(rows[0].right, 10 + 32);
    EXPECT_GE(rows[0].left, 10);
}

TEST(FindCodes, ColourSourceEqualsItsPlaneZero) {
    std::vector<GlyphBox> boxes;
    TextStyle style;
    Grey text = renderText("A7B2024", style, &boxes);
    Image colour = toColourImage(text, 0, 90);
    Image plane0;
    ASSERT_EQ(MV_GetPlaneImage(colour.get(), plane0.out(), 0), MV_OK);
    std::vector<Row> fromColour, fromPlane;
    ASSERT_EQ(findRows(colour.get(), fromColour), MV_OK);
    ASSERT_EQ(findRows(plane0.get(), fromPlane), MV_OK);
    EXPECT_FALSE(fromColour.empty());
    EXPECT_EQ(fromColour, fromPlane);
}

// Rows widen to cover what they merge, whatever the list order: a character
// that ends higher is listed first, so the rightmost raised one takes the
// others from right to left, across a word gap too; slanted glyphs overlap.
TEST(FindCodes, MergedRowsCoverTheirCharacters) {
    struct Case {
        const char* what;
        std::string text;
        TextStyle style;
        int32_t raise;  // pixels the last glyph is lifted by
    };
    TextStyle slanted;
    slanted.slant = 0.35;
    slanted.spacing = -1;
    TextStyle spaced;
    spaced.spacing = 6;
    const std::vector<Case> cases = {
        {"upright digits", "20240815", {}, 0},
        {"the last character raised merges right to left", "ABCDE", {}, 5},
        {"right to left across a word gap", "AB", spaced, 5},
        {"slanted text with overlapping boxes", "AVAWMVA", slanted, 0},
        {"slanted and raised", "HAVWN", slanted, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GlyphBox> boxes;
        Grey text = renderText(c.text, c.style, &boxes);
        Grey page = blankGrey(text.width + 60, text.height + 20, c.style.paper);
        paste(page, text, 10, 10);
        for (GlyphBox& b : boxes) b = {b.left + 10, b.top + 10, b.right + 10, b.bottom + 10};
        if (c.raise > 0) {
            // Lift the last glyph's columns.
            const GlyphBox last = boxes.back();
            for (int32_t y = last.top - 3; y <= last.bottom + 3; ++y)
                for (int32_t x = last.left; x <= last.right; ++x) {
                    page.at(x, y - c.raise) = page.at(x, y);
                    page.at(x, y) = c.style.paper;
                }
            boxes.back().top -= c.raise;
            boxes.back().bottom -= c.raise;
        }
        Image image = toImage(page);
        std::vector<Row> rows;
        ASSERT_EQ(findRows(image.get(), rows), MV_OK);
        ASSERT_EQ(rows.size(), 1u);
        const Row& r = rows[0];
        EXPECT_LE(r.left, r.right);
        for (const GlyphBox& b : boxes) EXPECT_TRUE(covers(r, b, 1)) << b.left << " " << b.right;
    }
}

TEST(FindCodes, PhotographRowsAreOrdered) {
    Image photo;
    ASSERT_EQ(MV_LoadImage((std::string(MORVANE_DATA_DIR) + "/images/text.bmp").c_str(), photo.out()), MV_OK);
    Image mono;
    if (MV_ImageDepth(photo.get()) == 3) {
        ASSERT_EQ(MV_ColourToMono(photo.get(), mono.out()), MV_OK);
    } else {
        ASSERT_EQ(MV_CreateCopyImage(photo.get(), mono.out()), MV_OK);
    }
    Image expanded;
    ASSERT_EQ(MV_ExpandImage(mono.get(), expanded.out(), 0, 0, 0, 0, 2), MV_OK);
    for (MVImage* image : {mono.get(), expanded.get()}) {
        std::vector<Row> rows;
        ASSERT_EQ(findRows(image, rows), MV_OK);
        EXPECT_FALSE(rows.empty());
        for (const Row& r : rows) {
            EXPECT_LE(r.left, r.right);
            EXPECT_LE(r.top, r.bottom);
            EXPECT_GE(r.left, 0);
            EXPECT_LT(r.right, image->width);
            EXPECT_LT(r.bottom, image->height);
        }
    }
}

TEST(FindCodes, ResultCodes) {
    Image image = toImage(drawBoxes(80, 44, threeCharacters()));
    Image empty;
    ASSERT_EQ(MV_CreateImage(empty.out(), 0, 0, 1), MV_OK);
    MVImage foreign = *image.get();
    CodeResults* codes = nullptr;
    int32_t count = -1;
    struct Case {
        const char* what;
        MVImage* image;
        int32_t left, top, right, bottom, factor;
        int32_t expected;
    };
    const Case cases[] = {
        {"no image", nullptr, 0, 0, 0, 0, 1, MV_ERR_PARAMETERS},
        {"an unregistered image", &foreign, 0, 0, 0, 0, 1, MV_ERR_INTERNAL},
        {"an image without pixels", empty.get(), 0, 0, 0, 0, 1, MV_ERR_PARAMETERS},
        {"a rectangle past the image", image.get(), 0, 0, 80, 43, 1, MV_ERR_PARAMETERS},
        {"shrink factor 0", image.get(), 0, 0, 0, 0, 0, MV_ERR_INTERNAL},
        {"a rectangle two columns wide fails in the segmentation", image.get(), 10, 0, 11, 43, 1,
         MV_ERR_PARAMETERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MV_FindCodes(c.image, c.left, c.top, c.right, c.bottom, 8, 16, 32, 32, 128, c.factor, 25, 1,
                               &codes, &count),
                  c.expected);
        EXPECT_EQ(codes, nullptr);
        EXPECT_EQ(count, -1);
    }
    EXPECT_EQ(MV_FindCodes(image.get(), 0, 0, 0, 0, 8, 16, 32, 32, 128, 1, 25, 1, nullptr, &count),
              MV_ERR_PARAMETERS);
    EXPECT_EQ(MV_FindCodes(image.get(), 0, 0, 0, 0, 8, 16, 32, 32, 128, 1, 25, 1, &codes, nullptr),
              MV_ERR_PARAMETERS);
    // Sizes whose products leave 32 bits: no division by zero, no wrapped limit.
    for (int32_t factor : {65536, -65536, INT32_MIN}) {
        const int32_t rc = MV_FindCodes(image.get(), 0, 0, 0, 0, INT32_MAX, INT32_MAX, 32, 32, 128, factor, 25,
                                        1, &codes, &count);
        EXPECT_NE(rc, MV_ERR_INTERNAL) << factor;
        MV_DeleteCode(&codes);
    }
    std::vector<Row> rows;
    Params huge;
    huge.minWidth = 1 << 20;
    huge.minHeight = 16;
    ASSERT_EQ(findRows(image.get(), rows, huge), MV_OK);
    EXPECT_EQ(rows.size(), 1u);
}

TEST(FindCodes, GetAndDeleteGuardTheirLists) {
    Image image = toImage(drawBoxes(80, 44, threeCharacters()));
    CodeResults* codes = nullptr;
    int32_t count = 0;
    ASSERT_EQ(MV_FindCodes(image.get(), 0, 0, 0, 0, 8, 16, 32, 32, 128, 1, 25, 1, &codes, &count), MV_OK);
    ASSERT_EQ(count, 1);
    int32_t v[5] = {-5, -5, -5, -5, -5};
    for (int32_t index : {0, -1, 2}) {
        EXPECT_EQ(MV_GetCode(codes, index, &v[0], &v[1], &v[2], &v[3], &v[4]), MV_OK);
        EXPECT_EQ(v[0], -5) << "index " << index << " writes nothing";
    }
    EXPECT_EQ(MV_GetCode(codes, 1, &v[0], &v[1], &v[2], &v[3], nullptr), MV_OK);
    EXPECT_EQ(v[0], -5);
    CodeResults* stale = codes;
    EXPECT_EQ(MV_DeleteCode(&codes), MV_OK);
    EXPECT_EQ(codes, nullptr);
    EXPECT_EQ(MV_GetCode(stale, 1, &v[0], &v[1], &v[2], &v[3], &v[4]), MV_OK);
    EXPECT_EQ(v[0], -5) << "a freed list is never read";
    EXPECT_EQ(MV_DeleteCode(&stale), MV_OK);
    EXPECT_EQ(stale, nullptr);
    EXPECT_EQ(MV_DeleteCode(nullptr), MV_OK);
}
