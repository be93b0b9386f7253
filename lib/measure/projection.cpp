// projection.cpp: column and row profiles of a rectangle into a one-row image,
// with a plot of the profile in a 257-row destination.
#include "projection.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mv {
namespace {

// Column sums stay in 32 bits while a column of 255s fits them.
constexpr int64_t kNarrowSumPixels = 16843009;  // 2^32 - 1 = 255 x 16843009

// sums[i] += line[i] for the n bytes of a line (vectorised by the compiler).
template <class Acc>
void addLine(const uint8_t* line, int64_t n, Acc* sums) {
    for (int64_t i = 0; i < n; ++i) sums[i] += line[i];
}

template <class Acc>
void addStrided(const uint8_t* p, ptrdiff_t step, int64_t n, Acc* sums) {
    for (int64_t i = 0; i < n; ++i) sums[i] += p[i * step];
}

// sums[i % period] += p[i] for the n bytes at p, period 1 ... 4: 48 lanes (a
// multiple of every period) of 16 bits, folded into the sums before a lane
// can overflow.
void addPeriodic(const uint8_t* p, int64_t n, int32_t period, uint64_t* sums) {
    constexpr int64_t kLanes = 48, kBlocksPerFold = 257;
    uint16_t lanes[kLanes];
    int64_t i = 0;
    while (n - i >= kLanes) {
        std::fill(lanes, lanes + kLanes, uint16_t{0});
        for (int64_t b = 0; b < kBlocksPerFold && n - i >= kLanes; ++b, i += kLanes)
            for (int64_t j = 0; j < kLanes; ++j) lanes[j] = static_cast<uint16_t>(lanes[j] + p[i + j]);
        for (int64_t j = 0; j < kLanes; ++j) sums[j % period] += lanes[j];
    }
    for (; i < n; ++i) sums[i % period] += p[i];
}

// Offset of plane p's byte from the lowest byte of an interleaved pixel.
int32_t interleavedOffset(const MVImage* image, int32_t p) {
    return image->planes == 1 || image->planeInc > 0 ? p : image->planes - 1 - p;
}

template <class Acc>
void columnMeans(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 uint8_t* profile) {
    const int32_t rw = right - left + 1, rh = bottom - top + 1, planes = src->planes;
    if (isInterleaved(src)) {
        // Every plane in one pass: a line of the rectangle is RW * planes bytes.
        const int64_t n = int64_t{rw} * planes;
        std::vector<Acc> sums(static_cast<size_t>(n));
        for (int32_t y = top; y <= bottom; ++y)
            addLine(lineStart(src, y) + int64_t{left} * planes, n, sums.data());
        for (int32_t p = 0; p < planes; ++p) {
            const int32_t k = interleavedOffset(src, p);
            for (int32_t x = 0; x < rw; ++x)
                profile[int64_t{p} * rw + x] =
                    static_cast<uint8_t>(sums[static_cast<size_t>(int64_t{x} * planes + k)] / static_cast<Acc>(rh));
        }
        return;
    }
    std::vector<Acc> sums(static_cast<size_t>(rw));
    for (int32_t p = 0; p < planes; ++p) {
        const PlaneView v = planeView(src, p);
        std::fill(sums.begin(), sums.end(), Acc{0});
        for (int32_t y = top; y <= bottom; ++y) {
            if (v.xStep == 1)
                addLine(v.at(left, y), rw, sums.data());
            else
                addStrided(v.at(left, y), v.xStep, rw, sums.data());
        }
        for (int32_t x = 0; x < rw; ++x)
            profile[int64_t{p} * rw + x] = static_cast<uint8_t>(sums[static_cast<size_t>(x)] / static_cast<Acc>(rh));
    }
}

void rowMeans(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t* profile) {
    const int32_t rw = right - left + 1, rh = bottom - top + 1, planes = src->planes;
    auto store = [&](int32_t p, int32_t y, uint64_t sum) {
        profile[int64_t{p} * rh + (y - top)] = static_cast<uint8_t>(sum / static_cast<uint64_t>(rw));
    };
    if (isInterleaved(src) && planes <= 4) {
        const int64_t n = int64_t{rw} * planes;
        for (int32_t y = top; y <= bottom; ++y) {
            uint64_t sums[4] = {};
            addPeriodic(lineStart(src, y) + int64_t{left} * planes, n, planes, sums);
            for (int32_t p = 0; p < planes; ++p) store(p, y, sums[interleavedOffset(src, p)]);
        }
        return;
    }
    for (int32_t p = 0; p < planes; ++p) {
        const PlaneView v = planeView(src, p);
        for (int32_t y = top; y <= bottom; ++y) {
            uint64_t sum = 0;
            if (v.xStep == 1) {
                addPeriodic(v.at(left, y), rw, 1, &sum);
            } else {
                const uint8_t* q = v.at(left, y);
                for (int32_t x = 0; x < rw; ++x, q += v.xStep) sum += *q;
            }
            store(p, y, sum);
        }
    }
}

enum class Projection { Columns, Rows };

// Writes the profile (L values per plane) to row 0 of every plane of dst and,
// in a 257-row destination, plots it: rows 1 ... 256 are 0 but for one 255 at
// row 256 - value of each position.
void storeProfile(MVImage* dst, const uint8_t* profile, int32_t length) {
    const bool plot = dst->height == 257;
    if (plot)
        for (int32_t p = 0; p < dst->planes; ++p) {
            const PlaneView v = planeView(dst, p);
            for (int32_t y = 1; y <= 256; ++y) {
                if (v.xStep == 1)
                    std::memset(v.row(y), 0, static_cast<size_t>(length));
                else
                    for (int32_t x = 0; x < length; ++x) *v.at(x, y) = 0;
            }
        }
    for (int32_t p = 0; p < dst->planes; ++p) {
        const PlaneView v = planeView(dst, p);
        const uint8_t* values = profile + int64_t{p} * length;
        for (int32_t x = 0; x < length; ++x) {
            *v.at(x, 0) = values[x];
            if (plot) *v.at(x, 256 - values[x]) = 255;
        }
    }
}

int32_t project(const MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                int32_t bottom, Projection kind) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    MVImage* dst = *dest;
    const int32_t length = kind == Projection::Columns ? right - left + 1 : bottom - top + 1;
    if (dst->data == nullptr)
        if (int32_t rc = allocateImage(dst, length, 1, src->planes)) return rc;
    if (dst->width != length || (dst->height != 1 && dst->height != 257) || dst->planes != src->planes)
        return MV_ERR_DIMENSIONS;
    // The whole profile is measured before the destination is written, so a
    // destination that shares bytes with the source (even the source itself)
    // gives the profile of the source as it was.
    std::vector<uint8_t> profile(static_cast<size_t>(int64_t{length} * src->planes));
    if (kind == Projection::Columns)
        projectColumns(src, left, top, right, bottom, profile.data());
    else
        projectRows(src, left, top, right, bottom, profile.data());
    storeProfile(dst, profile.data(), length);
    return MV_OK;
}

}  // namespace

void projectColumns(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    uint8_t* profile) {
    if (int64_t{bottom} - top + 1 <= kNarrowSumPixels)
        columnMeans<uint32_t>(src, left, top, right, bottom, profile);
    else
        columnMeans<uint64_t>(src, left, top, right, bottom, profile);
}

void projectRows(const MVImage* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 uint8_t* profile) {
    rowMeans(src, left, top, right, bottom, profile);
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_ProjectH(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
    return guarded([&] { return project(src, dest, left, top, right, bottom, Projection::Columns); });
}

MV_API int32_t MV_ProjectV(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
    return guarded([&] { return project(src, dest, left, top, right, bottom, Projection::Rows); });
}

}  // extern "C"
