// bmp_reader.cpp: the BMP decoder: palettised (1, 4, 8 bits, RLE8 and RLE4),
// 16-bit (5-5-5 or bit fields), 24- and 32-bit files, bottom-up or top-down.
#include "picture_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mv {
namespace {

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

constexpr size_t kFileHeaderSize = 14;

// One colour channel of a bit-field pixel.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A mask must be one non-empty run of bits inside the pixel.
    bool set(uint32_t m, int pixelBits) {
        if (m == 0 || (pixelBits < 32 && (m >> pixelBits) != 0)) return false;
        shift = std::countr_zero(m);
        const uint32_t run = m >> shift;
        if ((run & (run + 1)) != 0) return false;
        bits = std::popcount(run);
        mask = m;
        return true;
    }
    // The channel with `target` bits: extra low bits are dropped, missing low
    // bits repeat the high ones (so full scale stays full scale).
    uint32_t take(uint32_t pixel, int target) const {
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= target) return v >> (bits - target);
        uint32_t out = 0;
        for (int filled = 0; filled < target;) {
            const int n = std::min(bits, target - filled);
            out = out << n | v >> (bits - n);
            filled += n;
        }
        return out;
    }
};

struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int32_t bits = 0;
    uint32_t compression = kRgb;
    Channel red, green, blue;
    uint32_t paletteCount = 0;  // entries present in the file
    size_t dataOffset = 0;
};

bool validDepth(uint32_t compression, int32_t bits) {
    switch (compression) {
        case kRgb: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kRle8: return bits == 8;
        case kRle4: return bits == 4;
        case kBitFields:
        case kAlphaBitFields: return bits == 16 || bits == 32;
        default: return false;
    }
}

