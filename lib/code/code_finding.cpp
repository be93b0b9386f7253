// code_finding.cpp: finding rows of printed characters in a rectangle:
// adaptive binarisation, shrink, blob segmentation, character and fragment
// classes, and the merge of characters that stand side by side into rows.
#include "blob/blob_engine.h"
#include "code/code_records.h"
#include "code/code_window.h"
#include "filter/nonlinear.h"
#include "filter/sobel.h"
#include "geometry/shrink_expand.h"
#include "pixel/conversions.h"

#include <algorithm>
#include <vector>

namespace mv {

namespace {

// Every blob starts as Other. The shape and edge tests raise some to Character, and a second pass
// turns those of the rest that stand beside a Character into Fragment.
enum class BlobClass { Other, Character, Fragment };

// MV_FindCodes fills this by position, so the field order must match its initialiser; two swapped
// integers would still compile.
struct CodeSettings {
    int32_t minWidth, minHeight, minContrast, blackLevel, whiteLevel, factor, edgeThreshold;
    bool dark;
};

// Sum of the edge bytes over an inclusive box (exact in 64 bits).
int64_t boxSum(const MVImage* edge, const Blob& b) {
    const PlaneView v = planeView(edge, 0);
    int64_t sum = 0;
    for (int32_t y = b.minY; y <= b.maxY; ++y) {
        const uint8_t* row = v.at(b.minX, y);
        // The row sum restarts on every row, and 32 bits hold more than 16 million bytes of 255
        // before it is added to the 64-bit total.
        uint32_t rowSum = 0;
        for (int32_t x = 0; x <= b.maxX - b.minX; ++x) rowSum += row[x];
        sum += rowSum;
    }
    return sum;
}

// Step 7's shape tests: w and h without the +1, the fill an integer division.
bool looksLikeCharacter(const Blob& b, int32_t minHeight) {
    const int64_t w = b.maxX - b.minX, h = b.maxY - b.minY;
    // The width must be below twice the height and the height below four times the width, which
    // also rules out boxes one column or one row wide. With w = 10 and h = 20, an area of 41 gives
    // 200 / 41 = 4 and passes, while 40 gives 5 and fails. The area test must precede the
    // division.
    return h > minHeight && 2 * w < 4 * h && h < 4 * w && b.area > 0 && w * h / b.area < 5;
}

// A blob's vertical centre inside the character's rows, and a horizontal gap
// on either side below twice the character's width.
bool standsBeside(const Blob& b, const Blob& c) {
    const int32_t centre = (b.minY + b.maxY) / 2;
    if (centre < c.minY || centre > c.maxY) return false;
    // For a character in columns 10 to 20 the limit is 20: a blob starting at column 39 is 19 away
    // and passes, one at 40 does not. Boxes that share a column match neither side and are
    // refused.
    const int64_t gap = 2 * (int64_t{c.maxX} - c.minX);
    if (c.maxX < b.minX) return int64_t{b.minX} - c.maxX < gap;
    if (b.maxX < c.minX) return int64_t{c.minX} - b.maxX < gap;
    return false;
}

// Steps 10 and 11 on the records of the characters, in list order.
void attachFragments(std::vector<CodeResults>& rows, const std::vector<const Blob*>& fragments,
                     int32_t left, int32_t top) {
    // Each fragment goes to the first row that accepts it, and the widened row is what the next
    // fragment is measured against, so the order of both lists affects the result.
    for (const Blob* f : fragments) {
        const int64_t centreY = int64_t{top} + (f->minY + f->maxY) / 2;
        const int64_t q = int64_t{left} + (f->minX + f->maxX) / 2;
        for (CodeResults& r : rows) {
            if (centreY < r.top || centreY > r.bottom) continue;
            // Fragments of half the row's height or less are ignored: for a height of 20 the
            // fragment must measure at least 11.
            if (f->maxY - f->minY <= r.height / 2) continue;
            if (q < int64_t{r.left} - r.height || q > int64_t{r.right} + r.height) continue;
            // Only the columns grow; top, bottom and height stay those of the character, so the
            // tests for later fragments keep their vertical scale.
            r.left = std::min(r.left, left + f->minX);
            r.right = std::max(r.right, left + f->maxX);
            break;
        }
    }
}

// A merge widens R to cover S on every side; R keeps its first character's
// centre and height.
void mergeRows(std::vector<CodeResults>& rows) {
    std::vector<CodeResults> merged;
    // Absorbed rows are only marked, not erased, so indices and the reference r stay valid during
    // the search.
    std::vector<bool> gone(rows.size(), false);
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        if (gone[ri]) continue;
        CodeResults& r = rows[ri];
        for (size_t si = 0; si < rows.size(); ++si) {
            if (si == ri || gone[si]) continue;
            const CodeResults& s = rows[si];
            if (r.centreY < s.top || r.centreY > s.bottom) continue;
            const bool leftOfR = s.right < r.left && r.left < int64_t{s.right} + s.height / 2;
            if (!leftOfR && !(int64_t{s.left} - s.height / 2 < r.right)) continue;
            r.left = std::min(r.left, s.left);
            r.right = std::max(r.right, s.right);
            r.top = std::min(r.top, s.top);
            r.bottom = std::max(r.bottom, s.bottom);
            gone[si] = true;
            // The increment wraps this to 0. A widened R may now meet rows it was already compared
            // with. Each restart has marked one more row as gone, so the loop ends.
            si = static_cast<size_t>(-1);  // the search starts again from the head
        }
    }
    for (size_t i = 0; i < rows.size(); ++i)
        if (!gone[i]) merged.push_back(rows[i]);
    rows.swap(merged);
}

// The passes over working images; on MV_OK `rows` holds the code rows in list order.
int32_t findCodeRows(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const CodeSettings& s, std::vector<CodeResults>& rows) {
    // The factor divides both limits below, so zero has to be refused first.
    if (s.factor == 0) return MV_ERR_INTERNAL;
    // Every size of this product may reach 66 bits; m x m alone 62.
    __extension__ typedef __int128 Wide;
    const int64_t m = s.factor;
    // The area limit falls with the square of the factor, the height limit only linearly: a
    // minimum of 10 x 20 with factor 2 gives 3200 / 4 = 800 and 20 / 2 = 10.
    const Wide maxArea = Wide{s.minWidth} * s.minHeight * 16 / (m * m);
    const int32_t minHeight = static_cast<int32_t>(s.minHeight / m);

    // The view is only a header onto the source's pixels, so the binarisation needs the copy in
    // grey to leave the source unchanged.
    MVImage view = rectView(src, left, top, right, bottom, 1);
    WorkingImage grey, shrunk, edge;
    if (int32_t rc = grey.allocate(view.width, view.height, 1)) return rc;
    copyImage(&view, grey.get(), false, false, false);
    // In place: pixels the binarisation leaves unwritten keep their grey values.
    if (int32_t rc = smartBinarise(grey.get(), grey.get(), 0, 0, view.width - 1, view.height - 1, 16,
                                   16, s.minContrast, s.blackLevel, s.whiteLevel))
        return rc;
    if (int32_t rc = s.dark ? shrinkMin(grey.get(), shrunk.get(), 0, 0, 0, 0, s.factor)
                            : shrinkMax(grey.get(), shrunk.get(), 0, 0, 0, 0, s.factor))
        return rc;
    if (int32_t rc = edge.allocate(view.width, view.height, 1)) return rc;
    // The edges come from the untouched view, not from grey, which holds binarised values by now.
    if (int32_t rc = sobelFilter(&view, edge.get(), 0, 0, view.width - 1, view.height - 1)) return rc;

    BlobParams params;
    // The threshold range has to agree with the choice between shrinkMin and shrinkMax above; both
    // follow the same flag.
    params.LowerThreshold = s.dark ? 0 : 128;
    params.UpperThreshold = s.dark ? 128 : 255;
    params.MaxNumberBlobsInspected = 1000;
    params.MaxTotalArea = 100000;
    params.MinArea = minHeight;
    // The limit is clamped before narrowing: 100000 x 100000 x 16 with factor 1 would not fit and
    // becomes INT32_MAX.
    params.MaxArea = static_cast<int32_t>(std::clamp<Wide>(maxArea, INT32_MIN, INT32_MAX));
    params.LinkRadius = 1;
    params.reserved1 = 255;
    BlobResultsOwner blobs;
    if (int32_t rc = segmentBlobs(shrunk.get(), 0, 0, 0, 0, &params, blobs)) return rc;

    std::vector<BlobClass> kind(blobs->blobs.size(), BlobClass::Other);
    for (size_t i = 0; i < kind.size(); ++i) {
        const Blob& b = blobs->blobs[i];
        if (!looksLikeCharacter(b, minHeight)) continue;
        // Here the box counts inclusively, unlike in the shape test. A box of 10 by 20 pixels with
        // an edge sum of 5100 has the truncated mean 25, which passes a threshold of 24 but not
        // 25. The shape test has already made both sides positive, so the count is not zero.
        const int64_t count = (int64_t{b.maxX} - b.minX + 1) * (int64_t{b.maxY} - b.minY + 1);
        if (boxSum(edge.get(), b) / count > s.edgeThreshold) kind[i] = BlobClass::Character;
    }
    // These pointers refer into the blob list, which must stay alive and unchanged until
    // attachFragments has run.
    std::vector<const Blob*> fragments;
    for (size_t i = 0; i < kind.size(); ++i) {
        if (kind[i] != BlobClass::Other) continue;
        // One neighbouring character is enough, and the break keeps a blob from being listed
        // twice. Fragments do not attract further fragments, since only characters are compared.
        for (size_t c = 0; c < kind.size(); ++c) {
            if (kind[c] == BlobClass::Character && standsBeside(blobs->blobs[i], blobs->blobs[c])) {
                kind[i] = BlobClass::Fragment;
                fragments.push_back(&blobs->blobs[i]);
                break;
            }
        }
    }
    rows.clear();
    for (size_t i = 0; i < kind.size(); ++i) {
        if (kind[i] != BlobClass::Character) continue;
        Blob& b = blobs->blobs[i];
        CodeResults r;
        // The height is a difference, one less than the number of rows: rows 5 to 24 give 19.
        // Attaching and merging use it as their unit of distance.
        r.height = b.maxY - b.minY;
        r.centreX = static_cast<int32_t>(blobCentreX(b) + left);
        r.centreY = static_cast<int32_t>(blobCentreY(b) + top);
        r.left = left + b.minX;
        r.right = left + b.maxX;
        r.top = top + b.minY;
        r.bottom = top + b.maxY;
        rows.push_back(r);
    }
    // Fragments are attached while every record still stands for a single character; merging first
    // would remove records they could have joined.
    attachFragments(rows, fragments, left, top);
    blobs.reset();
    mergeRows(rows);
    return MV_OK;
}

int32_t findCodes(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  const CodeSettings& settings, CodeResults** codes, int32_t* count) {
    // The image must be known as registered before its fields are read.
    if (src == nullptr) return MV_ERR_PARAMETERS;
    if (!IsRegisteredImage(src)) return MV_ERR_INTERNAL;
    if (src->data == nullptr || NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    if (codes == nullptr || count == nullptr) return MV_ERR_PARAMETERS;
    std::vector<CodeResults> rows;
    // On failure both outputs keep their former values. With no rows found the call still
    // succeeds, with a null list and a count of 0.
    if (int32_t rc = findCodeRows(src, left, top, right, bottom, settings, rows)) return rc;
    *codes = publishList(rows);
    *count = static_cast<int32_t>(rows.size());
    return MV_OK;
}

// An index outside 1 to the count, a list that is not live or a null output leaves all outputs
// untouched and still returns MV_OK, so the result code does not tell whether a row was read.
int32_t getCode(CodeResults* codes, int32_t index, int32_t* height, int32_t* left, int32_t* top,
                int32_t* right, int32_t* bottom) {
    const CodeResults* r = listItem(codes, index);
    if (r == nullptr || height == nullptr || left == nullptr || top == nullptr || right == nullptr ||
        bottom == nullptr)
        return MV_OK;
    *height = r->height;
    *left = r->left;
    *top = r->top;
    *right = r->right;
    *bottom = r->bottom;
    return MV_OK;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_FindCodes(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t MinCharacterWidth, int32_t MinCharacterHeight,
                            int32_t MinContrast, int32_t BlackLevel, int32_t WhiteLevel,
                            int32_t shrinkFactor, int32_t edgeThreshold, int32_t dark,
                            CodeResults** codes, int32_t* count) {
    return guarded([&] {
        const CodeSettings settings{MinCharacterWidth, MinCharacterHeight, MinContrast, BlackLevel,
                                    WhiteLevel, shrinkFactor, edgeThreshold, truth(dark)};
        return findCodes(image, left, top, right, bottom, settings, codes, count);
    });
}

MV_API int32_t MV_GetCode(CodeResults* codes, int32_t index, int32_t* height, int32_t* left,
                          int32_t* top, int32_t* right, int32_t* bottom) {
    return guarded([&] { return getCode(codes, index, height, left, top, right, bottom); });
}

// Frees the whole list through its head and empties the caller's variable, so a repeated call does
// nothing. Other copies of the handle are no longer live afterwards.
MV_API int32_t MV_DeleteCode(CodeResults** codes) {
    return guarded([&] {
        deleteList(codes);
        return MV_OK;
    });
}

}  // extern "C"
