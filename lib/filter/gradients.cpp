// gradients.cpp: the 3 x 3 derivative filters: Sobel magnitude, its maximum
// over the planes, the angle code, the emboss, the ring and the Laplacian.
#include "filter/gradients.h"

#include "filter/angle_kernels.h"
#include "filter/neighbourhood.h"
#include "frame/cpu.h"
#include "filter/sobel.h"
#include "filter/sobel_kernel.h"
#include "geometry/affine.h"
#include "geometry/ellipse_walk.h"
#include "pixel/point_maps.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace mv {
namespace {

// ---- Kernels: n pixels, centre bytes m[0], m[s], ..., lines a and b around ----

// The 3-10-3 gradients of n pixels. Kept out of line: inlined into its
// callers, the vectoriser no longer sees that ax and ay alias no line.
[[gnu::noinline]] void gradientPairs(const uint8_t* __restrict pa, const uint8_t* __restrict pm,
                                     const uint8_t* __restrict pb, ptrdiff_t s, int32_t n, int16_t* __restrict ax,
                                     int16_t* __restrict ay) {
    for (int32_t i = 0; i < n; ++i) {
        const int tl = pa[i - s], t = pa[i], tr = pa[i + s];
        const int l = pm[i - s], r = pm[i + s];
        const int bl = pb[i - s], bo = pb[i], br = pb[i + s];
        // Left column minus right column, so Ax is positive where the brightness falls towards the
        // right. The weights of each side sum to 16, which bounds the value by 16 * 255 = 4080
        // either way, so the cast to int16_t loses nothing. With 100 all down the left and 90 all
        // down the right, Ax is 160.
        ax[i] = static_cast<int16_t>(3 * (tl + bl) + 10 * l - 3 * (tr + br) - 10 * r);
        // The line above minus the line below, with the same weights and bounds as Ax.
        ay[i] = static_cast<int16_t>(3 * (tl + tr) + 10 * t - 3 * (bl + br) - 10 * bo);
    }
}

// Works in three steps per block: the gradient pairs, their angle codes, then the threshold on the
// codes already written. The n output bytes are consecutive, while s is only the distance to the
// horizontal neighbour, so interleaved planes can run as one line of bytes. Each input line must
// be readable from s bytes before its first pixel to s bytes after its last.
void angleLoop(const uint8_t* __restrict a, const uint8_t* __restrict m, const uint8_t* __restrict b,
               ptrdiff_t s, int32_t n, int64_t limit, uint8_t* __restrict out) {
    constexpr int32_t kBlock = 512;
    // |Ax| + |Ay| never exceeds 8160: a limit outside -1 ... 8160 acts as one of those.
    const auto lim = static_cast<int32_t>(std::clamp<int64_t>(limit, -1, 8160));
    // Fixed buffers on the stack hold one block of pairs, so a line of any length needs no
    // allocation.
    int16_t ax[kBlock], ay[kBlock];
    for (int32_t base = 0; base < n; base += kBlock) {
        const int32_t count = std::min(kBlock, n - base);
        gradientPairs(a + base, m + base, b + base, s, count, ax, ay);
        angleCodes(ax, ay, count, out + base);
        // The comparison is strict: a sum equal to the limit gives 0. The clamped ends therefore
        // mean "keep every code" at -1, where even a flat pixel with sum 0 passes, and "clear
        // every code" at 8160.
        for (int32_t i = 0; i < count; ++i)
            out[base + i] = std::abs(ax[i]) + std::abs(ay[i]) > lim ? out[base + i] : uint8_t{0};
    }
}

void embossLoop(const uint8_t* __restrict a, const uint8_t* __restrict m, const uint8_t* __restrict b,
                ptrdiff_t s, int32_t n, uint8_t* __restrict out) {
    for (int32_t i = 0; i < n; ++i) {
        // The three neighbours towards the upper left minus the three towards the lower right. The
        // division truncates towards zero, so differences of 5 and -5 become 2 and -2, giving 130
        // and 126. A flat area gives 128, and since the halved difference can reach 382 either way
        // the clamp is needed.
        const int e = ((a[i - s] + m[i - s] + a[i]) - (m[i + s] + b[i + s] + b[i])) / 2;
        out[i] = static_cast<uint8_t>(std::clamp(e + 128, 0, 255));
    }
}

// The Laplacian's output byte of d.
inline uint8_t laplacianByte(int d, bool signedResult) {
    // d lies within -1020 ... 1020, so d / 4 still spans 255 either way and has to be clamped
    // after centring on 128. Small responses vanish: d = -3 truncates to 0 and gives 128.
    if (signedResult) return static_cast<uint8_t>(std::clamp(d / 4 + 128, 0, 255));
    return static_cast<uint8_t>(std::min(std::abs(d), 255));
}

// The sign mode is a template parameter, so it is a constant inside the loop and the choice in
// laplacianByte need not be made for each pixel.
template <bool Signed>
void laplacianLoop(const uint8_t* __restrict a, const uint8_t* __restrict m, const uint8_t* __restrict b,
                   ptrdiff_t s, int32_t n, uint8_t* __restrict out) {
    for (int32_t i = 0; i < n; ++i) {
        // Only the four diagonal neighbours count. A centre of 100 among diagonals of 90 gives 400
        // - 360 = 40, which is stored as 40 unsigned or 138 signed.
        const int d = 4 * m[i] - (a[i - s] + a[i + s] + b[i - s] + b[i + s]);
        out[i] = laplacianByte(d, Signed);
    }
}

// The Laplacian of one pixel on the border, from the diagonal neighbours that exist.
uint8_t laplacianAt(const PlaneView& v, int32_t x, int32_t y, bool signedResult) {
    int n = 0, sum = 0;
    for (int32_t dy : {-1, 1})
        for (int32_t dx : {-1, 1}) {
            // The sums are formed in 64 bits so that a coordinate at the top of the int32_t range
            // cannot overflow before it is tested.
            const int64_t nx = int64_t{x} + dx, ny = int64_t{y} + dy;
            if (nx < 0 || ny < 0 || nx >= v.width || ny >= v.height) continue;
            ++n;
            sum += *v.at(static_cast<int32_t>(nx), static_cast<int32_t>(ny));
        }
    // The centre is weighted by the number of neighbours found, one at a corner and two along an
    // edge, so a flat border gives d = 0 just like a flat interior. In an image one pixel wide or
    // high no diagonal exists, and d is 0 as well.
    return laplacianByte(n * *v.at(x, y) - sum, signedResult);
}

// Zero frame on every plane, then the kernel inside: the shape of MV_SobelFilter.
template <class Kernel>
void framedFilter(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, Kernel kernel) {
    WorkingImage hold;
    // This has to come before zeroFrame writes to dst: when a filter runs in place, the frame's
    // pixels are still wanted as neighbours of the inside ones. hold is declared at function level
    // so that it outlives every read through src.
    src = separateSource(src, dst, hold);
    for (int32_t p = 0; p < dst->planes; ++p) zeroFrame(planeView(dst, p), left, top, right, bottom);
    forInsideRows(src, dst, left, top, right, bottom, kernel);
}

// ---- Export engine ----

// Steps 1 to 3 of the rectangle filters: checks, destination on demand with
// the source's size and planes (one plane when mono), sizes, then the rectangle.
int32_t checkRectFilter(const MVImage* src, MVImage** dest, bool mono, int32_t& left, int32_t& top,
                        int32_t& right, int32_t& bottom) {
    // The order matters: prepareDest uses *dest and the source's sizes, so the pointers are
    // checked first. The destination is prepared before the rectangle is examined, so a rejected
    // rectangle can still leave a prepared destination behind.
    if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
    if (int32_t rc = prepareDest(*dest, src->width, src->height, mono ? 1 : src->planes)) return rc;
    return NormaliseRoi(src, left, top, right, bottom);
}

// The whole export: the checks, then routine(src, dst, rectangle, extra...).
template <class... Extra>
int32_t rectFilter(const MVImage* src, MVImage** dest, bool mono, int32_t left, int32_t top,
                   int32_t right, int32_t bottom,
                   int32_t (*routine)(const MVImage*, MVImage*, int32_t, int32_t, int32_t, int32_t, Extra...),
                   Extra... extra) {
    // The rectangle arrives by value and is passed on by reference, so the routine below receives
    // the normalised coordinates while the caller's own stay unchanged.
    if (int32_t rc = checkRectFilter(src, dest, mono, left, top, right, bottom)) return rc;
    return routine(src, *dest, left, top, right, bottom, extra...);
}

}  // namespace

