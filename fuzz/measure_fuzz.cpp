// measure_fuzz.cpp: the measurement exports on small images of fuzzed pixels
// with fuzzed rectangles, ring thicknesses, percentages, separations, band
// heights and caller histograms; nothing may read outside an image, overflow
// or divide by zero.
#include "morvane.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Reads the input front to back; past its end every value is 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
        return static_cast<int32_t>(v);
    }
    // A coordinate near the range 0 ... limit - 1, sometimes just outside it,
    // sometimes any 32-bit value.
    int32_t coordinate(int32_t limit) {
        const uint8_t mode = byte();
        if (mode >= 250) return word();
        return static_cast<int32_t>(mode % (limit + 2)) - 1;
    }
    const uint8_t* rest(size_t& n) const {
        n = pos_ < size_ ? size_ - pos_ : 0;
        return data_ + pos_;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// An image of the library's layout filled from `pixels` (cycled), or zeros.
MVImage* makeImage(int32_t width, int32_t height, int32_t planes, const uint8_t* pixels, size_t n,
                   size_t offset) {
    MVImage* image = nullptr;
    MV_CreateImage(&image, width, height, planes);
    // The lowest byte of each line: plane 0 is the last byte of a pixel.
    uint8_t* lines = image->data + (planes - 1) * image->planeInc;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * planes; ++x)
            lines[y * image->yInc + x] = n ? pixels[(offset + static_cast<size_t>(y * width * planes + x)) % n] : 0;
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const int32_t width = in.byte() % 48 + 1, height = in.byte() % 40 + 1;
    const int32_t planes = in.byte() & 1 ? 3 : 1;
    const int32_t left = in.coordinate(width), top = in.coordinate(height);
    const int32_t right = in.coordinate(width), bottom = in.coordinate(height);
    const int32_t thickness = in.byte() & 1 ? in.word() : in.byte() % 24;
    const int32_t leftPct = in.word(), rightPct = in.word();
    const int32_t row = in.coordinate(height), startX = in.coordinate(width), endX = in.coordinate(width);
    const int32_t minContrast = static_cast<int8_t>(in.byte());
    const int32_t separation = in.byte() & 1 ? in.word() : static_cast<int8_t>(in.byte());
    const int32_t bandHeight = in.byte() & 1 ? in.word() : static_cast<int8_t>(in.byte());
    const int32_t secondWidth = in.byte() % 64 + 1;
    int32_t callerHist[256];
    for (int32_t& bin : callerHist) bin = in.byte() & 1 ? in.word() : in.byte();
    size_t n = 0;
    const uint8_t* pixels = in.rest(n);

    MVImage* image = makeImage(width, height, planes, pixels, n, 0);
    MVImage* second = makeImage(secondWidth, 2, planes, pixels, n, 7);
    int32_t hist[256], outs[6];
    double value = 0;
    MV_HistogramROI(image, left, top, right, bottom, hist);
    MV_HistogramEllipse(image, left, top, right, bottom, hist);
    MV_HistogramAnnulus(image, left, top, right, bottom, thickness, hist);
    MV_HistogramInfo(hist, leftPct, rightPct, &outs[0], &outs[1], &outs[2], &outs[3], &outs[4], &outs[5]);
    MV_HistogramInfo(callerHist, leftPct, rightPct, &outs[0], &outs[1], &outs[2], &outs[3], &outs[4], &outs[5]);
    MV_HistogramInfoROI(image, left, top, right, bottom, leftPct, rightPct, &outs[0], &outs[1], &outs[2], &outs[3],
                        &outs[4]);
    MV_HistogramInfoEllipse(image, left, top, right, bottom, leftPct, rightPct, &outs[0], &outs[1], &outs[2],
                            &outs[3], &outs[4]);
    MV_HistogramInfoAnnulus(image, left, top, right, bottom, thickness, leftPct, rightPct, &outs[0], &outs[1],
                            &outs[2], &outs[3], &outs[4]);
    MV_AnnularContrast(image, left, top, right, bottom, thickness, &outs[0]);
    MV_FindEdge(image, row, startX, endX, minContrast, separation, &outs[0], &outs[1]);
    MV_FindThreshold(image, left, top, right, bottom, &outs[0]);
    MV_LinearCorrelation(image, second, &outs[0], &value);
    MV_LinearCorrelation(second, image, &outs[0], &value);
    MV_Correlate1(image, second, &value);
    MV_Correlate3(image, second, &value);
    MV_Correlate3(second, image, &value);
    MV_AutoBand(image, bandHeight, &outs[0]);
    for (auto project : {MV_ProjectH, MV_ProjectV}) {
        MVImage* dst = nullptr;
        project(image, &dst, left, top, right, bottom);
        // Again into the same destination, then into a plotted one of the
        // produced length, and into the source itself.
        project(image, &dst, left, top, right, bottom);
        if (dst != nullptr && dst->data != nullptr) {
            MVImage* plotted = nullptr;
            MV_CreateImage(&plotted, dst->width, 257, planes);
            project(image, &plotted, left, top, right, bottom);
            MV_DeleteImage(&plotted);
        }
        MVImage* self = image;
        project(image, &self, left, top, right, bottom);
        MV_DeleteImage(&dst);
    }
    MV_DeleteImage(&second);
    MV_DeleteImage(&image);
    return 0;
}
