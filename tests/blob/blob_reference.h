// blob_reference.h: slow references for the segmentation: the steps taken
// literally (every open blob, every run of it), an 8-connected flood fill, and
// the engine's results in the same plain form for comparison.
#pragma once

#include "blob/blob_engine.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace blobref {

// Both ends are inclusive, so a run covers x1 - x0 + 1 pixels.
struct Run {
    int32_t x0, x1, y;
    bool operator==(const Run&) const = default;
};

// Equality includes the order of the runs, so two regions with the same pixels but differently
// merged lists compare as different.
struct Region {
    int32_t minX, maxX, minY, maxY;
    int64_t area;
    std::vector<Run> runs;  // in list order
    bool operator==(const Region&) const = default;
};

// The offset is computed in ptrdiff_t, which lets yInc be negative for lines that run upwards.
// Nothing checks x and y.
inline uint8_t pixel(const MVImage* image, int32_t x, int32_t y) {
    return image->data[static_cast<ptrdiff_t>(y) * image->yInc + static_cast<ptrdiff_t>(x) * image->xInc];
}

// The engine's results as plain regions, list order kept.
inline std::vector<Region> regionsOf(const BlobResults& results) {
    std::vector<Region> out;
    for (const Blob& b : results.blobs) {
        Region r{b.minX, b.maxX, b.minY, b.maxY, b.area, {}};
        mv::forEachRun(b, [&](const BlobRun& run) { r.runs.push_back({run.x0, run.x1, run.y}); });
        out.push_back(r);
    }
    return out;
}

// The segmentation steps as written, with no cleverness: the open list is a
// vector in opening order, and each link test looks at every run of a blob.
inline std::vector<Region> literalSegmentation(const MVImage* image, int32_t left, int32_t top,
                                               int32_t right, int32_t bottom,
                                               const BlobParams& p) {
    // The radius is widened to 64 bits so that adding it to or subtracting it from a coordinate
    // cannot overflow, even at INT32_MIN or INT32_MAX.
    const int64_t L = p.LinkRadius;
    std::vector<Region> open, listed;
    int64_t totalArea = 0;
    // The area window is half open: MinArea is kept, MaxArea is not. A rejected blob adds nothing
    // to the count or the total area.
    auto accept = [&](const Region& b) {
        if (b.area < p.MinArea || b.area >= p.MaxArea) return false;
        listed.push_back(b);
        totalArea += b.area;
        return true;
    };
    bool stopped = false;
    for (int32_t y = top; y <= bottom && !stopped; ++y) {
        std::vector<Run> row;
        for (int32_t x = left; x <= right; ++x) {
            const int v = pixel(image, x, y);
            if (v < p.LowerThreshold || v > p.UpperThreshold) continue;
            if (!row.empty() && row.back().x1 == x - 1)
                row.back().x1 = x;
            else
                row.push_back({x, x, y});
        }
        // Blobs change while the row is walked, so a later run can link to a blob that has just
        // taken an earlier run of the same row.
        for (const Run& run : row) {
            int taker = -1;
            for (size_t i = 0; i < open.size(); ++i) {
                Region& b = open[i];
                if (run.x1 < b.minX - L || run.x0 > b.maxX + L) continue;
                bool linked = false;
                // Once a blob has taken a run of row y its maxY is y, so row maxY - 1 must still
                // count for the next run to reach the row above. The exception is for image row 0,
                // not for the first row of the rectangle.
                if (y != 0)
                    for (const Run& q : b.runs)
                        if ((q.y == b.maxY || q.y == b.maxY - 1) && q.y >= y - L &&
                            q.x1 >= run.x0 - L && q.x0 <= run.x1 + L)
                            linked = true;
                if (!linked) continue;
                // The first linked blob in opening order takes the run; each later one is merged
                // into it.
                if (taker < 0) {
                    taker = static_cast<int>(i);
                    b.runs.push_back(run);
                    b.minX = std::min(b.minX, run.x0);
                    b.maxX = std::max(b.maxX, run.x1);
                    b.maxY = y;
                    b.area += run.x1 - run.x0 + 1;
                    continue;
                }
                Region& t = open[static_cast<size_t>(taker)];
                size_t at = 0;
                while (at < t.runs.size() && t.runs[at].y != t.maxY) ++at;
                // The taker's maxY is already y, so the other blob's runs go in just ahead of the
                // taker's runs of the current row.
                t.runs.insert(t.runs.begin() + static_cast<ptrdiff_t>(at), b.runs.begin(), b.runs.end());
                t.area += b.area;
                t.minX = std::min(t.minX, b.minX);
                t.maxX = std::max(t.maxX, b.maxX);
                t.minY = std::min(t.minY, b.minY);
                // The erased index lies behind the taker's, so the taker's index and the reference
                // t stay valid.
                open.erase(open.begin() + static_cast<ptrdiff_t>(i));
                --i;
            }
            if (taker < 0) open.push_back({run.x0, run.x1, y, y, run.x1 - run.x0 + 1, {run}});
        }
        for (size_t i = 0; i < open.size(); ++i) {
            // With radius 1 a blob ending in row 4 closes after row 5; with radius 0 it closes in
            // its own row.
            if (open[i].maxY > y - L) continue;
            // Copied because the erase destroys the element before accept reads it.
            const Region b = open[i];
            open.erase(open.begin() + static_cast<ptrdiff_t>(i));
            --i;
            // Both limits must be exceeded, not just reached, and the blob that exceeds one stays
            // listed. A count limit of 3 stops at the fourth.
            if (accept(b) && (totalArea > p.MaxTotalArea ||
                              static_cast<int64_t>(listed.size()) > p.MaxNumberBlobsInspected)) {
                stopped = true;
                break;
            }
        }
    }
    // Blobs still open, also those left by a stop, follow in opening order. The count limit no
    // longer applies, and after a stop on total area one more accepted blob is listed before the
    // break.
    for (const Region& b : open)
        if (accept(b) && totalArea > p.MaxTotalArea) break;
    return listed;
}

