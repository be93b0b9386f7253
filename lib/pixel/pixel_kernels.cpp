// pixel_kernels.cpp: the portable row kernels of the pixel family, the table
// preparation and the run-time choice of the kernels.
#include "pixel_kernels.h"

#include "frame/cpu.h"

#include <cstring>

namespace mv {
namespace {

template <class Op>
void combineRow(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    combineLoop<Op>(a, b, d, n);
}

// Eight lookups per step: the bytes are loaded as one word before any is
// stored, so the kernel is also right when s and d are the same line.
void lutRow(const uint8_t* s, uint8_t* d, int32_t n, const LutPlan& plan) {
    const uint8_t* table = plan.table;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t in;
        std::memcpy(&in, s + i, sizeof in);
        uint64_t out = 0;
        for (int k = 0; k < 8; ++k) out |= uint64_t{table[(in >> (8 * k)) & 0xFF]} << (8 * k);
        std::memcpy(d + i, &out, sizeof out);
    }
    for (; i < n; ++i) d[i] = table[s[i]];
}

void rangeRow(const uint8_t* s, uint8_t* d, int32_t n, uint8_t low, uint8_t span) {
    rangeLoop(s, d, n, low, span);
}

}  // namespace

// The shuffle kernels look a byte up in slice k when its upper four bits are
// k and read slice k at entry 0 for every smaller byte value, XOR-combining
// all rounds. So slice k holds the table's entries XOR the entry-0 values of
// every higher slice, which cancels what the later rounds add.
void prepareLut(const uint8_t* table, LutPlan& plan) {
    std::memcpy(plan.table, table, sizeof plan.table);
    uint8_t higher = 0;  // XOR of entry 0 of the slices above
    for (int k = 15; k >= 0; --k) {
        for (int j = 0; j < 16; ++j) plan.slices[k][j] = static_cast<uint8_t>(table[16 * k + j] ^ higher);
        higher = static_cast<uint8_t>(higher ^ plan.slices[k][0]);
    }
}

const PixelKernels& portableKernels() {
    static const PixelKernels kernels{
        {combineRow<AddByte>, combineRow<SubtractByte>, combineRow<DifferenceByte>, combineRow<MinByte>,
         combineRow<MaxByte>, combineRow<MeanByte>, combineRow<AndByte>},
        lutRow,
        rangeRow};
    return kernels;
}

const PixelKernels& pixelKernels() {
    // The CPU is asked first: no code built for AVX2 runs on a CPU without it.
    static const PixelKernels* chosen = [] {
        const PixelKernels* avx2 = cpuHasAvx2() ? avx2Kernels() : nullptr;
        return avx2 != nullptr ? avx2 : &portableKernels();
    }();
    return *chosen;
}

}  // namespace mv
