// jpeg_reader.cpp: the JPEG decoder: colour pictures to 24-bit blue, green,
// red rows, greyscale pictures to 8-bit rows.
#include "picture_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace mv {
namespace {

// The decoder's state. It is a plain C aggregate so that the two functions
// that may be left by longjmp hold nothing that needs destroying; its owner
// outside them destroys the decoder.
struct JpegSession {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool created;
    bool multipleScans;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegSession*>(info->client_data)->jump, 1);
}

// Warnings report corrupt or missing data; only those about unknown or
// decorative header content are let through, every other one ends the decode.
void onJpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    const int code = info->err->msg_code;
    if (code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM ||
        code == JWRN_BOGUS_ICC)
        return;
    onJpegError(info);
}

void discardMessage(j_common_ptr) {}

// Each scan of a file is a pass over the whole picture, so a small file of
// very many scans would cost far more time than its size suggests. Real files
// have a few dozen at most; a colour file that refines every coefficient band
// of every component once has 380.
constexpr int kMaxScans = 128;

void onJpegProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        onJpegError(info);
}

bool readJpegHeader(JpegSession* s, const uint8_t* bytes, size_t size) {
    s->info.err = jpeg_std_error(&s->errors);
    s->errors.error_exit = onJpegError;
    s->errors.emit_message = onJpegMessage;
    s->errors.output_message = discardMessage;
    s->progress.progress_monitor = onJpegProgress;
    if (setjmp(s->jump)) return false;
    // Destroying a zeroed, never-created decoder is harmless, so the flag may
    // be set before creation can fail.
    s->created = true;
    s->info.client_data = s;  // kept by the creation, read by the error handler
    jpeg_create_decompress(&s->info);
    s->info.progress = &s->progress;
    jpeg_mem_src(&s->info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&s->info, TRUE);
    s->info.out_color_space = s->info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&s->info);
    s->multipleScans = jpeg_has_multiple_scans(&s->info) != 0;
    return true;
}

// A file of several scans (progressive, or components sent one after the
// other) keeps every coefficient of the picture until the last scan: 128
// bytes per 8 x 8 block of each component, rounded to whole sampling units.
int64_t coefficientBytes(const jpeg_decompress_struct& info) {
    int64_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const int64_t h = comp.h_samp_factor > 0 ? comp.h_samp_factor : 1;
        const int64_t v = comp.v_samp_factor > 0 ? comp.v_samp_factor : 1;
        const int64_t across = (int64_t{comp.width_in_blocks} + h - 1) / h * h;
        const int64_t down = (int64_t{comp.height_in_blocks} + v - 1) / v * v;
        total += across * down * static_cast<int64_t>(sizeof(JBLOCK));
    }
    return total;
}

bool readJpegRows(JpegSession* s, DecodedBitmap* out) {
    if (setjmp(s->jump)) return false;
    jpeg_start_decompress(&s->info);
    while (s->info.output_scanline < s->info.output_height) {
        // Up to four lines per call; the bitmap holds the bottom line first.
        JSAMPROW rows[4];
        const JDIMENSION left = s->info.output_height - s->info.output_scanline;
        const JDIMENSION count = left < 4 ? left : 4;
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = out->row(static_cast<int32_t>(s->info.output_height - 1 - (s->info.output_scanline + i)));
        if (jpeg_read_scanlines(&s->info, rows, count) == 0) return false;
    }
    jpeg_finish_decompress(&s->info);
    return true;
}

struct SessionDeleter {
    void operator()(JpegSession* s) const {
        if (s->created) jpeg_destroy_decompress(&s->info);
        delete s;
    }
};

}  // namespace

bool decodeJpeg(const ByteReader& bytes, DecodedBitmap& out, const PictureLimits& limits) {
    std::unique_ptr<JpegSession, SessionDeleter> session(new JpegSession{});
    if (!readJpegHeader(session.get(), bytes.data(), bytes.size())) return false;
    const jpeg_decompress_struct& info = session->info;
    const int components = info.output_components;
    if ((components != 1 && components != 3) || info.output_width == 0 || info.output_height == 0)
        return false;
    // The decoder's own picture-sized memory stays within the same limit as
    // the bitmap, so that a few bytes cannot claim several times the limit.
    if (session->multipleScans && coefficientBytes(info) > limits.maxBytes) return false;
    if (!allocateBitmap(out, info.output_width, info.output_height, components * 8, limits))
        return false;
    if (!readJpegRows(session.get(), &out)) return false;
    const size_t used = static_cast<size_t>(out.width) * static_cast<size_t>(components);
    for (int32_t y = 0; y < out.height; ++y)
        std::memset(out.row(y) + used, 0, static_cast<size_t>(out.bytesPerRow) - used);
    return true;
}

}  // namespace mv