namespace {
// Gives the header's inline kernel an address to store in AngleKernels, compiled with this file's
// settings. Internal linkage keeps it apart from the function of the same name in the AVX2 file.
void approximateRow(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out, uint8_t* unsure) {
    approximateAngleCodes(ax, ay, n, out, unsure);
}
}  // namespace

const AngleKernels& portableAngleKernels() {
    static const AngleKernels kernels{approximateRow};
    return kernels;
}

const AngleKernels& angleKernels() {
    // The CPU is asked first: no code built for AVX2 runs without it.
    static const AngleKernels* chosen = [] {
        // Two conditions must hold: the CPU supports AVX2, and the build contains that version, as
        // avx2AngleKernels returns null otherwise. The static pointer is initialised by the first
        // call, which C++ makes safe between threads, and later calls only read it.
        const AngleKernels* avx2 = cpuHasAvx2() ? avx2AngleKernels() : nullptr;
        return avx2 != nullptr ? avx2 : &portableAngleKernels();
    }();
    return *chosen;
}

void angleCodes(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out) {
    angleCodes(ax, ay, n, out, angleKernels());
}

// The approximate kernel fills a whole block, then each flagged code is replaced by the exact
// angleCode. The polynomial thus decides only values clear of a code boundary, and a new kernel
// must flag every pair it could put on the wrong side of one.
void angleCodes(const int16_t* ax, const int16_t* ay, int32_t n, uint8_t* out, const AngleKernels& kernels) {
    constexpr int32_t kBlock = 512;
    uint8_t unsure[kBlock];
    for (int32_t base = 0; base < n; base += kBlock) {
        const int32_t count = std::min(kBlock, n - base);
        // A pair with Ax = 0 and Ay >= 0, flat pixels included, gives t = 128 exactly. That is a
        // boundary (127.998 truncates to 127, 128.002 to 128), so such pairs are flagged and take
        // the exact code.
        kernels.approximate(ax + base, ay + base, count, out + base, unsure);
        // Unsure pairs are rare: eight flags are tested at once.
        for (int32_t i = 0; i < count; i += 8) {
            uint64_t flags = 0;
            // The last group may be short: with count = 13 the second group copies 5 bytes. flags
            // starts at 0, so the missing bytes count as not flagged, and nothing past the flags
            // the kernel wrote is read.
            std::memcpy(&flags, unsure + i, static_cast<size_t>(std::min(8, count - i)));
            if (flags == 0) continue;
            for (int32_t k = i; k < std::min(i + 8, count); ++k)
                if (unsure[k]) out[base + k] = angleCode(ax[base + k], ay[base + k]);
        }
    }
}

