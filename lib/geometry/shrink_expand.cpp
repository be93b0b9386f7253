// shrink_expand.cpp: the five shrinks (sample, block maximum, minimum and mean
// with one or two factors) and the two bilinear expansions in eighths.
#include "shrink_expand.h"

#include "shrink_kernels.h"

#include "frame/rows.h"
#include "pixel/conversions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace mv {
namespace {

// ---- Layout ----

// Bytes handled together: every plane of two images that share one interleave
// (channels = planes, `src`/`dst` the lowest byte of pixel (0, 0)), or a single
// plane of any layout (channels = 1). Steps are in bytes.
struct Group {
    const uint8_t* src;
    ptrdiff_t srcX, srcY;
    uint8_t* dst;
    ptrdiff_t dstX, dstY;
    int32_t channels;

    const uint8_t* srcAt(int64_t x, int64_t y) const { return src + y * srcY + x * srcX; }
};

template <class Fn>
void forEachGroup(const MVImage* src, MVImage* dst, Fn fn) {
    // Interleaved lines are handled whole while their bytes (and a few more)
    // count within 32 bits; longer ones plane by plane.
    const int64_t longest = std::max(src->width, dst->width);
    if (sameInterleave(src, dst) && (longest + 2) * src->planes <= INT32_MAX) {
        fn(Group{lineStart(src, 0), src->xInc, src->yInc, lineStart(dst, 0), dst->xInc, dst->yInc,
                 src->planes});
        return;
    }
    for (int32_t p = 0; p < src->planes; ++p)
        fn(Group{pixelAt(src, 0, 0, p), src->xInc, src->yInc, pixelAt(dst, 0, 0, p), dst->xInc,
                 dst->yInc, 1});
}

// Source lines of a group as contiguous bytes: packed lines are used in place,
// strided ones are gathered into one of two buffers.
class LineReader {
public:
    LineReader(const Group& g, int64_t pixels) : g_(g) {
        if (g.srcX != g.channels)
            for (auto& b : buffers_) b.resize(static_cast<size_t>(pixels));
    }
    const uint8_t* line(int64_t x, int64_t y, int64_t count, int slot = 0) {
        const uint8_t* s = g_.srcAt(x, y);
        if (g_.srcX == g_.channels) return s;
        uint8_t* out = buffers_[slot].data();
        for (int64_t i = 0; i < count; ++i) out[i] = s[i * g_.srcX];
        return out;
    }

private:
    Group g_;
    std::vector<uint8_t> buffers_[2];
};

// Destination lines of a group: packed lines are written in place, strided
// ones through a buffer that `end` scatters.
class LineWriter {
public:
    LineWriter(const Group& g, int64_t pixels) : g_(g) {
        if (g.dstX != g.channels) buffer_.resize(static_cast<size_t>(pixels));
    }
    uint8_t* begin(int64_t y) {
        return g_.dstX == g_.channels ? g_.dst + y * g_.dstY : buffer_.data();
    }
    void end(int64_t y, int64_t count) {
        if (g_.dstX == g_.channels) return;
        uint8_t* d = g_.dst + y * g_.dstY;
        for (int64_t i = 0; i < count; ++i) d[i * g_.dstX] = buffer_[static_cast<size_t>(i)];
    }

private:
    Group g_;
    std::vector<uint8_t> buffer_;
};

// ---- Shared memory ----

// Copies a w x h rectangle at (x, y) of src into a working image, so that a
// destination sharing the source's memory sees the source as it was before.
void copyRegion(const MVImage* src, int32_t x, int32_t y, int32_t w, int32_t h, WorkingImage& copy) {
    MVImage view = *src;
    view.data = pixelAt(src, x, y, 0);
    view.width = w;
    view.height = h;
    copy.allocate(w, h, src->planes);
    copyImage(&view, copy.get(), false, false, false);
}

// Destination on demand with a size that may not fit 32 bits: such a size, or
// a negative one, leaves the destination empty with 0 planes.
void allocateProduced(MVImage* dst, int64_t width, int64_t height, int32_t planes) {
    if (width > INT32_MAX || height > INT32_MAX || width < INT32_MIN || height < INT32_MIN) {
        deallocateImage(dst);
        return;
    }
    allocateImage(dst, static_cast<int32_t>(width), static_cast<int32_t>(height), planes);
}

// ---- Shrink kernels ----
// CT is the channel count when known at compile time (0: use `channels`); F
// likewise the horizontal factor.

template <int CT, int F>
void sampleRow(const uint8_t* s, ptrdiff_t step, uint8_t* d, int64_t n, int32_t channels) {
    const int32_t c0 = CT ? CT : channels;
    const ptrdiff_t st = F ? F * c0 : step;
    if constexpr (CT == 3) {
        // Four bytes a pixel: the fourth, the next pixel's first, is inside the
        // source line (the next pixel of a block) and is overwritten in the
        // destination by the next pixel; the last pixel goes byte by byte.
        for (int64_t x = 0; x + 1 < n; ++x) std::memcpy(d + x * 3, s + x * st, 4);
        if (n > 0)
            for (int32_t c = 0; c < 3; ++c) d[(n - 1) * 3 + c] = s[(n - 1) * st + c];
        return;
    }
    for (int64_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < c0; ++c) d[x * c0 + c] = s[x * st + c];
}

struct MaxOp {
    uint8_t operator()(uint8_t a, uint8_t b) const { return std::max(a, b); }
};
struct MinOp {
    uint8_t operator()(uint8_t a, uint8_t b) const { return std::min(a, b); }
};

// t[i] = op(t[i], s[i]): one more line folded into the vertical extreme.
template <class Op>
void foldRow(uint8_t* t, const uint8_t* s, int64_t n) {
    const Op op;
    for (int64_t i = 0; i < n; ++i) t[i] = op(t[i], s[i]);
}

// d[x] = op over the f pixels x*f .. x*f+f-1 of t, per channel.
template <int CT, int F, class Op>
void reduceRow(const uint8_t* t, uint8_t* d, int64_t n, int32_t f, int32_t channels) {
    const int32_t c0 = CT ? CT : channels;
    const int32_t fx = F ? F : f;
    const Op op;
    for (int64_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < c0; ++c) {
            const uint8_t* b = t + x * fx * c0 + c;
            uint8_t v = b[0];
            for (int32_t k = 1; k < fx; ++k) v = op(v, b[k * c0]);
            d[x * c0 + c] = v;
        }
}

// Exact truncating division of block sums up to a known bound: a shift for a
// power-of-two area, else a multiplication and a shift
// ((v * m) >> s == v / d for every v <= bound), else a plain division.
struct Shift16 {
    using Sum = uint16_t;
    int s;
    uint8_t operator()(uint16_t v) const { return static_cast<uint8_t>(v >> s); }
};
// The high half of a 16-bit product (one instruction per 8 lanes), shifted on.
struct MulHigh16 {
    using Sum = uint16_t;
    uint16_t m;
    int k;
    uint8_t operator()(uint16_t v) const {
        return static_cast<uint8_t>(static_cast<uint16_t>((uint32_t{v} * m) >> 16) >> k);
    }
};
struct Reciprocal64 {
    using Sum = uint64_t;
    uint64_t m;
    int s;
    uint8_t operator()(uint64_t v) const { return static_cast<uint8_t>((v * m) >> s); }
};
// Plain division, for blocks whose sums may leave 32 bits.
struct Quotient {
    using Sum = uint64_t;
    uint64_t d;
    uint8_t operator()(uint64_t v) const { return static_cast<uint8_t>(v / d); }
};

// The smallest shift s with m = ceil(2^s / d) and (m*d - 2^s) * bound < 2^s:
// then v*m / 2^s = v/d + v*e/(d*2^s) with a second term below 1/d, which cannot
// carry v/d past the next integer. False when no shift below 64 serves or
// bound * m leaves 64 bits (bound < 2^32 is required).
bool findReciprocal(uint64_t d, uint64_t bound, uint64_t& m, int& s) {
    for (s = 0; s < 63; ++s) {
        const uint64_t pow = uint64_t{1} << s;
        m = (pow - 1) / d + 1;
        const uint64_t e = m * d - pow;
        if (e == 0 || bound * e < pow) return m <= UINT64_MAX / bound;
    }
    return false;
}

// d[x] = (sum of the f pixels x*f .. of the column sums t) / divisor.
template <int CT, int F, class Acc, class Div>
void meanRow(const Acc* t, uint8_t* d, int64_t n, int32_t f, int32_t channels, Div div) {
    const int32_t c0 = CT ? CT : channels;
    const int32_t fx = F ? F : f;
    using Sum = typename Div::Sum;
    for (int64_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < c0; ++c) {
            const Acc* b = t + x * fx * c0 + c;
            Sum v = b[0];
            for (int32_t k = 1; k < fx; ++k) v = static_cast<Sum>(v + b[k * c0]);
            d[x * c0 + c] = div(v);
        }
}

// d[x] = (a[2x] + a[2x+1] + b[2x] + b[2x+1]) / 4 per channel: the 2 x 2 block
// mean in one pass. One and three channels take the shrink kernels' row
// functions.
template <int CT>
void mean2x2Row(const uint8_t* a, const uint8_t* b, uint8_t* d, int64_t n, int32_t channels) {
    const int32_t c0 = CT ? CT : channels;
    // In 16-bit lanes: the sum of four bytes fits, and twice as many lanes run.
    auto mean = [](uint16_t p, uint16_t q, uint16_t r, uint16_t s) {
        return static_cast<uint8_t>(static_cast<uint16_t>(p + q + r + s) >> 2);
    };
    // n is an output width, which fits 32 bits.
    if constexpr (CT == 1) {
        bestMean2x2Row1()(a, b, d, static_cast<int32_t>(n));
        return;
    }
    if constexpr (CT == 3) {
        bestMean2x2Row3()(a, b, d, static_cast<int32_t>(n));
        return;
    }
    for (int64_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < c0; ++c) {
            const int64_t i = 2 * x * c0 + c;
            d[x * c0 + c] = mean(a[i], a[i + c0], b[i], b[i + c0]);
        }
}

template <class Acc>
void addRow(Acc* t, const uint8_t* s, int64_t n) {
    for (int64_t i = 0; i < n; ++i) t[i] = static_cast<Acc>(t[i] + s[i]);
}
template <class Acc>
void setRow(Acc* t, const uint8_t* s, int64_t n) {
    for (int64_t i = 0; i < n; ++i) t[i] = s[i];
}

// Calls fn with the row kernel's compile-time channel count and factor: the
// common packed cases get their own loops, the rest the general one.
template <class Fn>
void dispatch(int32_t channels, int32_t factor, Fn fn) {
    auto byFactor = [&]<int C>() {
        if (factor == 2) return fn.template operator()<C, 2>();
        if (factor == 3) return fn.template operator()<C, 3>();
        if (factor == 4) return fn.template operator()<C, 4>();
        return fn.template operator()<C, 0>();
    };
    if (channels == 1) return byFactor.template operator()<1>();
    if (channels == 3) return byFactor.template operator()<3>();
    return fn.template operator()<0, 0>();
}

// ---- Shrink engine ----

enum class BlockRule { Sample, Max, Min, Mean };

// Writes outW x outH block results of fx x fy blocks whose first block starts
// at (left, top) of src; every block lies inside src.
void shrinkBlocks(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t outW,
                  int32_t outH, int32_t fx, int32_t fy, BlockRule rule) {
    forEachGroup(src, dst, [&](const Group& g) {
        const int32_t ch = g.channels;
        const int64_t span = int64_t{outW} * fx;  // pixels of a line that the blocks cover
        const int64_t bytes = span * ch;
        LineWriter out(g, outW);
        if (rule == BlockRule::Sample) {
            // The fixed-factor loops assume packed lines.
            dispatch(ch, g.srcX == ch ? fx : 0, [&]<int C, int F>() {
                for (int32_t y = 0; y < outH; ++y) {
                    uint8_t* d = out.begin(y);
                    sampleRow<C, F>(g.srcAt(left, int64_t{top} + int64_t{y} * fy), fx * g.srcX,
                                        d, outW, ch);
                    out.end(y, outW);
                }
            });
            return;
        }
        LineReader in(g, span);
        if (rule == BlockRule::Max || rule == BlockRule::Min) {
            std::vector<uint8_t> t(static_cast<size_t>(bytes));
            dispatch(ch, fx, [&]<int C, int F>() {
                for (int32_t y = 0; y < outH; ++y) {
                    const int64_t y0 = int64_t{top} + int64_t{y} * fy;
                    std::memcpy(t.data(), in.line(left, y0, span), static_cast<size_t>(bytes));
                    for (int32_t k = 1; k < fy; ++k) {
                        const uint8_t* s = in.line(left, y0 + k, span);
                        if (rule == BlockRule::Max)
                            foldRow<MaxOp>(t.data(), s, bytes);
                        else
                            foldRow<MinOp>(t.data(), s, bytes);
                    }
                    uint8_t* d = out.begin(y);
                    if (rule == BlockRule::Max)
                        reduceRow<C, F, MaxOp>(t.data(), d, outW, fx, ch);
                    else
                        reduceRow<C, F, MinOp>(t.data(), d, outW, fx, ch);
                    out.end(y, outW);
                }
            });
            return;
        }
        if (rule == BlockRule::Mean && fx == 2 && fy == 2) {
            dispatch(ch, 0, [&]<int C, int F>() {
                for (int32_t y = 0; y < outH; ++y) {
                    const int64_t y0 = int64_t{top} + int64_t{y} * 2;
                    const uint8_t* a = in.line(left, y0, span, 0);
                    const uint8_t* b = in.line(left, y0 + 1, span, 1);
                    uint8_t* d = out.begin(y);
                    mean2x2Row<C>(a, b, d, outW, ch);
                    out.end(y, outW);
                }
            });
            return;
        }
        // Block mean: column sums of the block's lines, then sums along the line
        // and one exact division, in the narrowest type that holds a block sum.
        const uint64_t area = uint64_t(fx) * uint64_t(fy), bound = area * 255;
        auto run = [&](auto acc, auto div) {
            using Acc = decltype(acc);
            std::vector<Acc> t(static_cast<size_t>(bytes));
            dispatch(ch, fx, [&]<int C, int F>() {
                for (int32_t y = 0; y < outH; ++y) {
                    const int64_t y0 = int64_t{top} + int64_t{y} * fy;
                    setRow(t.data(), in.line(left, y0, span), bytes);
                    for (int32_t k = 1; k < fy; ++k) addRow(t.data(), in.line(left, y0 + k, span), bytes);
                    uint8_t* d = out.begin(y);
                    meanRow<C, F>(t.data(), d, outW, fx, ch, div);
                    out.end(y, outW);
                }
            });
        };
        uint64_t m = 0;
        int s = 0;
        const bool found = bound <= UINT32_MAX && findReciprocal(area, bound, m, s);
        if (bound <= UINT16_MAX && (area & (area - 1)) == 0) {
            run(uint16_t{}, Shift16{std::countr_zero(area)});
        } else if (bound <= UINT16_MAX && found && s <= 16 && (m << (16 - s)) <= UINT16_MAX) {
            run(uint16_t{}, MulHigh16{static_cast<uint16_t>(m << (16 - s)), 0});
        } else if (bound <= UINT16_MAX && found && s > 16 && m <= UINT16_MAX) {
            run(uint16_t{}, MulHigh16{static_cast<uint16_t>(m), s - 16});
        } else if (found) {
            run(uint32_t{}, Reciprocal64{m, s});
        } else {
            run(uint64_t{}, Quotient{area});
        }
    });
}

// The common steps of the shrinks; `hv` selects the destination rule of the
// two-factor mean (one column and one row more than are written).
int32_t shrinkRegion(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t fx, int32_t fy, BlockRule rule, bool hv) {
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        right = src->width - 1;
        bottom = src->height - 1;
    }
    if (fx == 0 || fy == 0) return MV_ERR_INTERNAL;
    // Sizes in 64 bits: the rectangle is not checked yet and may be anything.
    const int64_t rw = int64_t{right} - left + 1, rh = int64_t{bottom} - top + 1;
    const int64_t outW = rw / fx - 1, outH = rh / fy - 1;
    if (dst->data == nullptr) {
        if (hv)
            allocateProduced(dst, rw / fx, rh / fy, src->planes);
        else
            allocateProduced(dst, outW, outH, src->planes);
    }
    if (dst->planes != src->planes) return MV_ERR_DIMENSIONS;
    if (hv ? (outW >= dst->width || outH >= dst->height)
           : (outW > dst->width || outH > dst->height))
        return MV_ERR_DIMENSIONS;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    // A region narrower than two blocks (or a negative factor) writes nothing.
    if (outW <= 0 || outH <= 0) return MV_OK;
    const auto w = static_cast<int32_t>(outW), h = static_cast<int32_t>(outH);
    const int32_t readW = w * fx, readH = h * fy;  // inside the rectangle
    if (regionsShareBytes(src, left, top, readW, readH, dst, 0, 0, w, h)) {
        WorkingImage copy;
        copyRegion(src, left, top, readW, readH, copy);
        shrinkBlocks(copy.get(), dst, 0, 0, w, h, fx, fy, rule);
    } else {
        shrinkBlocks(src, dst, left, top, w, h, fx, fy, rule);
    }
    return MV_OK;
}

