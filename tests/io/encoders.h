// encoders.h: test helpers that make picture files: JPEG and PNG through the
// reference encoders, BMP files composed byte by byte, and file plumbing.
// Header-only, as the test build compiles only test files. The reference
// codecs report errors by longjmp, so each session runs in a function that
// owns nothing.
#pragma once

#include "morvane.h"

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace mvtest {

// A PNG from rows already packed as the format stores them (before filtering),
// top down. colourType and bitDepth as the format numbers them.
struct PngSpec {
    int32_t width = 0, height = 0;
    int colourType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> palette;       // red, green, blue triples
    std::vector<uint8_t> transparency;  // tRNS chunk content, when not empty
};

// BMP file layout for composing test files. Pixel bytes are given whole
// (rows, padding and all, in file order).
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 0, height = 0;
    uint16_t bits = 8;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries
    std::vector<uint32_t> masks;    // red, green, blue (and alpha) for bit fields
    std::vector<uint8_t> pixels;
};

// Rows of a bottom-up (or top-down) uncompressed BMP, padded to 4 bytes, from
// the bytes of pixel (x, y) in file order.
template <class Fn>
std::vector<uint8_t> bmpRows(int32_t width, int32_t height, int32_t bytesPerPixel, bool topDown,
                             Fn pixelBytes) {
    const size_t row = (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<uint8_t> out(row * static_cast<size_t>(height), 0);
    for (int32_t i = 0; i < height; ++i) {
        const int32_t y = topDown ? i : height - 1 - i;
        for (int32_t x = 0; x < width; ++x) {
            const std::vector<uint8_t> px = pixelBytes(x, y);
            for (int32_t b = 0; b < bytesPerPixel; ++b)
                out[static_cast<size_t>(i) * row + static_cast<size_t>(x) * bytesPerPixel + b] = px[b];
        }
    }
    return out;
}

namespace detail {

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

struct JpegEncodeJob {
    jpeg_compress_struct info;
    JpegFailure error;
    unsigned char* out;
    unsigned long size;
};

inline bool runJpegEncode(JpegEncodeJob* job, int32_t width, int32_t height, int32_t components,
                   const uint8_t* samples, int quality, bool progressive,
                   const std::vector<jpeg_scan_info>* scans) {
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = detail::jpegFail;
    if (setjmp(job->error.jump)) return false;
    jpeg_create_compress(&job->info);
    jpeg_mem_dest(&job->info, &job->out, &job->size);
    job->info.image_width = static_cast<JDIMENSION>(width);
    job->info.image_height = static_cast<JDIMENSION>(height);
    job->info.input_components = components;
    job->info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&job->info);
    if (scans != nullptr) {
        job->info.scan_info = scans->data();
        job->info.num_scans = static_cast<int>(scans->size());
    }
    jpeg_start_compress(&job->info, TRUE);
    while (job->info.next_scanline < job->info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples) +
                       static_cast<size_t>(job->info.next_scanline) * static_cast<size_t>(width * components);
        jpeg_write_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_compress(&job->info);
    return true;
}

struct JpegDecodeJob {
    jpeg_decompress_struct info;
    JpegFailure error;
};

inline bool runJpegHeader(JpegDecodeJob* job, const std::vector<uint8_t>* file) {
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = detail::jpegFail;
    if (setjmp(job->error.jump)) return false;
    jpeg_create_decompress(&job->info);
    jpeg_mem_src(&job->info, file->data(), static_cast<unsigned long>(file->size()));
    jpeg_read_header(&job->info, TRUE);
    job->info.out_color_space = job->info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&job->info);
    return true;
}

inline bool runJpegRows(JpegDecodeJob* job, uint8_t* out) {
    if (setjmp(job->error.jump)) return false;
    const size_t stride = static_cast<size_t>(job->info.output_width) * job->info.output_components;
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW row = out + job->info.output_scanline * stride;
        jpeg_read_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_decompress(&job->info);
    return true;
}

