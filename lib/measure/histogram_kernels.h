// histogram_kernels.h: counting bytes into grey-level bins, the one kernel
// behind every rectangle, ellipse and ring histogram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mv {

// Counts of the 256 grey levels in `Lanes` interleaved sub-histograms, so that
// runs of equal bytes do not wait on the same counter; the lanes are summed at
// the end. One lane suits small regions (nothing to clear but 1 KiB), four the
// large ones. Counts are unsigned and wrap, as a region is at most 2^31 pixels
// of a valid image; they are stored as the library's signed counts.
template <int Lanes>
class ByteCounter {
public:
    ByteCounter() { std::memset(bins_, 0, sizeof bins_); }

    // Adds the n bytes p[0], p[step], ..., p[(n - 1) * step].
    void add(const uint8_t* p, ptrdiff_t step, int32_t n) {
        int32_t i = 0;
        if constexpr (Lanes == 4) {
            if (step == 1) {
                for (; i + 8 <= n; i += 8) {
                    uint64_t v;
                    std::memcpy(&v, p + i, 8);
                    ++bins_[0][v & 0xFF];
                    ++bins_[1][(v >> 8) & 0xFF];
                    ++bins_[2][(v >> 16) & 0xFF];
                    ++bins_[3][(v >> 24) & 0xFF];
                    ++bins_[0][(v >> 32) & 0xFF];
                    ++bins_[1][(v >> 40) & 0xFF];
                    ++bins_[2][(v >> 48) & 0xFF];
                    ++bins_[3][v >> 56];
                }
            } else {
                const uint8_t* q = p;
                for (; i + 4 <= n; i += 4, q += 4 * step) {
                    ++bins_[0][q[0]];
                    ++bins_[1][q[step]];
                    ++bins_[2][q[2 * step]];
                    ++bins_[3][q[3 * step]];
                }
            }
        }
        for (const uint8_t* q = p + static_cast<ptrdiff_t>(i) * step; i < n; ++i, q += step)
            ++bins_[0][*q];
    }

    // Writes the 256 counts, summed over the lanes.
    void store(int32_t* hist) const {
        for (int b = 0; b < 256; ++b) {
            uint32_t sum = 0;
            for (int lane = 0; lane < Lanes; ++lane) sum += bins_[lane][b];
            hist[b] = static_cast<int32_t>(sum);
        }
    }

private:
    uint32_t bins_[Lanes][256];
};

}  // namespace mv