// ---- Expansion ----

// d[x] = s[x / f] per channel: the replicated line and column.
void repeatRow(const uint8_t* s, uint8_t* d, int64_t n, int32_t f, int32_t channels) {
    int64_t x = 0;
    for (int64_t q = 0; x < n; ++q) {
        const int64_t count = std::min<int64_t>(f, n - x);
        const uint8_t* p = s + q * channels;
        for (int64_t r = 0; r < count; ++r, ++x)
            for (int32_t c = 0; c < channels; ++c) d[x * channels + c] = p[c];
    }
}

// ---- Expansion engine ----

// Fills the whole destination from the rectangle at (left, top) of src.
// Source columns >= lastX and lines >= lastY are replicated, not interpolated
// (lastX, lastY: the last column and line of the source image). Each source
// line is expanded along x once, into 16-bit eighths; every destination line
// is then a blend of the two expanded lines it lies between.
void expandPixels(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t lastX,
                  int32_t lastY, int32_t fx, int32_t fy) {
    const int32_t dw = dst->width, dh = dst->height;
    // Destination columns from xMain on map to the last source column.
    const int64_t xMain = std::min<int64_t>(dw, (int64_t{lastX} - left) * fx);
    const int64_t mainCols = xMain > 0 ? (xMain - 1) / fx + 2 : 0;  // source pixels read
    const int64_t nearCols = (int64_t{dw} - 1) / fx + 1;
    const ExpandColumnsFn expand = bestExpandColumns();
    const BlendRowsFn blend = bestBlendRows();
    forEachGroup(src, dst, [&](const Group& g) {
        const int32_t ch = g.channels;
        // Line lengths in bytes fit 32 bits (forEachGroup groups no longer lines).
        const auto n = static_cast<int32_t>(xMain * ch), sBytes = static_cast<int32_t>(mainCols * ch);
        const ExpandColumns columns(fx, ch, static_cast<int32_t>(std::max<int64_t>(xMain, 1)));
        LineReader in(g, std::max(mainCols, nearCols));
        LineWriter out(g, dw);
        // upper and lower hold source lines held and held + 1, expanded.
        std::vector<uint16_t> upper(static_cast<size_t>(n)), lower(static_cast<size_t>(n));
        int64_t held = -2;
        for (int32_t y = 0; y < dh; ++y) {
            const int64_t sy = int64_t{top} + y / fy;
            uint8_t* d = out.begin(y);
            if (sy >= lastY) {
                repeatRow(in.line(left, sy, nearCols), d, dw, fx, ch);
            } else {
                if (sy != held) {
                    if (sy == held + 1)
                        upper.swap(lower);
                    else
                        expand(in.line(left, sy, mainCols), sBytes, upper.data(), n, columns.plan());
                    expand(in.line(left, sy + 1, mainCols), sBytes, lower.data(), n, columns.plan());
                    held = sy;
                }
                const auto oy = static_cast<int32_t>(8 * static_cast<int64_t>(y % fy) / fy);
                blend(upper.data(), lower.data(), d, n, oy);
                const uint8_t* last = g.srcAt(lastX, sy);
                for (int64_t x = xMain; x < dw; ++x)
                    for (int32_t k = 0; k < ch; ++k) d[x * ch + k] = last[k];
            }
            out.end(y, dw);
        }
    });
}

