// display.cpp: display output: images drawn stretched into a caller's raster,
// reference-counted pictures of images and the clipboard sink.
#include "display.h"

#include "display_kernels.h"
#include "frame/live_records.h"
#include "frame/rows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// A picture: the image drawn 1:1 into a raster of its own. The caller's
// handle holds one reference; the pixels go with the last one.
struct MVPicture {
    int64_t references = 1;
    int32_t width = 0, height = 0;
    std::unique_ptr<uint8_t[]> pixels;
};

namespace mv {
namespace {

using LivePictures = LiveRecords<MVPicture>;

// ---- Drawing ----

// Walks start + floor(i * count / extent) for i = first, first + 1, ...
// without a division a step (count, extent > 0; all products fit 64 bits).
class SampleWalk {
public:
    SampleWalk(int64_t start, int64_t count, int64_t extent, int64_t first)
        : value_(start + first * count / extent), rest_(first * count % extent), whole_(count / extent),
          part_(count % extent), extent_(extent) {}
    int64_t value() const { return value_; }
    void next() {
        value_ += whole_;
        rest_ += part_;
        if (rest_ >= extent_) {
            ++value_;
            rest_ -= extent_;
        }
    }

private:
    int64_t value_, rest_, whole_, part_, extent_;
};

// How the pixels of one raster line are read from a source line.
enum class LineKind {
    Packed,        // consecutive pixels of a packed line, through a packed kernel
    GatherGrey,    // any mono columns
    GatherTriple,  // any columns of interleaved three-byte pixels
    GatherColour,  // any columns and steps
};

// Column i' of the drawn part is at line + offsets[i'] (plane 0; for
// GatherTriple the pixel's lowest byte); a raster pixel's bytes come from the
// planes at planeOffsets (GatherColour).
struct LinePlan {
    LineKind kind = LineKind::GatherColour;
    std::vector<ptrdiff_t> offsets;
    ptrdiff_t planeOffsets[3] = {0, 0, 0};
    PackedRow packed = nullptr;
    bool reverse = false;
    ptrdiff_t lastPixel = 0;  // GatherTriple: offset of the line's last pixel
};

LinePlan planLine(const MVImage* image, int32_t order, const SourceArea& from, int64_t w, int64_t i0,
                  int32_t n, const PackedKernels& kernels) {
    LinePlan plan;
    // Interleaved three-byte pixels: in memory planes 0, 1, 2 (planeInc 1) or
    // 2, 1, 0, so the lowest byte is plane 0 or plane 2.
    const bool triple = image->planes == 3 && image->xInc == 3 && (image->planeInc == 1 || image->planeInc == -1);
    const ptrdiff_t low = triple && image->planeInc < 0 ? -2 : 0;
    plan.offsets.resize(static_cast<size_t>(n));
    SampleWalk column(from.left, from.width, w, i0);
    for (int32_t k = 0; k < n; ++k, column.next())
        plan.offsets[static_cast<size_t>(k)] = static_cast<ptrdiff_t>(column.value() * image->xInc) + low;
    const bool oneToOne = from.width == w;  // then the columns are consecutive
    if (image->planes == 1) {
        plan.kind = oneToOne && image->xInc == 1 ? LineKind::Packed : LineKind::GatherGrey;
        plan.packed = kernels.grey;
    } else if (triple) {
        // The raster's order is the memory order for planeInc -1 into BGRX
        // and planeInc 1 into RGBX; otherwise the bytes are reversed.
        plan.reverse = (image->planeInc == -1) != (order == MV_RASTER_BGRX);
        plan.kind = oneToOne ? LineKind::Packed : LineKind::GatherTriple;
        plan.packed = plan.reverse ? kernels.reversed : kernels.triple;
        plan.lastPixel = static_cast<ptrdiff_t>(image->width - 1) * 3 + low;
    } else {
        // Raster byte k shows plane 2 - k (BGRX) or plane k (RGBX).
        for (int k = 0; k < 3; ++k)
            plan.planeOffsets[k] = static_cast<ptrdiff_t>(order == MV_RASTER_BGRX ? 2 - k : k) * image->planeInc;
    }
    return plan;
}

// Asks for the cache lines of line[low] ... line[high + 3] (a hint only).
void prefetchSpan(const uint8_t* line, ptrdiff_t low, ptrdiff_t high) {
    for (ptrdiff_t o = low; o <= high + 3; o += 64) __builtin_prefetch(line + o);
}

constexpr int32_t kGatherPiece = 512;
constexpr int64_t kStreamBytes = int64_t{16} << 20;

void drawLine(const LinePlan& plan, const uint8_t* line, uint8_t* out, int32_t n) {
    switch (plan.kind) {
        case LineKind::Packed: plan.packed(line + plan.offsets.front(), out, n); return;
        case LineKind::GatherGrey:
            // The grey bytes are gathered a piece at a time into a buffer
            // that stays in the first-level cache, then spread by the kernel.
            for (int32_t k = 0; k < n; k += kGatherPiece) {
                const int32_t m = std::min(kGatherPiece, n - k);
                uint8_t grey[kGatherPiece];
                gatherBytesRow(line, plan.offsets.data() + k, grey, m);
                plan.packed(grey, out + 4 * static_cast<ptrdiff_t>(k), m);
            }
            return;
        case LineKind::GatherTriple:
            gatherTripleRow(line, plan.offsets.data(), plan.lastPixel, plan.reverse, out, n);
            return;
        case LineKind::GatherColour:
            gatherColourRow(line, plan.offsets.data(), plan.planeOffsets, out, n);
            return;
    }
}

}  // namespace

int32_t checkRaster(const MVRaster* raster) {
    if (raster == nullptr || raster->width < 0 || raster->height < 0) return MV_ERR_PARAMETERS;
    if (raster->pixels == nullptr && raster->width > 0 && raster->height > 0) return MV_ERR_PARAMETERS;
    if (int64_t{raster->stride} < 4 * int64_t{raster->width}) return MV_ERR_PARAMETERS;
    if (raster->order != MV_RASTER_BGRX && raster->order != MV_RASTER_RGBX) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t drawImage(const MVImage* image, const MVRaster* raster, SourceArea from, RasterArea to) {
    if (int32_t rc = checkRaster(raster)) return rc;
    if (image->planes != 1 && image->planes != 3) return MV_ERR_DIMENSIONS;
    const int64_t x = to.x, y = to.y, w = to.width, h = to.height;
    if (w <= 0 || h <= 0) return MV_OK;
    // The part of the destination inside the raster, as i0 <= i < i1 and
    // j0 <= j < j1; the mapping stays that of the whole destination.
    const int64_t i0 = std::max<int64_t>(0, -x), i1 = std::min<int64_t>(w, raster->width - x);
    const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(h, raster->height - y);
    if (i0 >= i1 || j0 >= j1) return MV_OK;
    const auto n = static_cast<int32_t>(i1 - i0);
    const size_t lineBytes = static_cast<size_t>(n) * 4;
    // Results far larger than the caches are written around them, by the
    // packed kernels only (each line is then drawn, never copied from the
    // line above, which would have to come back from memory).
    const DisplayKernels& kernels = displayKernels();
    const bool stream = from.width == w && static_cast<int64_t>(lineBytes) * (j1 - j0) >= kStreamBytes;
    const LinePlan plan = planLine(image, raster->order, from, w, i0, n, stream ? kernels.streamed : kernels.cached);
    const bool copyRepeats = !(stream && plan.kind == LineKind::Packed);
    int64_t previous = -1;
    SampleWalk source(from.top, from.height, h, j0), ahead(from.top, from.height, h, j0 + 1);
    const auto [spanLow, spanHigh] = std::minmax(plan.offsets.front(), plan.offsets.back());
    for (int64_t j = j0; j < j1; ++j, source.next(), ahead.next()) {
        uint8_t* out = raster->pixels + static_cast<ptrdiff_t>(y + j) * raster->stride +
                       static_cast<ptrdiff_t>(x + i0) * 4;
        const int64_t line = source.value();
        // The source line after this one is fetched while this one is drawn:
        // lines far apart in memory defeat the processor's own prefetching.
        if (j + 1 < j1 && ahead.value() != line)
            prefetchSpan(image->data + static_cast<ptrdiff_t>(ahead.value()) * image->yInc, spanLow, spanHigh);
        // A line that shows the same source line as the one above is a copy of
        // it (the stride is at least the drawn width, so the two never overlap).
        if (line == previous && copyRepeats)
            std::memcpy(out, out - raster->stride, lineBytes);
        else
            drawLine(plan, image->data + static_cast<ptrdiff_t>(line) * image->yInc, out, n);
        previous = line;
    }
    if (stream) kernels.finish();
    return MV_OK;
}

namespace {

// ---- The draw exports' checks ----

// None counts as not registered here; then the image must have pixels and a
// width and height above 0.
int32_t checkDrawnImage(const MVImage* image) {
    if (!IsRegisteredImage(image)) return MV_ERR_INTERNAL;
    if (image->data == nullptr || image->width <= 0 || image->height <= 0) return MV_ERR_PARAMETERS;
    return MV_OK;
}

int32_t imageToRaster(const MVImage* image, const MVRaster* raster, RasterArea to) {
    if (int32_t rc = checkDrawnImage(image)) return rc;
    return drawImage(image, raster, {0, 0, image->width, image->height}, to);
}

// The rectangle has inclusive bounds inside the image and no whole-image
// default: 0, 0, 0, 0 is pixel (0, 0).
int32_t imageAreaToRaster(const MVImage* image, const MVRaster* raster, int32_t left, int32_t top,
                          int32_t right, int32_t bottom, RasterArea to) {
    if (int32_t rc = checkDrawnImage(image)) return rc;
    if (left < 0 || left > right || right >= image->width || top < 0 || top > bottom || bottom >= image->height)
        return MV_ERR_PARAMETERS;
    return drawImage(image, raster, {left, top, right - left + 1, bottom - top + 1}, to);
}

// ---- Pictures ----

bool isPicture(const MVPicture* picture) { return LivePictures::contains(picture); }

void dropReference(MVPicture* picture) {
    if (--picture->references > 0) return;
    LivePictures::remove(picture);
    delete picture;
}

// Holds one reference to a live picture and drops it when it goes.
class PictureReference {
public:
    explicit PictureReference(MVPicture* picture) : picture_(picture) {}
    PictureReference(const PictureReference&) = delete;
    PictureReference& operator=(const PictureReference&) = delete;
    ~PictureReference() {
        if (picture_ != nullptr) dropReference(picture_);
    }
    MVPicture* get() const { return picture_; }

private:
    MVPicture* picture_;
};

MVRaster rasterOf(MVPicture* picture) {
    return {picture->pixels.get(), picture->width, picture->height, 4 * picture->width, MV_RASTER_BGRX};
}

// The checks of an image that becomes a picture: CheckImage, then (when a
// variable is to receive it) the variable, then the plane count, then a size
// whose stride and pixel bytes fit 32 bits.
int32_t checkPictureSource(const MVImage* image, bool variableGiven, int32_t& bytes) {
    if (int32_t rc = CheckImage(image)) return rc;
    if (!variableGiven) return MV_ERR_PARAMETERS;
    if (image->planes != 1 && image->planes != 3) return MV_ERR_DIMENSIONS;
    int32_t stride = 0;
    if (image->width < 0 || image->height < 0 || !checkedMul(4, image->width, stride) ||
        !checkedMul(stride, image->height, bytes))
        return MV_ERR_DIMENSIONS;
    return MV_OK;
}

// A new live picture of a checked image, holding one reference.
MVPicture* makePicture(const MVImage* image, int32_t bytes) {
    auto picture = std::make_unique<MVPicture>();
    picture->width = image->width;
    picture->height = image->height;
    picture->pixels = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bytes));
    const MVRaster raster = rasterOf(picture.get());
    drawImage(image, &raster, {0, 0, image->width, image->height}, {0, 0, image->width, image->height});
    LivePictures::add(picture.get());
    return picture.release();
}

int32_t imageToPicture(const MVImage* image, MVPicture** variable) {
    int32_t bytes = 0;
    if (int32_t rc = checkPictureSource(image, variable != nullptr, bytes)) return rc;
    *variable = makePicture(image, bytes);
    return MV_OK;
}

int32_t pictureRaster(MVPicture* picture, MVRaster* raster) {
    if (picture == nullptr) return MV_ERR_PARAMETERS;
    if (!isPicture(picture)) return MV_ERR_INTERNAL;
    if (raster == nullptr) return MV_ERR_PARAMETERS;
    *raster = rasterOf(picture);
    return MV_OK;
}

int32_t retainPicture(MVPicture* picture) {
    if (picture == nullptr) return MV_ERR_PARAMETERS;
    if (!isPicture(picture)) return MV_ERR_INTERNAL;
    ++picture->references;
    return MV_OK;
}

// As for images: none is nothing to do; a stale handle is cleared, not freed.
int32_t releasePicture(MVPicture** variable) {
    if (variable == nullptr) return MV_ERR_PARAMETERS;
    MVPicture* picture = std::exchange(*variable, nullptr);
    if (picture == nullptr) return MV_OK;
    if (!isPicture(picture)) return MV_ERR_INTERNAL;
    dropReference(picture);
    return MV_OK;
}

// ---- Clipboard ----

// The one library-wide setting of this family.
struct ClipboardSink {
    MVClipboardSink call = nullptr;
    void* context = nullptr;
};
ClipboardSink& clipboardSink() {
    static ClipboardSink sink;
    return sink;
}

// The sink borrows the picture for the call; the library's reference goes
// when the call returns, whatever it returned.
int32_t imageToClipboard(const MVImage* image, void* window) {
    int32_t bytes = 0;
    if (int32_t rc = checkPictureSource(image, true, bytes)) return rc;
    const ClipboardSink sink = clipboardSink();
    if (sink.call == nullptr) return MV_ERR_OTHER;
    PictureReference picture(makePicture(image, bytes));
    return sink.call(sink.context, window, picture.get()) == 0 ? MV_OK : MV_ERR_OTHER;
}

}  // namespace
}  // namespace mv