// Codes columns x0 up to but not including x1, with out[0] belonging to x0. Lines y - 1 and y + 1
// and columns x0 - 1 and x1 are read too, so they must exist.
void angleCodeRow(const PlaneView& src, int32_t y, int32_t x0, int32_t x1, int64_t limit, uint8_t* out) {
    if (src.xStep == 1) {
        angleLoop(src.at(x0, y - 1), src.at(x0, y), src.at(x0, y + 1), 1, x1 - x0, limit, out);
        return;
    }
    ThreeLines lines;
    for (int32_t x = x0; x < x1; x += ThreeLines::kChunk) {
        const int32_t n = std::min(ThreeLines::kChunk, x1 - x);
        // One extra column is fetched on each side, hence n + 2 samples from x - 1. Index 1 of
        // each gathered line is then column x, which is why the kernel starts at + 1 and can read
        // both neighbours.
        lines.gather(src, x - 1, y - 1, n + 2);
        angleLoop(lines.above + 1, lines.middle + 1, lines.below + 1, 1, n, limit, out + (x - x0));
    }
}

// The rectangle must already be normalised: the export does this through checkRectFilter, and
// cornerFilter calls NormaliseRoi itself.
int32_t sobelAngle(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, int32_t threshold) {
    // The gradient weights sum to 16, so the threshold reads as a step in grey levels. With
    // threshold 16 the limit is 256: a straight vertical edge of height 16 gives exactly 256 and
    // is cleared, one of height 17 gives 272 and is kept. The 64-bit product cannot overflow, and
    // angleLoop clamps it.
    const int64_t limit = 16 * int64_t{threshold};
    framedFilter(src, dst, left, top, right, bottom,
                 [limit](const uint8_t* a, const uint8_t* m, const uint8_t* b, ptrdiff_t s, int32_t n,
                         uint8_t* out) { angleLoop(a, m, b, s, n, limit, out); });
    return MV_OK;
}

int32_t sobelEmboss(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    // The frame is set to 0, whereas a flat area inside it comes out as 128.
    framedFilter(src, dst, left, top, right, bottom, embossLoop);
    return MV_OK;
}

