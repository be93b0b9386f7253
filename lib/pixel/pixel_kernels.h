// pixel_kernels.h: the byte-wise row kernels of the pixel family (two-image
// formulas, table lookup, range test) and the choice of the best version for
// the running CPU.
#pragma once

#include <cstdint>

namespace mv {

// ---- Kernels and their selection ----
enum class Combine { Add, Subtract, Difference, Min, Max, Mean, And };
constexpr int kCombineCount = 7;

using CombineRow = void (*)(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);

// A 256-entry table prepared for the vector lookup: `table` itself and the
// sixteen 16-entry slices that the shuffle kernels combine.
struct LutPlan {
    alignas(32) uint8_t slices[16][16];
    uint8_t table[256];
};
void prepareLut(const uint8_t* table, LutPlan& plan);

using LutRow = void (*)(const uint8_t* s, uint8_t* d, int32_t n, const LutPlan& plan);
// d = 255 where low <= s <= low + span, else 0.
using RangeRow = void (*)(const uint8_t* s, uint8_t* d, int32_t n, uint8_t low, uint8_t span);

struct PixelKernels {
    CombineRow combine[kCombineCount];
    LutRow lut;
    RangeRow range;
};

// The kernels for this CPU, chosen once; the portable versions are the reference.
const PixelKernels& pixelKernels();
const PixelKernels& portableKernels();
// The AVX2 versions, or none when the build has none.
const PixelKernels* avx2Kernels();

// ---- Formulas and loops shared by every instruction set ----
// Defined with internal linkage in each file that includes them, so that a
// copy compiled for one instruction set is never linked in place of another.
namespace {

// Every formula uses 8-bit operations only (no widening), so the loops
// vectorise to one instruction or two per vector.
struct AddByte {
    // min(a + b, 255) as a + min(b, 255 - a).
    static uint8_t apply(uint8_t a, uint8_t b) {
        const auto room = static_cast<uint8_t>(~a);
        return static_cast<uint8_t>(a + (b < room ? b : room));
    }
};
struct SubtractByte {
    // max(a - b, 0) as max(a, b) - b.
    static uint8_t apply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a > b ? a : b) - b); }
};
struct DifferenceByte {
    static uint8_t apply(uint8_t a, uint8_t b) {
        return static_cast<uint8_t>((a > b ? a : b) - (a < b ? a : b));
    }
};
struct MinByte {
    static uint8_t apply(uint8_t a, uint8_t b) { return a < b ? a : b; }
};
struct MaxByte {
    static uint8_t apply(uint8_t a, uint8_t b) { return a > b ? a : b; }
};
struct MeanByte {
    // floor((a + b) / 2) without a carry: the common bits plus half the others.
    static uint8_t apply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a & b) + ((a ^ b) >> 1)); }
};
struct AndByte {
    static uint8_t apply(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a & b); }
};

// d may be a or b (in place), so no pointer is restrict.
template <class Op>
inline void combineLoop(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = Op::apply(a[i], b[i]);
}

inline void rangeLoop(const uint8_t* s, uint8_t* d, int32_t n, uint8_t low, uint8_t span) {
    for (int32_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(s[i] - low) <= span ? uint8_t{255} : uint8_t{0};
}

}  // namespace
}  // namespace mv
