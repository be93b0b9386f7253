// code_window.cpp: the window of a line of print (rows and columns judged by
// their grey-level spread), its cleaned window image, the character boxes cut
// from its column profile and the points that stand only low in the line.
#include "code/code_records.h"
#include "code/code_window.h"
#include "filter/nonlinear.h"
#include "measure/histogram.h"
#include "measure/projection.h"
#include "pixel/conversions.h"
#include "pixel/point_maps.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace mv {

MVImage rectView(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 int32_t planes) {
    MVImage view = *src;
    view.data = pixelAt(src, left, top, 0);
    view.width = right - left + 1;
    view.height = bottom - top + 1;
    view.planes = planes;
    view.flags = 0;
    view.parent = nullptr;
    return view;
}

namespace {

// The 5 % and 95 % levels and the mean of a histogram.
struct Levels {
    int32_t lo = 0, hi = 0, mean = 0;
    int32_t spread() const { return hi - lo; }
};

using Hist = std::vector<int32_t>;  // 256 bins

Levels levelsOf(const int32_t* hist) {
    HistogramStats stats;
    histogramStatistics(hist, 5, 95, stats);
    return {stats.leftTail, stats.rightTail, stats.mean};
}

Levels sumLevels(const int32_t* a, const int32_t* b) {
    int32_t sum[256];
    for (int i = 0; i < 256; ++i) sum[i] = a[i] + b[i];
    return levelsOf(sum);
}

Levels bytesLevels(const uint8_t* values, int32_t n) {
    int32_t hist[256] = {};
    for (int32_t i = 0; i < n; ++i) ++hist[values[i]];
    return levelsOf(hist);
}

// Truncated mean of plane 0 over columns x0 ... x1 of row y.
int32_t rowMean(const PlaneView& v, int32_t x0, int32_t x1, int32_t y) {
    const uint8_t* p = v.at(x0, y);
    int64_t sum = 0;
    for (int32_t x = 0; x <= x1 - x0; ++x) sum += p[static_cast<ptrdiff_t>(x) * v.xStep];
    return static_cast<int32_t>(sum / (int64_t{x1} - x0 + 1));
}

// Histograms of single rows or columns of plane 0, each built once; strips of
// two neighbours are judged from their sums.
class LineHistograms {
public:
    // One histogram for every row top ... bottom over columns left ... right.
    static LineHistograms rows(const MVImage* src, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
        LineHistograms h(top, bottom);
        for (int32_t y = top; y <= bottom; ++y) histogramRect(src, left, y, right, y, h.at(y));
        return h;
    }
    // One histogram for every column left ... right over rows top ... bottom,
    // counted a row at a time.
    static LineHistograms columns(const MVImage* src, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom) {
        LineHistograms h(left, right);
        const PlaneView v = planeView(src, 0);
        for (int32_t y = top; y <= bottom; ++y) {
            const uint8_t* p = v.at(left, y);
            int32_t* bins = h.bins_.data();
            for (int32_t x = 0; x <= right - left; ++x, bins += 256)
                ++bins[p[static_cast<ptrdiff_t>(x) * v.xStep]];
        }
        return h;
    }
    int32_t* at(int32_t i) { return bins_.data() + static_cast<size_t>(i - first_) * 256; }
    Levels line(int32_t i) { return levelsOf(at(i)); }
    Levels strip(int32_t last) { return sumLevels(at(last - 1), at(last)); }
    // Sum of the lines i0 ... i1.
    Levels range(int32_t i0, int32_t i1) {
        int32_t sum[256] = {};
        for (int32_t i = i0; i <= i1; ++i) {
            const int32_t* b = at(i);
            for (int k = 0; k < 256; ++k) sum[k] += b[k];
        }
        return levelsOf(sum);
    }

private:
    LineHistograms(int32_t first, int32_t last)
        : first_(first), bins_(static_cast<size_t>(last - first + 1) * 256, 0) {}
    int32_t first_;
    Hist bins_;
};

// Step 6: the first row from `from` towards `to` (inclusive, step ±1) that is
// an ink row and starts a run of more than 11 ink rows reaching no further
// than `to`; -1 when there is none.
int32_t inkRunStart(const std::vector<bool>& ink, int32_t base, int32_t from, int32_t to) {
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t r = from; (to - r) * step >= 0; r += step) {
        int32_t run = 0;
        for (int32_t y = r; (to - y) * step >= 0 && ink[static_cast<size_t>(y - base)]; y += step) ++run;
        if (run > 11) return r;
        r += step * run;  // no shorter run inside this one starts a longer run
    }
    return -1;
}

}  // namespace