// The pixels of each 8-connected component of values in lo..hi, every
// component as a sorted list of (y, x), the components sorted.
using Pixels = std::vector<std::pair<int32_t, int32_t>>;
inline std::vector<Pixels> floodFill(const MVImage* image, int32_t left, int32_t top,
                                     int32_t right, int32_t bottom, int lo, int hi) {
    const int32_t w = right - left + 1, h = bottom - top + 1;
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    auto inside = [&](int32_t x, int32_t y) {
        const int v = pixel(image, x + left, y + top);
        return v >= lo && v <= hi;
    };
    std::vector<Pixels> parts;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (seen[static_cast<size_t>(y) * w + x] || !inside(x, y)) continue;
            Pixels part;
            std::vector<std::pair<int32_t, int32_t>> stack{{x, y}};
            // Marked when pushed, not when popped, so no pixel gets onto the stack twice.
            seen[static_cast<size_t>(y) * w + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                part.push_back({cy + top, cx + left});
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (seen[static_cast<size_t>(ny) * w + nx] || !inside(nx, ny)) continue;
                        seen[static_cast<size_t>(ny) * w + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            std::sort(part.begin(), part.end());
            parts.push_back(std::move(part));
        }
    // Sorting removes the order of discovery, so only the partition itself is compared.
    std::sort(parts.begin(), parts.end());
    return parts;
}

// The engine's blobs in the flood fill's form.
inline std::vector<Pixels> partitionOf(const BlobResults& results) {
    std::vector<Pixels> parts;
    for (const Blob& b : results.blobs) {
        Pixels part;
        mv::forEachRun(b, [&](const BlobRun& r) {
            // A pixel held by two blobs would appear in both parts and so fail the comparison.
            for (int32_t x = r.x0; x <= r.x1; ++x) part.push_back({r.y, x});
        });
        std::sort(part.begin(), part.end());
        parts.push_back(std::move(part));
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

}  // namespace blobref