[[noreturn]] inline void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void pngQuiet(png_structp, png_const_charp) {}
inline void pngAppend(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
inline void pngFlush(png_structp) {}

inline bool runPngEncode(png_structp png, png_infop info, const PngSpec* recipe, std::vector<uint8_t>* out,
                  png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, detail::pngAppend, detail::pngFlush);
    // The encoder writes what it is given, even indices beyond the palette.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe->width), static_cast<png_uint_32>(recipe->height),
                 recipe->bitDepth, recipe->colourType,
                 recipe->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!recipe->palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(recipe->palette.data()),
                     static_cast<int>(recipe->palette.size() / 3));
    if (!recipe->transparency.empty()) {
        if (recipe->colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, recipe->transparency.data(),
                         static_cast<int>(recipe->transparency.size()), nullptr);
        } else {
            png_color_16 colour{};
            colour.gray = recipe->transparency[0];
            colour.red = recipe->transparency[0];
            colour.green = recipe->transparency.size() > 1 ? recipe->transparency[1] : 0;
            colour.blue = recipe->transparency.size() > 2 ? recipe->transparency[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace detail

// A JPEG of `components` (1 grey, 3 red-green-blue) samples per pixel, rows
// top down; empty on failure.
// `scans`, when given, is the file's own scan script.
inline std::vector<uint8_t> encodeJpeg(int32_t width, int32_t height, int32_t components,
                                const std::vector<uint8_t>& samples, int quality,
                                       bool progressive = false,
                                       const std::vector<jpeg_scan_info>* scans = nullptr) {
    detail::JpegEncodeJob job{};
    const bool ok = detail::runJpegEncode(&job, width, height, components, samples.data(), quality,
                                          progressive, scans);
    std::vector<uint8_t> file;
    if (ok) file.assign(job.out, job.out + job.size);
    jpeg_destroy_compress(&job.info);
    std::free(job.out);
    return file;
}

// The reference decode of a JPEG: samples top down, red-green-blue or grey.
inline std::vector<uint8_t> decodeJpegReference(const std::vector<uint8_t>& file, int32_t& width,
                                         int32_t& height, int32_t& components) {
    detail::JpegDecodeJob job{};
    std::vector<uint8_t> samples;
    if (detail::runJpegHeader(&job, &file)) {
        width = static_cast<int32_t>(job.info.output_width);
        height = static_cast<int32_t>(job.info.output_height);
        components = job.info.output_components;
        samples.resize(static_cast<size_t>(width) * height * components);
        if (!detail::runJpegRows(&job, samples.data())) samples.clear();
    }
    jpeg_destroy_decompress(&job.info);
    return samples;
}

// A PNG of the recipe's rows; empty on failure.
inline std::vector<uint8_t> encodePng(const PngSpec& recipe) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::pngFail, detail::pngQuiet);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (const auto& row : recipe.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    std::vector<uint8_t> out;
    if (!detail::runPngEncode(png, info, &recipe, &out, rows.data())) out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

// Little-endian stores (growing the vector when needed) and loads.
inline void put16(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    if (bytes.size() < offset + 2) bytes.resize(offset + 2);
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    put16(bytes, offset, value & 0xFFFF);
    put16(bytes, offset + 2, value >> 16);
}

inline uint32_t get16(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

inline uint32_t get32(const std::vector<uint8_t>& bytes, size_t offset) {
    return get16(bytes, offset) | get16(bytes, offset + 2) << 16;
}

// The bytes of a BMP file: file header, information header (masks inside it
// or after a 40-byte one), palette, pixels.
inline std::vector<uint8_t> composeBmp(const BmpSpec& recipe) {
    std::vector<uint8_t> b;
    const bool core = recipe.headerSize == 12;
    b.push_back('B');
    b.push_back('M');
    put32(b, 2, 0);  // file size, filled below
    put32(b, 6, 0);
    put32(b, 10, 0);  // pixel data start, filled below
    put32(b, 14, recipe.headerSize);
    if (core) {
        put16(b, 18, static_cast<uint32_t>(recipe.width));
        put16(b, 20, static_cast<uint32_t>(recipe.height));
        put16(b, 22, 1);
        put16(b, 24, recipe.bits);
    } else {
        put32(b, 18, static_cast<uint32_t>(recipe.width));
        put32(b, 22, static_cast<uint32_t>(recipe.height));
        put16(b, 26, 1);
        put16(b, 28, recipe.bits);
        put32(b, 30, recipe.compression);
        put32(b, 34, static_cast<uint32_t>(recipe.pixels.size()));
        put32(b, 38, 2835);
        put32(b, 42, 2835);
        put32(b, 46, recipe.coloursUsed);
        put32(b, 50, 0);
        for (size_t i = 0; i < recipe.masks.size(); ++i) put32(b, 54 + 4 * i, recipe.masks[i]);
    }
    b.resize(std::max<size_t>(b.size(), 14 + recipe.headerSize), 0);
    for (uint32_t entry : recipe.palette) {
        b.push_back(static_cast<uint8_t>(entry));
        b.push_back(static_cast<uint8_t>(entry >> 8));
        b.push_back(static_cast<uint8_t>(entry >> 16));
        if (!core) b.push_back(0);
    }
    put32(b, 10, static_cast<uint32_t>(b.size()));
    b.insert(b.end(), recipe.pixels.begin(), recipe.pixels.end());
    put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// A path in the tests' output folder.
inline std::string outputPath(const std::string& name) {
    return std::string(MORVANE_TEST_OUTPUT_DIR) + "/" + name;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes to a scratch file and loads it with MV_LoadImage.
inline int32_t loadBytes(const std::vector<uint8_t>& bytes, MVImage** image) {
    // One scratch file per process, as tests may run in parallel processes.
    const std::string path = outputPath("load_" + std::to_string(getpid()) + ".bin");
    writeFile(path, bytes);
    const int32_t rc = MV_LoadImage(path.c_str(), image);
    std::remove(path.c_str());
    return rc;
}

// Pixels top down as plane 0 << 16 | plane 1 << 8 | plane 2 (0xRRGGBB for
// colour) or grey values.
inline std::vector<uint32_t> pixelValues(const MVImage* image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            uint32_t v = 0;
            for (int32_t p = 0; p < image->planes; ++p)
                v = v << 8 | image->data[ptrdiff_t{y} * image->yInc + ptrdiff_t{x} * image->xInc +
                                          ptrdiff_t{p} * image->planeInc];
            out.push_back(v);
        }
    return out;
}

}  // namespace mvtest