int32_t sobelToMono(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    WorkingImage hold;
    src = separateSource(src, dst, hold);
    const PlaneView d = planeView(dst, 0);
    // The whole rectangle is cleared, not just its frame, because the inside pixels serve as the
    // running maximum over the planes. Pixels outside the rectangle are not touched.
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) *d.at(x, y) = 0;
    if (right - left < 2 || bottom - top < 2) return MV_OK;
    // The inside leaves out one column at each end: left = 10 and right = 14 give columns 11 to
    // 13, so 3. The test above guarantees at least 1.
    const int32_t planes = src->planes, inside = right - left - 1;
    // The walk covers inside * planes bytes, counted in int32_t; a wider line falls through to the
    // loop over single planes below.
    if (isInterleaved(src) && int64_t{inside} * planes <= INT32_MAX) {
        // Every plane's magnitude from one walk over the interleaved lines,
        // then the planes in order: plane p lies `offset` bytes into a pixel.
        std::vector<uint16_t> all(static_cast<size_t>(inside) * planes);
        // The lowest plane offset within a pixel, which is negative when the planes are stored in
        // descending order. For three planes with planeInc = -1 it is -2, so plane 0 is found at
        // offset 2 and plane 2 at offset 0; with planeInc = 1 the offsets are simply 0, 1 and 2.
        const ptrdiff_t low = src->planeInc < 0 ? ptrdiff_t{planes - 1} * src->planeInc : 0;
        const ptrdiff_t first = ptrdiff_t{left + 1} * planes;
        for (int32_t y = top + 1; y < bottom; ++y) {
            // A step of `planes` bytes makes each byte's horizontal neighbours those of its own
            // plane, so the planes never mix.
            sobelLoop(lineStart(src, y - 1) + first, lineStart(src, y) + first, lineStart(src, y + 1) + first, planes,
                      inside * planes, all.data());
            uint8_t* o = d.at(left + 1, y);
            for (int32_t p = 0; p < planes; ++p) {
                const uint16_t* m = all.data() + (ptrdiff_t{p} * src->planeInc - low);
                // max(v, held) keeps held whenever v is not larger, so its
                // low 8 bits are the rule's byte without a branch.
                if (d.xStep == 1)
                    for (int32_t i = 0; i < inside; ++i)
                        o[i] = static_cast<uint8_t>(std::max<uint16_t>(m[static_cast<ptrdiff_t>(i) * planes], o[i]));
                else
                    for (int32_t i = 0; i < inside; ++i) {
                        uint8_t& held = o[static_cast<ptrdiff_t>(i) * d.xStep];
                        held = static_cast<uint8_t>(std::max<uint16_t>(m[static_cast<ptrdiff_t>(i) * planes], held));
                    }
            }
        }
        return MV_OK;
    }
    std::vector<uint16_t> magnitude(static_cast<size_t>(inside));
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView s = planeView(src, p);
        for (int32_t y = top + 1; y < bottom; ++y) {
            // right is the exclusive end here, matching the size of the buffer, and magnitude[0]
            // belongs to column left + 1.
            sobelMagnitudeRow(s, y, left + 1, right, magnitude.data());
            uint8_t* o = d.at(left + 1, y);
            for (size_t i = 0; i < magnitude.size(); ++i) {
                uint8_t& held = o[static_cast<ptrdiff_t>(i) * d.xStep];
                // The comparison uses the full 16-bit magnitude and the store keeps its low 8
                // bits, as in the interleaved path above. The two paths have to change together to
                // keep giving equal results.
                if (magnitude[i] > held) held = static_cast<uint8_t>(magnitude[i]);
            }
        }
    }
    return MV_OK;
}

int32_t sobelFilterAnnulus(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t ringWidth) {
    WorkingImage hold;
    src = separateSource(src, dst, hold);
    static constexpr uint8_t zeros[256] = {};
    // Mapping dst through a table of zeros clears all of it, so everything off the ring ends as 0.
    // The source has to be separated first, or an in-place call would erase its own input.
    mapImage(dst, dst, zeros);
    const int32_t width = src->width;
    // The ring's columns end before the last one, which has no right-hand
    // neighbour and stays 0.
    auto clip = [width](int32_t& x0, int32_t& x1) {
        // x1 is exclusive: in a width of 100 it is cut to 99, so the last column filtered is 98,
        // whose right-hand neighbour is 99. Only this end is limited; x0 and y are used as the
        // ring walk delivers them. A span left empty by the cut is skipped.
        x1 = std::min(x1, width - 1);
        return x0 < x1;
    };
    // Input and output bytes must have the same layout here, since each result is written at the
    // same byte offset as its centre pixel.
    if (sameInterleave(src, dst) && int64_t{width} * src->planes <= INT32_MAX) {
        // One walk of the ring for all planes, a span of interleaved bytes at a time.
        const int32_t planes = src->planes;
        walkEllipticalRing(left, top, right, bottom, ringWidth, width, src->height,
                           [&](int32_t y, int32_t x0, int32_t x1) {
                               if (!clip(x0, x1)) return;
                               const ptrdiff_t first = ptrdiff_t{x0} * planes;
                               sobelLoop(lineStart(src, y - 1) + first, lineStart(src, y) + first,
                                         lineStart(src, y + 1) + first, planes, (x1 - x0) * planes,
                                         lineStart(dst, y) + first);
                           });
        return MV_OK;
    }
    // Sized for a full line, so one buffer serves spans of any length. The max keeps a negative
    // width from turning into a huge size_t.
    std::vector<uint16_t> magnitude(static_cast<size_t>(std::max(width, 0)));
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        walkEllipticalRing(left, top, right, bottom, ringWidth, width, src->height,
                           [&](int32_t y, int32_t x0, int32_t x1) {
                               if (!clip(x0, x1)) return;
                               sobelMagnitudeRow(s, y, x0, x1, magnitude.data());
                               uint8_t* o = d.at(x0, y);
                               for (int32_t i = 0; i < x1 - x0; ++i)
                                   o[static_cast<ptrdiff_t>(i) * d.xStep] = static_cast<uint8_t>(magnitude[i]);
                           });
    }
    return MV_OK;
}