int32_t findWindow(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   CodeWindow& window) {
    HistogramStats whole;
    histogramInfoRect(src, left, top, right, bottom, 5, 95, whole);
    const int32_t h = (whole.rightTail - whole.leftTail) / 2;
    if (top >= bottom - 11) return MV_ERR_OTHER;

    // Rows. The strip walk from the bottom stops at the same n for every a:
    // the lowest two-row strip whose spread exceeds h.
    LineHistograms rows = LineHistograms::rows(src, left, top, right, bottom);
    int32_t lowestStrip = -1;
    for (int32_t n = bottom; n > top + 11; --n) {
        if (rows.strip(n).spread() > h) {
            lowestStrip = n;
            break;
        }
    }
    int32_t a = -1;
    Levels topRow;
    for (int32_t y = top; y < bottom - 11 && y + 11 < lowestStrip; ++y) {
        const Levels l = rows.line(y);
        if (l.spread() >= h) {
            a = y;
            topRow = l;
            break;
        }
    }
    if (a < 0) return MV_ERR_OTHER;
    const int32_t t = lowestStrip;
    if (a > top) --a;
    const int32_t w = t - 1;

    // Columns over the band's rows.
    if (left >= right - 11) return MV_ERR_OTHER;
    LineHistograms columns = LineHistograms::columns(src, left, a, right, w);
    int32_t rightStrip = -1;
    for (int32_t i = right - 1; i > left + 10; --i) {
        if (columns.strip(i).spread() >= h) {
            rightStrip = i;
            break;
        }
    }
    int32_t u = -1;
    for (int32_t x = left; x < right - 11 && rightStrip - x > 11; ++x) {
        if (columns.line(x).spread() >= h) {
            u = x;
            break;
        }
    }
    if (u < 0) return MV_ERR_OTHER;
    const int32_t i = rightStrip;
    if (u > left) --u;

    // Polarity and ink rows over the window.
    const bool dark = topRow.mean - topRow.lo >= topRow.hi - topRow.mean;
    const Levels win = columns.range(u, i);
    const int32_t threshold = dark ? win.hi - win.spread() / 4 : win.lo + win.spread() / 4;
    int32_t bandTop = a, bandBottom = w;
    if (a < t - 12) {
        const PlaneView v = planeView(src, 0);
        std::vector<bool> ink(static_cast<size_t>(w - a + 1));
        for (int32_t y = a; y <= w; ++y) {
            const int32_t mean = rowMean(v, u, i, y);
            ink[static_cast<size_t>(y - a)] = dark ? mean <= threshold : mean >= threshold;
        }
        const int32_t r = inkRunStart(ink, a, a, t - 3);
        const int32_t s = r < 0 ? -1 : inkRunStart(ink, a, w, r + 2);
        if (r >= 0 && s >= 0) {
            bandTop = r;
            bandBottom = s;
        }
    }
    window = {u, bandTop, i, bandBottom, !dark};
    return MV_OK;
}

namespace {

// The checks the three window exports share, in their order; on MV_OK the
// destination has the source's shape and the rectangle is normalised.
int32_t checkWindowCall(const MVImage* src, MVImage** dest, int32_t& left, int32_t& top,
                        int32_t& right, int32_t& bottom) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    // The window replaces the destination's pixels: a source that shows them
    // would be read after they are freed.
    if (looksInto(src, *dest)) return MV_ERR_PARAMETERS;
    if (int32_t rc = prepareDest(*dest, src->width, src->height, src->planes)) return rc;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    return MV_OK;
}

