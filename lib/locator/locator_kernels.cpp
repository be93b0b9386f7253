// locator_kernels.cpp: the portable locator kernels and the choice of the
// version for the running CPU.
#include "locator/locator_kernels.h"
#include "frame/cpu.h"

#include <algorithm>
#include <vector>

namespace mv {
namespace {

int32_t matchRowPortable(const uint8_t* pattern, const uint8_t* window, int32_t n) {
    int32_t count = 0;
    for (int32_t j = 0; j < n; ++j) count += (pattern[j] != 128) & (pattern[j] == window[j]);
    return count;
}

}  // namespace

const LocatorKernels& portableLocatorKernels() {
    static const LocatorKernels k{matchRowPortable};
    return k;
}

const LocatorKernels& locatorKernels() {
    // The CPU is asked first: no code built for AVX2 runs on a CPU without it.
    static const LocatorKernels* chosen = [] {
        const LocatorKernels* avx2 = cpuHasAvx2() ? avx2LocatorKernels() : nullptr;
        return avx2 != nullptr ? avx2 : &portableLocatorKernels();
    }();
    return *chosen;
}

void columnSums(const PlaneView& v, int32_t left, int32_t n, int32_t top, int32_t bottom, int64_t* sums) {
    std::fill(sums, sums + n, int64_t{0});
    // 16-bit partial sums hold 256 rows of 255; packed rows are added four
    // at a time, so each partial sum is loaded and stored once per four rows.
    constexpr int32_t kBlockRows = 256;
    std::vector<uint16_t> partial(static_cast<size_t>(n));
    uint16_t* acc = partial.data();
    for (int32_t y0 = top; y0 < bottom; y0 += kBlockRows) {
        const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y0} + kBlockRows, bottom));
        std::fill(partial.begin(), partial.end(), uint16_t{0});
        int32_t y = y0;
        if (v.xStep == 1) {
            for (; y + 4 <= y1; y += 4) {
                const uint8_t *r0 = v.at(left, y), *r1 = v.at(left, y + 1), *r2 = v.at(left, y + 2),
                              *r3 = v.at(left, y + 3);
                for (int32_t x = 0; x < n; ++x)
                    acc[x] = static_cast<uint16_t>(acc[x] + ((r0[x] + r1[x]) + (r2[x] + r3[x])));
            }
        }
        for (; y < y1; ++y) {
            const uint8_t* row = v.at(left, y);
            for (int32_t x = 0; x < n; ++x)
                acc[x] = static_cast<uint16_t>(acc[x] + row[static_cast<ptrdiff_t>(x) * v.xStep]);
        }
        for (int32_t x = 0; x < n; ++x) sums[x] += acc[x];
    }
}

void threeLevelRow(const PlaneView& v, int32_t left, int32_t y, int32_t n, uint8_t* out) {
    const uint8_t* row = v.at(left, y);
    int32_t lo = 255, hi = 0;
    for (int32_t x = 0; x < n; ++x) {
        const int32_t value = row[static_cast<ptrdiff_t>(x) * v.xStep];
        lo = std::min(lo, value);
        hi = std::max(hi, value);
    }
    if (hi - lo < 21) {
        std::fill(out, out + n, uint8_t{128});
        return;
    }
    const int32_t middle = (lo + hi) / 2;
    for (int32_t x = 0; x < n; ++x)
        out[x] = row[static_cast<ptrdiff_t>(x) * v.xStep] > middle ? uint8_t{255} : uint8_t{0};
}

}  // namespace mv