using namespace mv;

extern "C" {

MV_API int32_t MV_ImageTohDC(MVImage* image, MVRaster* dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    return guarded([&] { return imageToRaster(image, dc, {x, y, width, height}); });
}

MV_API int32_t MV_ImageAreaTohDC(MVImage* image, MVRaster* dc, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t x, int32_t y, int32_t width, int32_t height) {
    return guarded([&] { return imageAreaToRaster(image, dc, left, top, right, bottom, {x, y, width, height}); });
}

MV_API int32_t MV_ImageToPicture(MVImage* image, MVPicture** picture) {
    return guarded([&] { return imageToPicture(image, picture); });
}

MV_API int32_t MV_ImageToClipboard(MVImage* image, void* window) {
    return guarded([&] { return imageToClipboard(image, window); });
}

MV_API int32_t MV_SetClipboardSink(MVClipboardSink sink, void* context) {
    return guarded([&] {
        clipboardSink() = {sink, context};
        return MV_OK;
    });
}

MV_API int32_t MV_GetPictureRaster(MVPicture* picture, MVRaster* raster) {
    return guarded([&] { return pictureRaster(picture, raster); });
}

MV_API int32_t MV_RetainPicture(MVPicture* picture) {
    return guarded([&] { return retainPicture(picture); });
}

MV_API int32_t MV_ReleasePicture(MVPicture** picture) {
    return guarded([&] { return releasePicture(picture); });
}

}  // extern "C"
