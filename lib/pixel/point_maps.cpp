// point_maps.cpp: single-image point maps: the table engine, the exports that
// fill a table by their own rule, and posterisation.
#include "point_maps.h"

#include "frame/rows.h"
#include "pixel_kernels.h"

#include <cmath>

namespace mv {
namespace {

using Table = uint8_t[256];

// The table of a binarisation: 255 on one run low .. low + span, 0 elsewhere.
bool isRangeTable(const uint8_t* table, uint8_t& low, uint8_t& span) {
    int32_t first = 0;
    while (first < 256 && table[first] == 0) ++first;
    if (first == 256) return false;
    int32_t last = first;
    while (last < 256 && table[last] == 255) ++last;
    for (int32_t i = last; i < 256; ++i)
        if (table[i] != 0) return false;
    if (last == first) return false;
    low = static_cast<uint8_t>(first);
    span = static_cast<uint8_t>(last - 1 - first);
    return true;
}

void posteriseRow(const uint8_t* s, uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>((s[i] & 0xF0) | 0x08);
}

uint8_t clampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A product truncated toward zero into the signed 32-bit range: values beyond
// it saturate and NaN (an infinite factor times 0, or a NaN factor) gives 0.
int64_t truncSaturated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int64_t>(v);
}

void fillAddValue(Table t, int32_t value) {
    for (int32_t i = 0; i < 256; ++i) t[i] = clampByte(int64_t{i} + value);
}

void fillMultiplyValue(Table t, double factor) {
    for (int32_t i = 0; i < 256; ++i) t[i] = clampByte(truncSaturated(static_cast<double>(i) * factor));
}

void fillNegate(Table t) {
    for (int32_t i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
}

void fillBinarise(Table t, int32_t low, int32_t high) {
    for (int32_t i = 0; i < 256; ++i) t[i] = low <= i && i <= high ? 255 : 0;
}

void fillExtractRange(Table t, int32_t low, int32_t high) {
    for (int32_t i = 0; i < 256; ++i) t[i] = low <= i && i <= high ? static_cast<uint8_t>(i) : 0;
}

// A negative factor scales the distance from white: 255 - |f| * (255 - i - o).
void fillRescale(Table t, int32_t offset, double factor) {
    for (int32_t i = 0; i < 256; ++i) {
        if (factor < 0) {
            const auto bracket = static_cast<double>(int64_t{255} - i - offset);
            t[i] = clampByte(255 + truncSaturated(factor * bracket));
        } else {
            const auto bracket = static_cast<double>(int64_t{i} + offset);
            t[i] = clampByte(truncSaturated(factor * bracket));
        }
    }
}

// Every byte b becomes (b AND 240) OR 8, with the table engine's frame.
int32_t posterise(const MVImage* src, MVImage* dst) {
    if (int32_t rc = prepareDest(dst, src->width, src->height, src->planes)) return rc;
    forEachRow2(src, dst, posteriseRow);
    return MV_OK;
}

// An export that fills a local table by its rule and runs the engine.
template <class Fill>
int32_t mapByRule(const MVImage* src, MVImage** dest, Fill fill) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    Table table;
    fill(table);
    return mapIntoDest(src, *dest, table);
}

}  // namespace

void mapImage(const MVImage* src, MVImage* dst, const uint8_t* table) {
    // The plan holds a copy of the table, so the lookups do not depend on the
    // caller's memory, which may even lie inside the destination.
    LutPlan plan;
    prepareLut(table, plan);
    const PixelKernels& kernels = pixelKernels();
    uint8_t low = 0, span = 0;
    if (isRangeTable(plan.table, low, span)) {
        forEachRow2(src, dst, [&](const uint8_t* s, uint8_t* d, int32_t n) { kernels.range(s, d, n, low, span); });
        return;
    }
    forEachRow2(src, dst, [&](const uint8_t* s, uint8_t* d, int32_t n) { kernels.lut(s, d, n, plan); });
}

int32_t mapIntoDest(const MVImage* src, MVImage* dst, const uint8_t* table) {
    if (int32_t rc = prepareDest(dst, src->width, src->height, src->planes)) return rc;
    mapImage(src, dst, table);
    return MV_OK;
}

int32_t pixelMap(const MVImage* src, MVImage** dest, const uint8_t* table) {
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    if (table == nullptr) return MV_ERR_PARAMETERS;
    return mapIntoDest(src, *dest, table);
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_PixelMap(MVImage* src, MVImage** dest, const uint8_t* table) {
    return guarded([&] { return pixelMap(src, dest, table); });
}

MV_API int32_t MV_AddValue(MVImage* src, MVImage** dest, int32_t value) {
    return guarded([&] { return mapByRule(src, dest, [&](Table t) { fillAddValue(t, value); }); });
}

MV_API int32_t MV_MultiplyValue(MVImage* src, MVImage** dest, double factor) {
    return guarded([&] { return mapByRule(src, dest, [&](Table t) { fillMultiplyValue(t, factor); }); });
}

MV_API int32_t MV_NegateImage(MVImage* src, MVImage** dest) {
    return guarded([&] { return mapByRule(src, dest, [](Table t) { fillNegate(t); }); });
}

MV_API int32_t MV_Binarise(MVImage* src, MVImage** dest, int32_t low, int32_t high) {
    return guarded([&] { return mapByRule(src, dest, [&](Table t) { fillBinarise(t, low, high); }); });
}

MV_API int32_t MV_ExtractRange(MVImage* src, MVImage** dest, int32_t low, int32_t high) {
    return guarded([&] { return mapByRule(src, dest, [&](Table t) { fillExtractRange(t, low, high); }); });
}

MV_API int32_t MV_RescaleImage(MVImage* src, MVImage** dest, int32_t offset, double factor) {
    return guarded([&] { return mapByRule(src, dest, [&](Table t) { fillRescale(t, offset, factor); }); });
}

MV_API int32_t MV_Posterise(MVImage* src, MVImage** dest) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return posterise(src, *dest);
    });
}

}  // extern "C"
