// blob_fuzz.cpp: segmentations of small images with hostile parameters (any
// link radius, thresholds and limits), every feature of every blob, painting
// with and without fill, and the list compared with itself. With radius 1 the
// blobs must be the 8-connected components of a flood fill.
#include "../tests/blob/blob_reference.h"

#include "morvane.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Reads the input front to back; past its end every value is 0.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    // A value worth trying: small, on an edge, or any 32-bit value.
    int32_t pick() {
        static const int32_t edges[] = {0, 1, 2, 3, -1, 10, 100, 255, 256, INT32_MAX, INT32_MIN, 1000};
        const uint8_t k = byte();
        if (k < 12 * 16) return edges[k % 12];
        if (k < 240) return k - 200;
        return word();
    }
};

void measureAll(BlobResults* results, MVImage* image, MVImage* canvas) {
    Blob* blob = nullptr;
    if (MV_BlobGet(results, 1, &blob) != MV_OK) __builtin_trap();
    for (; blob != nullptr; MV_BlobNext(blob, &blob)) {
        int32_t i = 0, x = 0, y = 0;
        double d = 0;
        MV_BlobRoundness(blob, &d);
        MV_BlobHoleArea(blob, &i);
        MV_BlobPerimeterLength(blob, &i);
        for (int32_t k = 0; k <= i + 1; ++k) MV_BlobPerimeterPoint(blob, k, &x, &y);
        MV_BlobMaxDiameter(blob, &i);
        MV_BlobAngle(blob, &d);
        MV_BlobRoundness(blob, &d);
        MV_BlobBasicInfo(blob, &i, &d, &d);
        MV_BlobPeak(blob, image, MV_BlobMinX(blob), MV_BlobMinY(blob), &i, &x, &y);
        MV_BlobPeak(blob, image, 0, 0, &i, &x, &y);
        MV_BlobPaint(blob, canvas, 0, 0, 0);
        MV_BlobPaint(blob, canvas, MV_BlobMinX(blob), MV_BlobMinY(blob), 1);
        MV_BlobPaint(blob, canvas, -1, 0, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    const int32_t width = 2 + in.byte() % 40, height = 2 + in.byte() % 40;
    const int32_t planes = (in.byte() & 1) != 0 ? 3 : 1;
    const int32_t linkRadius = in.pick();
    const int32_t lower = in.pick(), upper = in.pick();
    const int32_t maxCount = in.pick(), maxTotal = in.pick(), minArea = in.pick(), maxArea = in.pick();
    const int32_t left = in.byte() % width, top = in.byte() % height;
    MVImage* image = nullptr;
    MVImage* canvas = nullptr;
    MV_CreateImage(&image, width, height, planes);
    MV_CreateImage(&canvas, width, height, 1);
    // Pixels: the rest of the input, repeated, bit by bit as 0 or 255 when
    // the next byte says so, else byte by byte.
    const bool binary = (in.byte() & 1) != 0;
    const uint8_t* rest = data + in.at;
    const size_t restSize = in.at < size ? size - in.at : 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const auto k = static_cast<size_t>(y * width + x);
            uint8_t v = 0;
            if (restSize > 0)
                v = binary ? static_cast<uint8_t>(((rest[(k / 8) % restSize] >> (k % 8)) & 1) * 255)
                           : rest[k % restSize];
            for (int32_t p = 0; p < planes; ++p)
                image->data[y * image->yInc + x * image->xInc + p * image->planeInc] =
                    p == 0 ? v : static_cast<uint8_t>(~v);
        }
    std::memset(canvas->data, 0, static_cast<size_t>(canvas->bufferSize));

    BlobParams* params = nullptr;
    MV_SetBlobParamsEx(&params, lower, upper, maxCount, maxTotal, minArea, maxArea, linkRadius, 255, 0, 0);
    BlobResults* results = nullptr;
    int32_t count = 0;
    // The third rectangle reuses the limit picks as coordinates, so that
    // rectangles reaching outside the image or inverted are refused soundly.
    for (auto [l, t, r, b] : {std::array<int32_t, 4>{0, 0, 0, 0},
                              std::array<int32_t, 4>{left, top, width - 1, height - 1},
                              std::array<int32_t, 4>{minArea, maxArea, maxCount, maxTotal}}) {
        if (MV_BlobUseEx(params, image, &results, l, t, r, b, &count) == MV_OK) {
            measureAll(results, image, canvas);
            if (count <= 40) {
                int32_t score = 0, rotation = 0, dx = 0, dy = 0;
                MV_BlobCompareResults(results, results, 10, 5, 5.0, &score, &rotation, &dx, &dy);
            }
            MV_DeleteBlobResults(&results);
        }
    }
    MV_DeleteBlobParams(&params);

    // Radius 1 with nothing filtered: exactly the 8-connected components.
    BlobParams open;
    open.LowerThreshold = lower;
    open.UpperThreshold = upper;
    open.MaxNumberBlobsInspected = INT32_MAX;
    open.MaxTotalArea = INT32_MAX;
    open.MinArea = 1;
    open.MaxArea = INT32_MAX;
    open.LinkRadius = 1;
    const auto found = mv::segmentBlobsCore(image, left, top, width - 1, height - 1, open);
    if (blobref::partitionOf(*found) !=
        blobref::floodFill(image, left, top, width - 1, height - 1, lower, upper))
        __builtin_trap();

    MV_DeleteImage(&image);
    MV_DeleteImage(&canvas);
    return 0;
}
