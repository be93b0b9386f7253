// median_kernels.h: the 3 x 3 median's row kernel, compiled once per
// instruction set, and the choice of the best version for the running CPU.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace mv {

// Medians of the windows whose top-left bytes are 0 .. n - 1 of line a, with
// neighbours s bytes apart (lines b and c below it, n + 2s bytes each);
// `scratch` holds 3 (n + 2s) bytes. out must not overlap the lines.
using MedianRow = void (*)(const uint8_t* a, const uint8_t* b, const uint8_t* c, ptrdiff_t s, int32_t n,
                           uint8_t* scratch, uint8_t* out);

struct MedianKernels {
    MedianRow row;
};

// The kernels for this CPU, chosen once; the portable version is the reference.
const MedianKernels& medianKernels();
const MedianKernels& portableMedianKernels();
// The SSSE3 and AVX2 versions, or none when the build has none.
const MedianKernels* ssse3MedianKernels();
const MedianKernels* avx2MedianKernels();

// Defined with internal linkage in each file that includes it, so that a copy
// compiled for one instruction set is never linked in place of another.
namespace {

// Each column is sorted first, and the median of nine is the median of the
// largest low, the middle middle and the smallest high of three columns.
// Columns i0 .. i1 - 1 sorted into lows, mids and highs:
inline void sortColumns(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict c,
                        ptrdiff_t i0, ptrdiff_t i1, uint8_t* __restrict lows, uint8_t* __restrict mids,
                        uint8_t* __restrict highs) {
    for (ptrdiff_t i = i0; i < i1; ++i) {
        const uint8_t x = a[i], y = b[i], z = c[i];
        const uint8_t lo = std::min(x, y), hi = std::max(x, y);
        lows[i] = std::min(lo, z);
        highs[i] = std::max(hi, z);
        mids[i] = std::max(lo, std::min(hi, z));
    }
}

// Medians i0 .. i1 - 1 from the sorted columns i, i + s and i + 2s.
inline void combineColumns(const uint8_t* __restrict lows, const uint8_t* __restrict mids,
                           const uint8_t* __restrict highs, ptrdiff_t s, ptrdiff_t i0, ptrdiff_t i1,
                           uint8_t* __restrict out) {
    for (ptrdiff_t i = i0; i < i1; ++i) {
        const uint8_t lo = std::max({lows[i], lows[i + s], lows[i + 2 * s]});
        const uint8_t hi = std::min({highs[i], highs[i + s], highs[i + 2 * s]});
        const uint8_t m0 = mids[i], m1 = mids[i + s], m2 = mids[i + 2 * s];
        const uint8_t mid = std::max(std::min(m0, m1), std::min(std::max(m0, m1), m2));
        out[i] = std::max(std::min(lo, mid), std::min(std::max(lo, mid), hi));
    }
}

inline void medianLoop(const uint8_t* a, const uint8_t* b, const uint8_t* c, ptrdiff_t s, int32_t n,
                       uint8_t* scratch, uint8_t* out) {
    const ptrdiff_t columns = n + 2 * s;
    sortColumns(a, b, c, 0, columns, scratch, scratch + columns, scratch + 2 * columns);
    combineColumns(scratch, scratch + columns, scratch + 2 * columns, s, 0, n, out);
}

// The same network in vectors of V::kWidth bytes (V gives load, store, min
// and max), the last bytes of each step as above.
template <class V>
inline void medianVectorLoop(const uint8_t* a, const uint8_t* b, const uint8_t* c, ptrdiff_t s, int32_t n,
                             uint8_t* scratch, uint8_t* out) {
    const ptrdiff_t columns = n + 2 * s;
    uint8_t* lows = scratch;
    uint8_t* mids = scratch + columns;
    uint8_t* highs = scratch + 2 * columns;
    ptrdiff_t i = 0;
    for (; i + V::kWidth <= columns; i += V::kWidth) {
        const auto x = V::load(a + i), y = V::load(b + i), z = V::load(c + i);
        const auto lo = V::min(x, y), hi = V::max(x, y);
        V::store(lows + i, V::min(lo, z));
        V::store(highs + i, V::max(hi, z));
        V::store(mids + i, V::max(lo, V::min(hi, z)));
    }
    sortColumns(a, b, c, i, columns, lows, mids, highs);
    for (i = 0; i + V::kWidth <= n; i += V::kWidth) {
        const auto lo = V::max(V::max(V::load(lows + i), V::load(lows + i + s)), V::load(lows + i + 2 * s));
        const auto hi = V::min(V::min(V::load(highs + i), V::load(highs + i + s)), V::load(highs + i + 2 * s));
        const auto m0 = V::load(mids + i), m1 = V::load(mids + i + s), m2 = V::load(mids + i + 2 * s);
        const auto mid = V::max(V::min(m0, m1), V::min(V::max(m0, m1), m2));
        V::store(out + i, V::max(V::min(lo, mid), V::min(V::max(lo, mid), hi)));
    }
    combineColumns(lows, mids, highs, s, i, n, out);
}

}  // namespace
}  // namespace mv
