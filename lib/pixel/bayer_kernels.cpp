// bayer_kernels.cpp: the portable line kernels of the raw colour-filter
// conversions and the run-time choice of the kernels.
#include "bayer_kernels.h"

#include "frame/cpu.h"

namespace mv {
namespace {

// Red, green and blue of one pixel in the memory order of the destination.
inline void putPixel(uint8_t* d, int red, int green, int blue, bool redFirst) {
    d[0] = static_cast<uint8_t>(redFirst ? red : blue);
    d[1] = static_cast<uint8_t>(green);
    d[2] = static_cast<uint8_t>(redFirst ? blue : red);
}

}  // namespace

// Only the main diagonal (top-left, bottom-right) gives the diagonal colour.
void bayerFullRow(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n, int32_t firstClass,
                  bool redFirst) {
    for (int32_t x = 0; x < n; ++x, d += 3) {
        const int p = m[x], t = u[x], b = w[x], l = m[x - 1], r = m[x + 1], tl = u[x - 1], br = w[x + 1];
        const int cross = (t + b + l + r) / 4, diagonal = (tl + br) / 2, across = (l + r) / 2, upDown = (t + b) / 2;
        switch ((x & 1) != 0 ? firstClass ^ 1 : firstClass) {
            case kRedSite: putPixel(d, p, cross, diagonal, redFirst); break;
            case kGreenRedSite: putPixel(d, across, p, upDown, redFirst); break;
            case kBlueSite: putPixel(d, diagonal, cross, p, redFirst); break;
            default: putPixel(d, upDown, p, across, redFirst); break;
        }
    }
}

// Red and blue sites weigh the main diagonal, green sites the direct
// neighbours; the weights sum to 12.
void bayerMonoRow(const uint8_t* u, const uint8_t* m, const uint8_t* w, uint8_t* d, int32_t n,
                  int32_t firstClass) {
    for (int32_t x = 0; x < n; ++x) {
        const int cross = u[x] + w[x] + m[x - 1] + m[x + 1];
        const int site = (x & 1) != 0 ? firstClass ^ 1 : firstClass;
        const int around = site == kRedSite || site == kBlueSite ? 2 * (u[x - 1] + w[x + 1]) + cross : 2 * cross;
        d[x] = static_cast<uint8_t>((4 * m[x] + around) / 12);
    }
}

// In every pattern red and blue sit on a diagonal of the cell and the greens
// on the other one.
void bayerHalfRow(const uint8_t* top, const uint8_t* bottom, uint8_t* d, int32_t n, int32_t type, bool redFirst) {
    const int32_t siteColumn = type & 1;  // column of the top line's red or blue pixel
    const bool redOnTop = type < 2;
    for (int32_t x = 0; x < n; ++x, d += 3) {
        const uint8_t* t = top + 2 * x;
        const uint8_t* b = bottom + 2 * x;
        const int topColour = t[siteColumn], bottomColour = b[1 - siteColumn];
        const int green = (t[1 - siteColumn] + b[siteColumn]) / 2;
        putPixel(d, redOnTop ? topColour : bottomColour, green, redOnTop ? bottomColour : topColour, redFirst);
    }
}

const BayerKernels& portableBayerKernels() {
    static const BayerKernels kernels{bayerFullRow, bayerMonoRow, bayerHalfRow};
    return kernels;
}

const BayerKernels& bayerKernels() {
    // The CPU is asked first: no code built for an instruction set runs on a
    // CPU without it.
    static const BayerKernels* chosen = [] {
        const BayerKernels* best = cpuHasAvx2() ? avx2BayerKernels() : nullptr;
        if (best == nullptr && cpuHasSsse3()) best = ssse3BayerKernels();
        return best != nullptr ? best : &portableBayerKernels();
    }();
    return *chosen;
}

}  // namespace mv