int32_t expandRegion(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t fx, int32_t fy) {
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        right = src->width - 1;
        bottom = src->height - 1;
    }
    // |RW| <= 2^32 and |factor| <= 2^31, so the products fit 64 bits.
    const int64_t rw = int64_t{right} - left + 1, rh = int64_t{bottom} - top + 1;
    const int64_t fullW = rw * fx, fullH = rh * fy;
    if (dst->data == nullptr) allocateProduced(dst, fullW, fullH, src->planes);
    if (dst->width > fullW || dst->height > fullH || dst->planes != src->planes)
        return MV_ERR_DIMENSIONS;
    if (NormaliseRoi(src, left, top, right, bottom)) return MV_ERR_PARAMETERS;
    // A destination with pixels to write implies factors of at least 1 here; the
    // factor test keeps every division below explicit.
    if (dst->width <= 0 || dst->height <= 0 || fx <= 0 || fy <= 0) return MV_OK;
    const int32_t lastX = src->width - 1, lastY = src->height - 1;
    // Interpolation reads one column and one line past the rectangle where the
    // image has them.
    const int32_t readW = std::min(right + 1, lastX) - left + 1;
    const int32_t readH = std::min(bottom + 1, lastY) - top + 1;
    if (regionsShareBytes(src, left, top, readW, readH, dst, 0, 0, dst->width, dst->height)) {
        WorkingImage copy;
        copyRegion(src, left, top, readW, readH, copy);
        expandPixels(copy.get(), dst, 0, 0, lastX - left, lastY - top, fx, fy);
    } else {
        expandPixels(src, dst, left, top, lastX, lastY, fx, fy);
    }
    return MV_OK;
}

}  // namespace