// Window search, then the window image: a copy of the window in every plane,
// top-hat cleaned with radius (band height - 1) / 40, negated for bright print.
int32_t makeWindowImage(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                        int32_t right, int32_t bottom, CodeWindow& window) {
    if (int32_t rc = findWindow(src, left, top, right, bottom, window)) return rc;
    const MVImage view = rectView(src, window.left, window.top, window.right, window.bottom, src->planes);
    WorkingImage copy;
    if (int32_t rc = copy.allocate(view.width, view.height, view.planes)) return rc;
    copyImage(&view, copy.get(), false, false, false);
    if (int32_t rc = allocateImage(dst, view.width, view.height, view.planes)) return rc;
    const int32_t radius = (window.bottom - window.top) / 40;
    if (int32_t rc = topHatFilter(copy.get(), dst, 0, 0, view.width - 1, view.height - 1, radius, radius))
        return rc;
    if (window.bright) {
        uint8_t negate[256];
        for (int v = 0; v < 256; ++v) negate[v] = static_cast<uint8_t>(255 - v);
        mapImage(dst, dst, negate);
    }
    return MV_OK;
}

int32_t findCodeWindow(const MVImage* src, MVImage** dest, int32_t* left, int32_t* top,
                       int32_t* right, int32_t* bottom) {
    if (left == nullptr || top == nullptr || right == nullptr || bottom == nullptr)
        return MV_ERR_PARAMETERS;
    int32_t l = *left, t = *top, r = *right, b = *bottom;
    if (int32_t rc = checkWindowCall(src, dest, l, t, r, b)) return rc;
    CodeWindow window;
    if (int32_t rc = makeWindowImage(src, *dest, l, t, r, b, window)) return rc;
    *left = window.left;
    *top = window.top;
    *right = window.right;
    *bottom = window.bottom;
    return MV_OK;
}

// Moves one edge of a box while the rows it reaches have ink (starting on an
// ink row, up to `limit`) or while the next row inward has none (up to
// `inner`); `step` points outwards.
template <class HasInk>
int32_t tightenEdge(int32_t edge, int32_t step, int32_t limit, int32_t inner, HasInk hasInk) {
    if (hasInk(edge)) {
        while ((limit - (edge + step)) * step >= 0 && hasInk(edge + step)) edge += step;
    } else {
        while ((edge - step - inner) * step >= 0 && !hasInk(edge - step)) edge -= step;
    }
    return edge;
}

int32_t autoSegment(const MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t* count, RectList** boxes) {
    if (count == nullptr || boxes == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkWindowCall(src, dest, left, top, right, bottom)) return rc;
    *count = 0;
    *boxes = nullptr;
    if (right - left + 1 <= 7 || bottom - top + 1 <= 7) return MV_OK;
    CodeWindow window;
    if (makeWindowImage(src, *dest, left, top, right, bottom, window) != MV_OK) return MV_OK;

    const MVImage* win = *dest;
    std::vector<uint8_t> profile(static_cast<size_t>(win->width) * static_cast<size_t>(win->planes));
    projectColumns(win, 0, 0, win->width - 1, win->height - 1, profile.data());
    const Levels pl = bytesLevels(profile.data(), win->width);
    const int32_t cut = pl.hi - pl.spread() / 16;

    const PlaneView v = planeView(src, 0);
    std::vector<RectList> found;
    for (int32_t x = 0; x < win->width;) {
        if (profile[static_cast<size_t>(x)] > cut) {
            ++x;
            continue;
        }
        int32_t last = x;
        while (last + 1 < win->width && profile[static_cast<size_t>(last + 1)] <= cut) ++last;
        RectList box;
        // A run from the window's first column at image column 0 starts there.
        box.left = std::max(window.left + x - 1, 0);
        box.right = window.left + last;
        box.top = window.top;
        box.bottom = window.bottom;
        int32_t hist[256];
        histogramRect(src, box.left, box.top, box.right, box.bottom, hist);
        const Levels bl = levelsOf(hist);
        const int32_t inkLevel = bl.hi - bl.spread() / 8;
        const auto hasInk = [&](int32_t y) { return rowMean(v, box.left, box.right, y) <= inkLevel; };
        const int32_t boxTop = box.top, boxBottom = box.bottom;
        box.top = tightenEdge(boxTop, -1, top, boxBottom - 1, hasInk);
        box.bottom = tightenEdge(boxBottom, 1, bottom - 1, box.top + 1, hasInk);
        if (box.bottom - box.top > 15) found.push_back(box);
        x = last + 1;
    }
    *boxes = publishList(found);
    *count = static_cast<int32_t>(found.size());
    return MV_OK;
}

