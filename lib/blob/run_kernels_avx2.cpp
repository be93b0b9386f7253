// run_kernels_avx2.cpp: the run cutter with 32-byte range compares to bit masks.
#include "run_kernels.h"

#include <immintrin.h>

namespace mv {

int32_t cutRunsAvx2(const uint8_t* row, int32_t n, uint8_t lo, uint8_t hi, int32_t* bounds) {
    RunCutter cut{bounds};
    const __m256i low = _mm256_set1_epi8(static_cast<char>(lo));
    const __m256i high = _mm256_set1_epi8(static_cast<char>(hi));
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        // v lies in the range exactly when clamping it to the range keeps it.
        const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_max_epu8(v, low), high), v);
        const auto m = static_cast<uint32_t>(_mm256_movemask_epi8(inside));
        // Whole words inside a run or between runs have no edge.
        if (m == (cut.carry != 0 ? 0xFFFFFFFFu : 0u)) continue;
        cut.mask(m, x);
    }
    if (x < n) {
        uint32_t m = 0;
        for (int32_t i = 0; x + i < n; ++i)
            m |= static_cast<uint32_t>(row[x + i] >= lo && row[x + i] <= hi) << i;
        cut.mask(m, x);
    }
    return cut.finish(n);
}

}  // namespace mv
