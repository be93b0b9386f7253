// shrink_kernels.cpp: the portable row kernels of the block-mean shrink and
// the expansion, the expansion's tables and the run-time choice of the SIMD
// kernels.
#include "shrink_kernels.h"

#include "frame/cpu.h"

#include <algorithm>
#include <numeric>

namespace mv {

void mean2x2Row1(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        d[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
}

void mean2x2Row3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t i = 6 * x + c;
            d[3 * x + c] = static_cast<uint8_t>((a[i] + a[i + 3] + b[i] + b[i + 3]) >> 2);
        }
}

Mean2x2Row bestMean2x2Row1() {
    static const Mean2x2Row best = cpuHasSsse3() ? mean2x2Row1Ssse3 : mean2x2Row1;
    return best;
}

Mean2x2Row bestMean2x2Row3() {
    static const Mean2x2Row best = cpuHasSsse3() ? mean2x2Row3Ssse3 : mean2x2Row3;
    return best;
}

namespace {
// Longest period kept in table form: every factor up to 8 for up to four
// channels fits, and a larger factor spends little on its columns per line.
constexpr int64_t kMaxPeriod = 64;
}  // namespace

ExpandColumns::ExpandColumns(int32_t factor, int32_t channels, int32_t pixels) {
    offsets_.resize(static_cast<size_t>(std::max(1, std::min(factor, pixels))));
    for (size_t r = 0; r < offsets_.size(); ++r)
        offsets_[r] = static_cast<uint8_t>(8 * static_cast<int64_t>(r) / factor);
    plan_.factor = factor;
    plan_.channels = channels;
    plan_.offsets = offsets_.data();
    if (factor < 1 || channels < 1 || factor > pixels) return;
    const int64_t block = int64_t{factor} * channels;  // output bytes of one source pixel
    // The pattern repeats after lcm(8, block) output bytes; a short one is
    // repeated to at least four vectors, fewer loop steps a line.
    int64_t periodOut = std::lcm(int64_t{8}, block);
    periodOut *= (32 + periodOut - 1) / periodOut;
    if (periodOut / 8 > kMaxPeriod) return;
    const auto period = static_cast<int32_t>(periodOut / 8);
    masks_.resize(static_cast<size_t>(16 * period));
    weights_.resize(masks_.size());
    bases_.resize(static_cast<size_t>(period));
    for (int32_t k = 0; k < period; ++k) {
        const int32_t base = (8 * k / channels) / factor * channels;
        for (int32_t j = 0; j < 8; ++j) {
            const int32_t b = 8 * k + j, x = b / channels, r = x % factor;
            const int32_t i = (x / factor) * channels + b % channels - base;
            if (i + channels >= 16) return;  // the pair lies beyond one vector
            const size_t at = static_cast<size_t>(16 * k + 2 * j);
            masks_[at] = static_cast<uint8_t>(i);
            masks_[at + 1] = static_cast<uint8_t>(i + channels);
            weights_[at] = static_cast<int8_t>(8 - offsets_[static_cast<size_t>(r)]);
            weights_[at + 1] = static_cast<int8_t>(offsets_[static_cast<size_t>(r)]);
        }
        bases_[static_cast<size_t>(k)] = base;
    }
    plan_.period = period;
    plan_.periodOut = static_cast<int32_t>(periodOut);
    plan_.periodSrc = static_cast<int32_t>(periodOut / factor);
    plan_.bases = bases_.data();
    plan_.masks = masks_.data();
    plan_.weights = weights_.data();
}

namespace {
// CT is the channel count when known at compile time (0: plan.channels).
template <int CT>
void expandColumnsFor(const uint8_t* s, uint16_t* h, int32_t n, const ColumnPlan& plan) {
    const int32_t f = plan.factor, ch = CT ? CT : plan.channels;
    int32_t b = 0;
    for (int32_t q = 0; b < n; q += ch)
        for (int32_t r = 0; r < f && b < n; ++r) {
            const uint32_t ox = plan.offsets[r], wa = 8 - ox;
            for (int32_t c = 0; c < ch; ++c, ++b)
                h[b] = static_cast<uint16_t>(s[q + c] * wa + s[q + c + ch] * ox);
        }
}
}  // namespace

void expandColumns(const uint8_t* s, int32_t, uint16_t* h, int32_t n, const ColumnPlan& plan) {
    if (plan.channels == 1)
        expandColumnsFor<1>(s, h, n, plan);
    else if (plan.channels == 3)
        expandColumnsFor<3>(s, h, n, plan);
    else
        expandColumnsFor<0>(s, h, n, plan);
}

void blendRows(const uint16_t* a, const uint16_t* b, uint8_t* d, int32_t n, int32_t oy) {
    if (oy == 0) {
        for (int32_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(a[i] >> 3);
        return;
    }
    // The sum stays below 8 * 2040, so 16-bit lanes hold it.
    const auto wa = static_cast<uint16_t>(8 - oy), wb = static_cast<uint16_t>(oy);
    for (int32_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb) >> 6);
}

ExpandColumnsFn bestExpandColumns() {
    static const ExpandColumnsFn best = cpuHasSsse3() ? expandColumnsSsse3 : expandColumns;
    return best;
}

BlendRowsFn bestBlendRows() {
    static const BlendRowsFn best = cpuHasSsse3() ? blendRowsSsse3 : blendRows;
    return best;
}

}  // namespace mv