int32_t pointChecker(const MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t* count, PointList** points) {
    if (count == nullptr || points == nullptr) return MV_ERR_PARAMETERS;
    if (int32_t rc = checkWindowCall(src, dest, left, top, right, bottom)) return rc;
    *count = 0;
    *points = nullptr;
    CodeWindow window;
    // Without a window there is nothing to look at.
    if (makeWindowImage(src, *dest, left, top, right, bottom, window) != MV_OK) return MV_OK;
    const MVImage* win = *dest;
    const int32_t width = win->width, height = win->height, m = height / 3;
    if (m == 0) return MV_OK;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(win->planes);
    std::vector<uint8_t> low(n), high(n);
    projectColumns(win, 0, height - m - 1, width - 1, height - 1, low.data());
    projectColumns(win, 0, 0, width - 1, height - m, high.data());
    const Levels al = bytesLevels(low.data(), width), bl = bytesLevels(high.data(), width);
    const int32_t ta = al.hi - al.spread() / m, tb = bl.hi - bl.spread() / (height - m);
    const auto bottomInk = [&](int32_t x) { return low[static_cast<size_t>(x)] < ta; };
    const auto topInk = [&](int32_t x) { return high[static_cast<size_t>(x)] < tb; };

    std::vector<PointList> found;
    const int32_t end = width - m;
    bool inMark = false;
    for (int32_t x = m; x < end;) {
        if (!inMark || bottomInk(x)) {
            inMark = inMark || bottomInk(x);
            ++x;
            continue;
        }
        int32_t start = x;
        while (start < end && !bottomInk(start)) ++start;
        if (start >= end) break;
        if (topInk(start)) {  // a full stroke
            inMark = false;
            x = start + 1;
            continue;
        }
        int32_t i = start + 1;
        while (i < end && (bottomInk(i) || topInk(i))) ++i;
        if (i >= end) break;
        if (i - start >= 2 && i - start <= m) {
            PointList p;
            p.x = window.left + (start + i) / 2;
            p.y = window.bottom - 4;
            found.push_back(p);
        }
        x = i + 1;
    }
    *points = publishList(found);
    *count = static_cast<int32_t>(found.size());
    return MV_OK;
}

template <class Record, class Write>
int32_t getListItem(Record* list, int32_t index, Write write) {
    if (list != nullptr && !LiveRecords<Record>::contains(list)) return MV_ERR_INTERNAL;
    const Record* r = listItem(list, index);
    if (r == nullptr) return MV_ERR_PARAMETERS;
    return write(*r);
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_FindCodeWindow(MVImage* image, MVImage** dest, int32_t* left, int32_t* top,
                                 int32_t* right, int32_t* bottom) {
    return guarded([&] { return findCodeWindow(image, dest, left, top, right, bottom); });
}

MV_API int32_t MV_AutoSegment(MVImage* image, MVImage** dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t* count, RectList** boxes) {
    return guarded([&] { return autoSegment(image, dest, left, top, right, bottom, count, boxes); });
}

MV_API int32_t MV_RectListGetResult(RectList* list, int32_t index, int32_t* left, int32_t* top,
                                    int32_t* right, int32_t* bottom) {
    return guarded([&] {
        return getListItem(list, index, [&](const RectList& r) {
            if (left == nullptr || top == nullptr || right == nullptr || bottom == nullptr)
                return MV_ERR_PARAMETERS;
            *left = r.left;
            *top = r.top;
            *right = r.right;
            *bottom = r.bottom;
            return MV_OK;
        });
    });
}

MV_API int32_t MV_RectListDeleteResults(RectList** list) {
    return guarded([&] {
        deleteList(list);
        return MV_OK;
    });
}

MV_API int32_t MV_PointChecker(MVImage* image, MVImage** dest, int32_t left, int32_t top,
                               int32_t right, int32_t bottom, int32_t* count, PointList** points) {
    return guarded([&] { return pointChecker(image, dest, left, top, right, bottom, count, points); });
}

MV_API int32_t MV_PointListGetResult(PointList* list, int32_t index, int32_t* x, int32_t* y) {
    return guarded([&] {
        return getListItem(list, index, [&](const PointList& p) {
            if (x == nullptr || y == nullptr) return MV_ERR_PARAMETERS;
            *x = p.x;
            *y = p.y;
            return MV_OK;
        });
    });
}

MV_API int32_t MV_PointListDeleteResults(PointList** list) {
    return guarded([&] {
        deleteList(list);
        return MV_OK;
    });
}

}  // extern "C"
