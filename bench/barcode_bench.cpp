// barcode_bench.cpp: MV_ReadBarcode beside zxing-cpp on the generated table of
// degraded symbols and on large images with one symbol and without any; the
// run ends with the read rates, wrong reads and times per image of both.
#include "bench_support.h"

#ifdef MORVANE_HAVE_ZXING
#include "support/symbols.h"

// Texts as UTF-8 strings.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using mvtest::Grey;
using mvtest::Image;

// The two vectors run in step: the counting pass in addCase looks up data by the index of the
// image, so a push to one needs a push to the other.
struct Case {
    std::vector<Image> images;
    std::vector<std::string> data;  // empty: no symbol
};

// Counts of one side on one case. A wrong read also counts in reads, so the right reads are reads
// minus wrong, and cut is a part of wrong.
struct Outcome {
    int reads = 0, wrong = 0, images = 0;
    int cut = 0;  // wrong reads that are a Code 39 text cut short without its stop (symbology 17)
    double microsPerImage = 0;
};

// Results by case name and side, filled as the benchmarks run.
std::map<std::string, std::map<std::string, Outcome>>& outcomes() {
    static std::map<std::string, std::map<std::string, Outcome>> table;
    return table;
}
std::vector<std::string>& caseOrder() {
    static std::vector<std::string> order;
    return order;
}

struct Read {
    std::string text;  // empty for none
    bool withoutStop = false;
};

Read readMorvane(MVImage* image) {
    int32_t found = 0, d1, d2, p1, p2, symbology;
    char first[100], second[100];
    MV_ReadBarcode(image, &found, first, second, &d1, &d2, &p1, &p2, &symbology);
    // The buffer holds nothing defined before the call, so its text is used only when a symbol was
    // found.
    return {found ? first : "", symbology == 17};
}

Read readZXing(MVImage* image) {
    // The same grey bytes, without a copy.
    const ZXing::ImageView view(image->data, image->width, image->height, ZXing::ImageFormat::Lum,
                                image->yInc);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128);
    hints.setTryRotate(false);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // withoutStop keeps its default of false here, so cut stays 0 for this side.
    return {result.isValid() ? result.text() : ""};
}

using Reader = Read (*)(MVImage*);

