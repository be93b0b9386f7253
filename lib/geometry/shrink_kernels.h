// shrink_kernels.h: row kernels of the block-mean shrink and of the bilinear
// expansion (pointers, lengths and precomputed tables only); the portable
// kernels are the reference for the SIMD ones.
#pragma once

#include <cstdint>
#include <vector>

namespace mv {

// d[x] = (a[2x] + a[2x+1] + b[2x] + b[2x+1]) / 4, truncated, for pixels x < n:
// the 2 x 2 block mean of lines a and b, which hold 2n pixels each. Row1 takes
// one-byte pixels, Row3 each of the three bytes of interleaved pixels.
void mean2x2Row1(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
void mean2x2Row1Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
void mean2x2Row3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
void mean2x2Row3Ssse3(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);

// The best versions for the running processor.
using Mean2x2Row = void (*)(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n);
Mean2x2Row bestMean2x2Row1();
Mean2x2Row bestMean2x2Row3();

// ---- Expansion ----
// The expansion's weights depend only on the position inside a block of
// `factor` output pixels, so they are worked out once per call. Output byte b
// of a line (pixel x = b / channels, channel c) takes the source bytes
// i = (x / factor)*channels + c and i + channels with the weights 8 - ox and
// ox, ox = (8*(x % factor)) / factor.
//
// The table form for byte shuffles: `period` vectors of 8 output bytes repeat
// every `periodOut` output bytes and `periodSrc` source bytes (a whole number
// of blocks). Vector k reads 16 source bytes from bases[k] past the start of
// its period; masks[16k + 2j] and masks[16k + 2j + 1] pick the pair of output
// byte j among them and weights[16k + 2j], weights[16k + 2j + 1] weigh it.
// period is 0 where the form does not apply (a long period, or a vector that
// needs more than 16 source bytes).
struct ColumnPlan {
    int32_t factor, channels;
    const uint8_t* offsets;  // ox for x % factor = 0 .. min(factor, pixels) - 1
    int32_t period, periodOut, periodSrc;
    const int32_t* bases;
    const uint8_t* masks;
    const int8_t* weights;
};

// Builds and holds the tables of one factor, channel count and line length.
class ExpandColumns {
public:
    ExpandColumns(int32_t factor, int32_t channels, int32_t pixels);
    const ColumnPlan& plan() const { return plan_; }

private:
    std::vector<uint8_t> offsets_, masks_;
    std::vector<int8_t> weights_;
    std::vector<int32_t> bases_;
    ColumnPlan plan_{};
};

// h[b] = s[i]*(8 - ox) + s[i + channels]*ox for output bytes b < n (a whole
// number of pixels): the horizontal step in eighths, not yet shifted. s holds
// sBytes readable bytes, at least those that the outputs name.
void expandColumns(const uint8_t* s, int32_t sBytes, uint16_t* h, int32_t n, const ColumnPlan& plan);
void expandColumnsSsse3(const uint8_t* s, int32_t sBytes, uint16_t* h, int32_t n, const ColumnPlan& plan);

// d[i] = (a[i]*(8 - oy) + b[i]*oy) >> 6 for i < n, 0 <= oy < 8: the vertical
// step between two horizontally expanded lines, which completes the bilinear
// value. b is not read when oy is 0.
void blendRows(const uint16_t* a, const uint16_t* b, uint8_t* d, int32_t n, int32_t oy);
void blendRowsSsse3(const uint16_t* a, const uint16_t* b, uint8_t* d, int32_t n, int32_t oy);

using ExpandColumnsFn = void (*)(const uint8_t*, int32_t, uint16_t*, int32_t, const ColumnPlan&);
using BlendRowsFn = void (*)(const uint16_t*, const uint16_t*, uint8_t*, int32_t, int32_t);
ExpandColumnsFn bestExpandColumns();
BlendRowsFn bestBlendRows();

}  // namespace mv
