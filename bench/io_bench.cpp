// io_bench.cpp: loading JPEG files and saving BMP files, side by side with
// OpenCV's image codecs. Inputs are written to /tmp at the first use.
#include "bench_support.h"
#include "io/image_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgcodecs.hpp>
#endif

namespace {

using mvbench::Impl;
using mvbench::Shape;

// The process id keeps two runs at the same time from overwriting each other's files, and the
// shape keeps the cases of one run apart. Process 77 with 1024 x 768, one plane and ".jpg" gives
// morvane_bench_77_1024x768_1.jpg. The ending is appended as it stands, so the caller supplies the
// dot.
std::string scratchPath(const Shape& shape, const char* what) {
    return "/tmp/morvane_bench_" + std::to_string(getpid()) + "_" + std::to_string(shape.width) + "x" +
           std::to_string(shape.height) + "_" + std::to_string(shape.planes) + what;
}

// A photograph-like picture (smooth shading with fine texture) encoded at
// quality 90, so that decoding costs what it costs on camera pictures.
std::vector<uint8_t> encodeSample(const Shape& shape) {
    const int components = shape.planes;
    std::vector<uint8_t> samples(static_cast<size_t>(shape.width) * shape.height * components);
    // The slope along x grows with the component, so the planes of a colour picture differ. At x =
    // 32, y = 8, c = 1 the sum is 4 + 1 + 9 * 3 = 32. The mask lets the shading wrap at 256 on
    // wide images instead of saturating.
    for (int32_t y = 0; y < shape.height; ++y)
        for (int32_t x = 0; x < shape.width; ++x)
            for (int c = 0; c < components; ++c)
                samples[(static_cast<size_t>(y) * shape.width + x) * components + c] = static_cast<uint8_t>(
                    (x * (c + 1) / 16 + y / 8 + ((x * 7 + y * 13) % 11) * 3) & 0xFF);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard handler ends the process on a fatal error, so the calls below have
    // no status to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer of size 0 makes jpeg_mem_dest allocate its own and enlarge it as the data
    // grows.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(shape.width);
    info.image_height = static_cast<JDIMENSION>(shape.height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so they come after it, and they set the quantisation
    // tables themselves, so the quality has to follow them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which therefore serves as the loop counter and
    // the row index.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = samples.data() + static_cast<size_t>(info.next_scanline) * shape.width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final pointer and length in out and size;
    // the copy below relies on both.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor leaves the memory buffer to the caller; it came from malloc, hence
    // free.
    std::free(out);
    return file;
}

// The sample JPEG of a shape: its bytes, and the file holding them (removed
// when the run ends).
struct JpegSample {
    std::vector<uint8_t> bytes;
    // Empty until the file has been named; jpegSample and the destructor both use this as the sign
    // that a sample exists.
    std::string path;
    JpegSample() = default;
    // A copy would remove the file in its destructor while the original still names it.
    JpegSample(const JpegSample&) = delete;
    JpegSample& operator=(const JpegSample&) = delete;
    ~JpegSample() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

const JpegSample& jpegSample(const Shape& shape) {
    // A map never moves its elements, so references handed out earlier stay valid when another
    // shape is added. Being static, it runs the destructors that remove the files at normal
    // program exit.
    static std::map<std::tuple<int32_t, int32_t, int32_t>, JpegSample> samples;
    JpegSample& s = samples[{shape.width, shape.height, shape.planes}];
    if (s.path.empty()) {
        s.bytes = encodeSample(shape);
        s.path = scratchPath(shape, ".jpg");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a benchmark opens it.
        std::ofstream(s.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    }
    return s;
}

const bool registered = mvbench::registerCases([] {
    for (const Shape& shape : mvbench::standardShapes()) {
        mvbench::add("LoadJpeg", Impl::Morvane, shape, [=](benchmark::State& state) {
            // Fetching the path before the loop keeps encoding and writing the sample out of the
            // timing.
            const std::string& path = jpegSample(shape).path;
            for (auto _ : state) {
                MVImage* image = nullptr;
                // SkipWithError does not leave the loop body, so the deletion below still runs in
                // a failing iteration.
                if (MV_LoadImage(path.c_str(), &image) != MV_OK) state.SkipWithError("load failed");
                MV_DeleteImage(&image);
            }
        });
        mvbench::add("LoadJpegBytes", Impl::Morvane, shape, [=](benchmark::State& state) {
            const std::vector<uint8_t>& bytes = jpegSample(shape).bytes;
            for (auto _ : state) {
                MVImage* image = nullptr;
                if (mv::loadPicture(bytes.data(), bytes.size(), &image) != MV_OK) state.SkipWithError("decode failed");
                MV_DeleteImage(&image);
            }
        });
        mvbench::add("SaveBmp", Impl::Morvane, shape, [=](benchmark::State& state) {
            MVImage* src = mvbench::sourceImage(shape);
            // The two libraries' suffixes differ, so their cases never write to the same file.
            const std::string path = scratchPath(shape, "_morvane.bmp");
            for (auto _ : state)
                if (MV_SaveImage(src, path.c_str()) != MV_OK) state.SkipWithError("save failed");
            std::remove(path.c_str());
        });
#ifdef MORVANE_HAVE_OPENCV
        for (Impl impl : {Impl::OpenCV1, Impl::OpenCV}) {
            mvbench::add("LoadJpeg", impl, shape, [=](benchmark::State& state) {
                const std::string& path = jpegSample(shape).path;
                for (auto _ : state) {
                    // IMREAD_UNCHANGED keeps a grey file at one channel; the default flag would
                    // expand it to three and add work.
                    cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
                    benchmark::DoNotOptimize(image.data);
                }
            });
            mvbench::add("LoadJpegBytes", impl, shape, [=](benchmark::State& state) {
                // A one-row header over the cached bytes, without a copy. The const_cast is there
                // because this constructor takes a plain pointer; imdecode just reads.
                const cv::Mat bytes(1, static_cast<int>(jpegSample(shape).bytes.size()), CV_8U,
                                    const_cast<uint8_t*>(jpegSample(shape).bytes.data()));
                for (auto _ : state) {
                    cv::Mat image = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
                    benchmark::DoNotOptimize(image.data);
                }
            });
            mvbench::add("SaveBmp", impl, shape, [=](benchmark::State& state) {
                const cv::Mat src = mvbench::asMat(mvbench::sourceImage(shape));
                const std::string path = scratchPath(shape, "_opencv.bmp");
                for (auto _ : state)
                    if (!cv::imwrite(path, src)) state.SkipWithError("imwrite failed");
                std::remove(path.c_str());
            });
        }
#endif
    }
});

}  // namespace
