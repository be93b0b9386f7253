// bench_main.cpp: the benchmark driver: the standard shapes, the cached images,
// the registration of comparison sides and the final ratio table.
#include "bench_support.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core/utility.hpp>
#endif

namespace mvbench {
namespace {

// These strings become the middle part of a benchmark name, and RatioReporter::Finalize looks its
// columns up by the same spelling, so both must change together.
const char* implName(Impl impl) {
    switch (impl) {
        case Impl::Morvane: return "morvane";
        case Impl::OpenCV1: return "opencv1";
        case Impl::OpenCV: return "opencv";
        case Impl::Memcpy: return "memcpy";
    }
    return "?";
}

std::vector<std::function<void()>>& registrars() {
    // Built on the first call, so registrars from the static initialisers of other files find a
    // ready list whatever the order of initialisation.
    static std::vector<std::function<void()>> list;
    return list;
}

// Keeps the median time of every side and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            // This name lacks the suffixes the library appends, such as /real_time, which would
            // otherwise end up in the shape.
            std::string name = run.run_name.function_name;
            // "BlobUse.coins/opencv1/1024x768/mono" splits into the op "BlobUse.coins", the side
            // "opencv1" and the shape "1024x768/mono", whose own slash stays. Names with fewer
            // than two slashes are skipped.
            const size_t impl = name.find('/');
            const size_t shape = name.find('/', impl + 1);
            if (impl == std::string::npos || shape == std::string::npos) continue;
            Key key{name.substr(0, impl), name.substr(shape + 1)};
            std::string side = name.substr(impl + 1, shape - impl - 1);
            // The median aggregate, when repetitions ran, wins over single runs.
            if (aggregate || !times_[key].count(side)) times_[key][side] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %-18s %12s %10s %10s %10s\n", "operation", "image", "morvane us",
                    "/opencv1", "/opencv", "/memcpy");
        for (const auto& [key, sides] : times_) {
            auto mine = sides.find("morvane");
            // Ratios need the Morvane time. This also drops names whose second part is not a side,
            // such as those of the barcode cases with a size.
            if (mine == sides.end()) continue;
            // The time is in the unit of the benchmark, microseconds for those registered through
            // add, which the heading relies on.
            std::printf("%-28s %-18s %12.1f", key.op.c_str(), key.shape.c_str(), mine->second);
            for (const char* other : {"opencv1", "opencv", "memcpy"}) {
                auto it = sides.find(other);
                // A dash stands for a side that did not run or has no usable time. Otherwise 50 us
                // against 100 us prints 0.50, so values below 1 mean Morvane is faster.
                if (it == sides.end() || it->second <= 0)
                    std::printf(" %10s", "-");
                else
                    std::printf(" %10.2f", mine->second / it->second);
            }
            std::printf("\n");
        }
    }

private:
    struct Key {
        std::string op, shape;
        bool operator<(const Key& o) const { return op != o.op ? op < o.op : shape < o.shape; }
    };
    std::map<Key, std::map<std::string, double>> times_;
};

}  // namespace

const std::vector<Shape>& standardShapes() {
    static const std::vector<Shape> shapes = {
        {1024, 768, 1}, {1024, 768, 3}, {4096, 3072, 1}, {4096, 3072, 3}};
    return shapes;
}

std::string shapeName(const Shape& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) +
           (shape.planes == 1 ? "/mono" : shape.planes == 3 ? "/colour" : "/" + std::to_string(shape.planes) + "planes");
}

size_t shapeBytes(const Shape& shape) {
    return static_cast<size_t>(shape.width) * shape.height * shape.planes;
}

MVImage* sourceImage(const Shape& shape, int index) {
    static std::map<std::tuple<int32_t, int32_t, int32_t, int>, MVImage*> cache;
    MVImage*& image = cache[{shape.width, shape.height, shape.planes, index}];
    if (image == nullptr) {
        MV_CreateImage(&image, shape.width, shape.height, shape.planes);
        // Seeded by index, so sources 0 and 1 differ but are the same in every run.
        std::mt19937 rng(static_cast<uint32_t>(1234 + index));
        // data points at plane 0, the last byte of a pixel in memory: with 3 planes the buffer
        // starts 2 bytes earlier.
        uint8_t* start = image->data - (shape.planes - 1);
        for (int32_t i = 0; i < image->bufferSize; ++i) start[i] = static_cast<uint8_t>(rng() >> 24);
    }
    return image;
}

MVImage* destination(int32_t width, int32_t height, int32_t planes) {
    MVImage* image = nullptr;
    MV_CreateImage(&image, width, height, planes);
    return image;
}

void add(const std::string& op, Impl impl, const Shape& shape,
         std::function<void(benchmark::State&)> body) {
    const std::string name = op + "/" + implName(impl) + "/" + shapeName(shape);
    benchmark::RegisterBenchmark(name.c_str(), [impl, body](benchmark::State& state) {
#ifdef MORVANE_HAVE_OPENCV
        // The thread count is a global setting of OpenCV, so it is set on each run and put back to
        // the default afterwards; otherwise the single thread would carry over to later
        // benchmarks.
        if (impl == Impl::OpenCV1) cv::setNumThreads(1);
        if (impl == Impl::OpenCV) cv::setNumThreads(-1);
#endif
        body(state);
#ifdef MORVANE_HAVE_OPENCV
        cv::setNumThreads(-1);
#endif
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void addMemcpy(const std::string& op, const Shape& shape) {
    const size_t bytes = shapeBytes(shape);
    add(op, Impl::Memcpy, shape, [bytes](benchmark::State& state) {
        // Filling both buffers touches their pages before the timing starts.
        std::vector<uint8_t> from(bytes, 1), to(bytes);
        for (auto _ : state) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    });
}

bool registerCases(std::function<void()> registrar) {
    registrars().push_back(std::move(registrar));
    // The value lets a call stand as the initialiser of a constant at namespace scope.
    return true;
}

#ifdef MORVANE_HAVE_OPENCV
cv::Mat asMat(const MVImage* image) {
    // With 3 planes and a planeInc of -1 the view starts at data - 2, the lowest address of the
    // first pixel.
    uint8_t* first = image->data + (image->planes > 1 && image->planeInc < 0 ? (image->planes - 1) * image->planeInc : 0);
    return cv::Mat(image->height, image->width, CV_8UC(image->planes), first, static_cast<size_t>(image->yInc));
}
#endif

}  // namespace mvbench

int main(int argc, char** argv) {
    // Must come before the run, as RunSpecifiedBenchmarks sees only what is registered by then.
    for (auto& registrar : mvbench::registrars()) registrar();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    mvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