int32_t laplacianFilter(const MVImage* src, MVImage* dst, bool signedResult) {
    WorkingImage hold;
    src = separateSource(src, dst, hold);
    const int32_t w = src->width, h = src->height;
    // An empty image returns here, before w - 1 and h - 1 could describe a rectangle ending at -1.
    if (w <= 0 || h <= 0) return MV_OK;
    if (signedResult)
        forInsideRows(src, dst, 0, 0, w - 1, h - 1, laplacianLoop<true>);
    else
        forInsideRows(src, dst, 0, 0, w - 1, h - 1, laplacianLoop<false>);
    // The kernel has no complete neighbourhood on the border, so those pixels are computed singly.
    // They read from s, the separated source, and never from results already in d.
    for (int32_t p = 0; p < src->planes; ++p) {
        const PlaneView s = planeView(src, p), d = planeView(dst, p);
        for (int32_t y = 0; y < h; ++y) {
            // The first and last lines are border throughout; other lines have only their two end
            // pixels. In a 5 x 4 image that makes 14 border pixels around 6 inside. If w is 1,
            // both ends are the same pixel and it is written twice with the same value.
            if (y == 0 || y == h - 1) {
                for (int32_t x = 0; x < w; ++x) *d.at(x, y) = laplacianAt(s, x, y, signedResult);
                continue;
            }
            *d.at(0, y) = laplacianAt(s, 0, y, signedResult);
            *d.at(w - 1, y) = laplacianAt(s, w - 1, y, signedResult);
        }
    }
    return MV_OK;
}

}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_SobelFilter(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    return guarded([&] { return rectFilter(src, dest, false, left, top, right, bottom, sobelFilter); });
}

MV_API int32_t MV_SobelToMono(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    // The true asks for a one-plane destination, which suits sobelToMono as it writes plane 0
    // only.
    return guarded([&] { return rectFilter(src, dest, true, left, top, right, bottom, sobelToMono); });
}

MV_API int32_t MV_SobelAngle(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, int32_t threshold) {
    // The threshold travels through rectFilter's Extra pack, whose types are deduced from both the
    // routine and the argument, so the two must agree exactly.
    return guarded([&] { return rectFilter(src, dest, false, left, top, right, bottom, sobelAngle, threshold); });
}

MV_API int32_t MV_SobelEmboss(MVImage* src, MVImage** dest, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    return guarded([&] { return rectFilter(src, dest, false, left, top, right, bottom, sobelEmboss); });
}

MV_API int32_t MV_SobelFilterAnnulus(MVImage* src, MVImage** dest, int32_t left, int32_t top,
                                     int32_t right, int32_t bottom, int32_t ringWidth) {
    return guarded([&] {
        return rectFilter(src, dest, false, left, top, right, bottom, sobelFilterAnnulus, ringWidth);
    });
}

MV_API int32_t MV_LaplacianFilter(MVImage* src, MVImage** dest, int32_t signedResult) {
    return guarded([&] {
        // This filter covers the whole image and takes no rectangle, so it makes the pointer
        // checks and prepares the destination itself instead of going through rectFilter.
        if (int32_t rc = CheckImageAndDest(src, dest)) return rc;
        if (int32_t rc = prepareDest(*dest, src->width, src->height, src->planes)) return rc;
        return laplacianFilter(src, *dest, truth(signedResult));
    });
}

}  // extern "C"