int32_t shrinkImage(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t factor) {
    return shrinkRegion(src, dst, left, top, right, bottom, factor, factor, BlockRule::Sample, false);
}

int32_t shrinkMax(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t factor) {
    return shrinkRegion(src, dst, left, top, right, bottom, factor, factor, BlockRule::Max, false);
}

int32_t shrinkMin(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t factor) {
    return shrinkRegion(src, dst, left, top, right, bottom, factor, factor, BlockRule::Min, false);
}

int32_t shrinkImageSmoothed(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor) {
    return shrinkRegion(src, dst, left, top, right, bottom, factor, factor, BlockRule::Mean, false);
}

int32_t shrinkImageSmoothedHV(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factorX, int32_t factorY) {
    return shrinkRegion(src, dst, left, top, right, bottom, factorX, factorY, BlockRule::Mean, true);
}

int32_t expandImage(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t factor) {
    return expandRegion(src, dst, left, top, right, bottom, factor, factor);
}

int32_t expandImageHV(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t factorX, int32_t factorY) {
    return expandRegion(src, dst, left, top, right, bottom, factorX, factorY);
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_ShrinkImage(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factor) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return shrinkImage(src, *dest, left, top, right, bottom, factor);
    });
}

MV_API int32_t MV_ShrinkMax(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return shrinkMax(src, *dest, left, top, right, bottom, factor);
    });
}

MV_API int32_t MV_ShrinkMin(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return shrinkMin(src, *dest, left, top, right, bottom, factor);
    });
}

MV_API int32_t MV_ShrinkImageSmoothed(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom, int32_t factor) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return shrinkImageSmoothed(src, *dest, left, top, right, bottom, factor);
    });
}

MV_API int32_t MV_ShrinkImageSmoothedHV(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, int32_t factorX,
                                        int32_t factorY) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return shrinkImageSmoothedHV(src, *dest, left, top, right, bottom, factorX, factorY);
    });
}

MV_API int32_t MV_ExpandImage(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factor) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return expandImage(src, *dest, left, top, right, bottom, factor);
    });
}

MV_API int32_t MV_ExpandImageHV(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                int32_t right, int32_t bottom, int32_t factorX, int32_t factorY) {
    return guarded([&] {
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        return expandImageHV(src, *dest, left, top, right, bottom, factorX, factorY);
    });
}

}  // extern "C"