// Registers the case once for each reader. Both lambdas hold the shared pointer, which keeps the
// images alive after the registrar's own map is gone.
void addCase(const std::string& name, std::shared_ptr<Case> c) {
    caseOrder().push_back(name);
    for (auto [side, reader] : {std::pair<const char*, Reader>{"morvane", readMorvane},
                                std::pair<const char*, Reader>{"zxing", readZXing}}) {
        const std::string full = "ReadBarcode." + name + "/" + side;
        benchmark::RegisterBenchmark(full.c_str(), [c, name, side = std::string(side), reader](benchmark::State& state) {
            // The library may call this body several times while it looks for a fitting iteration
            // count, so the outcome starts from zero on each call and the last call's result stays
            // in the table.
            Outcome o;
            for (size_t i = 0; i < c->images.size(); ++i) {
                const Read r = reader(c->images[i].get());
                const std::string& data = c->data[i];
                // For an image without a symbol data is empty, which makes any text a wrong read.
                const bool wrong = !r.text.empty() && r.text != data;
                o.reads += !r.text.empty();
                o.wrong += wrong;
                // With data "ABC123", the text "ABC" read without a stop counts as cut, while
                // "ABD" is just wrong.
                o.cut += wrong && r.withoutStop && data.compare(0, r.text.size(), r.text) == 0;
            }
            o.images = static_cast<int>(c->images.size());
            // The counting pass above lies outside the measured loop, so its reads enter neither
            // this clock nor the library's.
            const auto begin = std::chrono::steady_clock::now();
            int64_t reads = 0;
            for (auto _ : state)
                for (const Image& image : c->images) benchmark::DoNotOptimize(reader(image.get()).text);
            // Calls of the reader, not successful reads: 100 iterations over 8 images make 800.
            reads = static_cast<int64_t>(state.iterations()) * o.images;
            const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
            o.microsPerImage = reads ? spent.count() / static_cast<double>(reads) : 0;
            state.counters["read"] = o.reads;
            state.counters["wrong"] = o.wrong;
            state.counters["cut"] = o.cut;
            state.counters["images"] = o.images;
            outcomes()[name][side] = o;
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

// The registrar groups images by this text, so widths of 1.48 and 1.52 both become m1.5 and share
// a case.
std::string widthName(double w) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "m%.1f", w);
    return buffer;
}

// Below the row stage's 23-pixel character width: Code 39 characters are 12
// modules wide, Code 128 characters 11.
bool belowLimits(const std::string& source, double width) {
    // A width of 2.0 gives 24 pixels for Code 39, within the limit, but 22 for Code 128, below it.
    return source == "Code 39" ? 12 * width < 23 : 11 * width < 23;
}

// A camera picture scaled to the size (bilinear), the symbol-free worst case.
Grey photograph(int32_t width, int32_t height) {
    Image picture;
    const std::string path = std::string(MORVANE_DATA_DIR) + "/images/camera.bmp";
    MV_LoadImage(path.c_str(), picture.out());
    const Grey src = mvtest::fromImage(picture.get());
    Grey g = mvtest::blankGrey(width, height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Maps pixel centres onto pixel centres: from 512 to 1024 columns, x = 0 gives -0.25
            // and x = 1 gives 0.25.
            const double u = (x + 0.5) * src.width / width - 0.5, v = (y + 0.5) * src.height / height - 0.5;
            // Stopping at the last column but one keeps x0 + 1 inside the picture; at the right
            // edge the clamped fx of 1 then picks the last column. The picture needs at least two
            // columns and rows.
            const int32_t x0 = std::clamp(static_cast<int32_t>(std::floor(u)), 0, src.width - 2);
            const int32_t y0 = std::clamp(static_cast<int32_t>(std::floor(v)), 0, src.height - 2);
            const double fx = std::clamp(u - x0, 0.0, 1.0), fy = std::clamp(v - y0, 0.0, 1.0);
            const double top = src.at(x0, y0) * (1 - fx) + src.at(x0 + 1, y0) * fx;
            const double bottom = src.at(x0, y0 + 1) * (1 - fx) + src.at(x0 + 1, y0 + 1) * fx;
            g.at(x, y) = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
        }
    return g;
}

void printSummary() {
    std::printf("\n%-34s %7s %14s %14s %6s %12s %12s %8s\n", "case", "images", "read m / zx", "wrong m / zx",
                "cut", "morvane us", "zxing us", "ratio");
    auto line = [](const std::string& name) {
        // A side that a filter left out is created here with zeros, so its row still prints.
        auto& sides = outcomes()[name];
        const Outcome m = sides["morvane"], z = sides["zxing"];
        std::printf("%-34s %7d %6d / %-6d %6d / %-6d %6d %12.1f %12.1f %8.2f\n", name.c_str(), m.images, m.reads,
                    z.reads, m.wrong, z.wrong, m.cut, m.microsPerImage, z.microsPerImage,
                    z.microsPerImage > 0 ? m.microsPerImage / z.microsPerImage : 0.0);
    };
    for (bool below : {false, true}) {
        std::printf("%s\n", below ? "-- below the row stage's limits --" : "-- within the limits --");
        for (const std::string& name : caseOrder())
            if ((name.find("/below") != std::string::npos) == below) line(name);
    }
}

const bool registered = mvbench::registerCases([] {
    std::map<std::string, std::shared_ptr<Case>> groups;
    // Keeps the order in which the table first yields each name, as the map sorts its keys.
    std::vector<std::string> names;
    for (mvtest::TableImage& t : mvtest::generatedTable(12, 7)) {
        if (std::string(t.source) == "numeric") continue;
        const std::string name = std::string("table.") + t.source + "." + widthName(t.moduleWidth) +
                                 (belowLimits(t.source, t.moduleWidth) ? "/below" : "");
        auto& c = groups[name];
        if (!c) {
            c = std::make_shared<Case>();
            names.push_back(name);
        }
        c->images.push_back(mvtest::toImage(t.grey));
        c->data.push_back(t.data);
    }
    for (const std::string& name : names) addCase(name, groups[name]);
    for (const mvbench::Shape& shape : mvbench::standardShapes()) {
        if (shape.planes != 1) continue;
        const std::string size = mvbench::shapeName(shape);
        auto empty = std::make_shared<Case>();
        empty->images.push_back(mvtest::toImage(photograph(shape.width, shape.height)));
        empty->data.push_back("");
        addCase("none." + size, empty);
        // One Code 128 symbol in the middle of a lightly noisy page.
        mvtest::Drawing d;
        // The symbol scales with the page: a module is 4 pixels wide at 1024 columns and 16 at
        // 4096.
        d.moduleWidth = shape.width / 256.0;
        d.barHeight = shape.height / 4;
        const Grey symbol = mvtest::drawSymbol(mvtest::zintModules(mvtest::Symbol::Code128, "Morvane-128"), d);
        Grey page = mvtest::blankGrey(shape.width, shape.height, d.light);
        mvtest::paste(page, symbol, (shape.width - symbol.width) / 2, (shape.height - symbol.height) / 2);
        // Noise comes after the paste so that it covers the symbol as well as the page.
        mvtest::addNoise(page, 6, 5);
        auto one = std::make_shared<Case>();
        one->images.push_back(mvtest::toImage(page));
        one->data.push_back("Morvane-128");
        addCase("symbol." + size, one);
    }
    // Registered after the cases, so the table is printed once they have run. The empty loop is
    // needed because the library demands that a body iterates its state.
    benchmark::RegisterBenchmark("ReadBarcode.summary", [](benchmark::State& state) {
        for (auto _ : state) {
        }
        printSummary();
    })->Iterations(1);
});

}  // namespace

#endif  // MORVANE_HAVE_ZXING
