// bmp_writer.cpp: the uncompressed BMP file that the library writes: 14-byte
// file header, 40-byte information header, grey-ramp colour table, pixel rows.
#include "io/image_files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace mv {
namespace {

constexpr uint32_t kPixelsPerMetre = 4375;

void putU16le(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

// Entry i holds the four bytes i, i, i, i; made on the first save and kept.
const std::array<uint8_t, 1024>& greyRamp() {
    static const std::array<uint8_t, 1024> table = [] {
        std::array<uint8_t, 1024> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i / 4);
        return t;
    }();
    return table;
}

// The file and information headers for the picture held by `copy`; its
// buffer is exactly the padded pixel rows.
std::array<uint8_t, 54> bitmapHeaders(const MVImage* copy) {
    const auto imageSize = static_cast<uint32_t>(copy->bufferSize);
    const auto bits = static_cast<uint32_t>(8 * copy->planes);
    std::array<uint8_t, 54> h{};
    h[0] = 'B';
    h[1] = 'M';
    putU32le(&h[2], imageSize + kBitmapPixelStart);
    putU32le(&h[10], kBitmapPixelStart);
    putU32le(&h[14], 40);
    putU32le(&h[18], static_cast<uint32_t>(copy->width));
    putU32le(&h[22], static_cast<uint32_t>(copy->height));
    putU16le(&h[26], 1);
    putU16le(&h[28], bits);
    putU32le(&h[30], 0);
    putU32le(&h[34], imageSize);
    putU32le(&h[38], kPixelsPerMetre);
    putU32le(&h[42], kPixelsPerMetre);
    putU32le(&h[46], bits <= 8 ? 256 : 0);
    putU32le(&h[50], 0);
    return h;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int32_t writeBitmapFile(const MVImage* copy, const char* name) {
    const std::array<uint8_t, 54> headers = bitmapHeaders(copy);
    const std::array<uint8_t, 1024>& ramp = greyRamp();
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return MV_ERR_OTHER;
    std::unique_ptr<std::FILE, FileCloser> closer(file);
    const auto pixelBytes = static_cast<size_t>(copy->bufferSize);
    if (std::fwrite(headers.data(), 1, headers.size(), file) != headers.size() ||
        std::fwrite(ramp.data(), 1, ramp.size(), file) != ramp.size() ||
        std::fwrite(copy->data, 1, pixelBytes, file) != pixelBytes)
        return MV_ERR_OTHER;
    // A write that fails only when the buffered bytes reach the disk shows at
    // the close.
    if (std::fclose(closer.release()) != 0) return MV_ERR_OTHER;
    return MV_OK;
}

}  // namespace mv