bool readHeader(const ByteReader& r, BmpHeader& h) {
    uint32_t offset = 0, headerSize = 0;
    if (!r.u32le(10, offset) || !r.u32le(14, headerSize)) return false;
    if (!r.has(kFileHeaderSize, headerSize)) return false;
    uint16_t planes = 0, bits = 0;
    uint32_t coloursUsed = 0;
    size_t entrySize = 4;
    if (headerSize == 12) {
        // The oldest header: 16-bit unsigned sizes, 3-byte palette entries.
        uint16_t w = 0, hgt = 0;
        if (!r.u16le(18, w) || !r.u16le(20, hgt) || !r.u16le(22, planes) || !r.u16le(24, bits))
            return false;
        h.width = w;
        h.height = hgt;
        entrySize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        int32_t w = 0, hgt = 0;
        if (!r.i32le(18, w) || !r.i32le(22, hgt) || !r.u16le(26, planes) || !r.u16le(28, bits) ||
            !r.u32le(30, h.compression) || !r.u32le(46, coloursUsed))
            return false;
        h.width = w;
        h.height = hgt;
        if (hgt < 0) {
            h.topDown = true;
            h.height = -int64_t{hgt};
        }
    } else {
        return false;
    }
    h.bits = bits;
    if (planes != 1 || !validDepth(h.compression, h.bits)) return false;
    if (h.width <= 0 || h.height <= 0) return false;
    // Compressed rows are always stored bottom line first.
    if (h.topDown && (h.compression == kRle8 || h.compression == kRle4)) return false;

    size_t paletteStart = kFileHeaderSize + headerSize;
    uint32_t masks[3] = {0, 0, 0};
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        // The masks follow a 40-byte header and are part of every longer one.
        if (!r.u32le(54, masks[0]) || !r.u32le(58, masks[1]) || !r.u32le(62, masks[2])) return false;
        if (headerSize == 40) paletteStart += h.compression == kAlphaBitFields ? 16 : 12;
    } else if (h.bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (h.bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    if (h.bits >= 16 && h.bits != 24 &&
        (!h.red.set(masks[0], h.bits) || !h.green.set(masks[1], h.bits) ||
         !h.blue.set(masks[2], h.bits)))
        return false;

    if (offset < paletteStart || offset >= r.size()) return false;
    if (h.bits <= 8) {
        const uint32_t most = 1u << h.bits;
        const size_t room = (offset - paletteStart) / entrySize;
        if (coloursUsed == 0) {
            // No count given: the full palette, or as many entries as the
            // writer placed before the pixels.
            h.paletteCount = static_cast<uint32_t>(std::min<size_t>(most, room));
        } else {
            h.paletteCount = std::min(coloursUsed, most);
            if (h.paletteCount > room) return false;
        }
    }
    h.dataOffset = offset;
    return true;
}

bool indicesInPalette(const uint8_t* row, int64_t width, int32_t bits, uint32_t count) {
    if (bits == 8) {
        for (int64_t x = 0; x < width; ++x)
            if (row[x] >= count) return false;
        return true;
    }
    const int perByte = 8 / bits;
    const uint32_t valueMask = (1u << bits) - 1;
    for (int64_t x = 0; x < width; ++x) {
        const int shift = 8 - bits * static_cast<int>(x % perByte + 1);
        if (((row[x / perByte] >> shift) & valueMask) >= count) return false;
    }
    return true;
}

// One file row of 16-bit pixels with arbitrary masks into 5-5-5 words.
void bitFieldsRow16(const uint8_t* s, uint8_t* d, int64_t width, const BmpHeader& h) {
    for (int64_t x = 0; x < width; ++x) {
        const uint32_t px = static_cast<uint32_t>(s[2 * x] | s[2 * x + 1] << 8);
        const uint32_t out = h.red.take(px, 5) << 10 | h.green.take(px, 5) << 5 | h.blue.take(px, 5);
        d[2 * x] = static_cast<uint8_t>(out);
        d[2 * x + 1] = static_cast<uint8_t>(out >> 8);
    }
}

// One file row of 32-bit pixels with arbitrary masks into blue, green, red, 0.
void bitFieldsRow32(const uint8_t* s, uint8_t* d, int64_t width, const BmpHeader& h) {
    for (int64_t x = 0; x < width; ++x, s += 4, d += 4) {
        const uint32_t px = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                            static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
        d[0] = static_cast<uint8_t>(h.blue.take(px, 8));
        d[1] = static_cast<uint8_t>(h.green.take(px, 8));
        d[2] = static_cast<uint8_t>(h.red.take(px, 8));
        d[3] = 0;
    }
}

bool decodeUncompressed(const ByteReader& r, const BmpHeader& h, DecodedBitmap& out,
                        const PictureLimits& limits) {
    const int64_t fileRow = (h.width * h.bits + 31) / 32 * 4;
    // The pixels must all be in the file before anything is allocated, so
    // the bitmap is never larger than the file.
    if (h.height > static_cast<int64_t>(r.size() - h.dataOffset) / fileRow) return false;
    if (!allocateBitmap(out, h.width, h.height, h.bits, limits)) return false;
    const bool plain16 = h.bits == 16 && h.red.mask == 0x7C00 && h.green.mask == 0x03E0 &&
                         h.blue.mask == 0x001F;
    const bool plain32 = h.bits == 32 && h.red.mask == 0xFF0000 && h.green.mask == 0xFF00 &&
                         h.blue.mask == 0xFF;
    const size_t rowBytes = static_cast<size_t>(fileRow);
    for (int64_t i = 0; i < h.height; ++i) {
        const uint8_t* s = r.span(h.dataOffset + static_cast<size_t>(i) * rowBytes, rowBytes);
        if (s == nullptr) return false;
        uint8_t* d = out.row(static_cast<int32_t>(h.topDown ? h.height - 1 - i : i));
        if (h.bits == 16 && !plain16) {
            bitFieldsRow16(s, d, h.width, h);
            std::fill(d + 2 * h.width, d + rowBytes, uint8_t{0});
        } else if (h.bits == 32 && !plain32) {
            bitFieldsRow32(s, d, h.width, h);
        } else {
            std::memcpy(d, s, rowBytes);
        }
        if (h.bits <= 8 && !indicesInPalette(d, h.width, h.bits, h.paletteCount)) return false;
    }
    return true;
}

// Run-length coded rows (bottom line first): pairs (count, value) and escapes
// 0,0 end of line, 0,1 end of bitmap, 0,2,dx,dy move, 0,n absolute run of n
// (padded to an even byte count). Pixels that no run reaches stay index 0.
bool decodeRunLength(const ByteReader& r, const BmpHeader& h, DecodedBitmap& out,
                     const PictureLimits& limits) {
    if (!allocateBitmap(out, h.width, h.height, h.bits, limits)) return false;
    for (int32_t y = 0; y < out.height; ++y) std::memset(out.row(y), 0, static_cast<size_t>(out.bytesPerRow));
    const bool four = h.bits == 4;
    int64_t x = 0, y = 0;
    auto put = [&](int64_t column, uint32_t value) {
        if (value >= h.paletteCount) return false;
        uint8_t* row = out.row(static_cast<int32_t>(y));
        if (!four) {
            row[column] = static_cast<uint8_t>(value);
        } else if (column % 2 == 0) {
            row[column / 2] = static_cast<uint8_t>((row[column / 2] & 0x0F) | value << 4);
        } else {
            row[column / 2] = static_cast<uint8_t>((row[column / 2] & 0xF0) | value);
        }
        return true;
    };
    size_t pos = h.dataOffset;
    for (;;) {
        uint8_t count = 0, value = 0;
        // Data that ends without the end-of-bitmap mark is accepted only once
        // every line has been reached.
        if (!r.u8(pos, count) || !r.u8(pos + 1, value)) return y >= h.height;
        pos += 2;
        if (count > 0) {
            if (y >= h.height || x + count > h.width) return false;
            for (int i = 0; i < count; ++i) {
                const uint32_t v = four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
                if (!put(x + i, v)) return false;
            }
            x += count;
            continue;
        }
        if (value == 0) {
            x = 0;
            y = std::min(y + 1, h.height);
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            uint8_t dx = 0, dy = 0;
            if (!r.u8(pos, dx) || !r.u8(pos + 1, dy)) return false;
            pos += 2;
            x += dx;
            y += dy;
            if (x > h.width || y >= h.height) return false;
        } else {
            const size_t bytes = four ? (value + 1u) / 2 : value;
            const uint8_t* s = r.span(pos, bytes);
            if (s == nullptr || y >= h.height || x + value > h.width) return false;
            for (int i = 0; i < value; ++i) {
                const uint32_t v = four ? (i % 2 == 0 ? s[i / 2] >> 4 : s[i / 2] & 0x0F) : s[i];
                if (!put(x + i, v)) return false;
            }
            x += value;
            pos += (bytes + 1) & ~size_t{1};
        }
    }
}

}  // namespace

bool decodeBmp(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits) {
    BmpHeader header;
    if (!readHeader(bytes, header)) return false;
    if (header.compression == kRle8 || header.compression == kRle4)
        return decodeRunLength(bytes, header, out, limits);
    return decodeUncompressed(bytes, header, out, limits);
}

}  // namespace mv
