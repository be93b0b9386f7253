// ui_tests_main.cpp: runs every registered test class, or the one named by
// the first argument, on one application object.
#include "ui_tests.h"

#include "morvane.h"
#include "support/images.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace uitest {

std::vector<std::pair<std::string, Factory>>& registry() {
    static std::vector<std::pair<std::string, Factory>> classes;
    return classes;
}

// The classes run as parallel processes: each writes into a folder of its own
// (named after the class it runs), so none reads another's half-written files.
std::string& outputFolder() {
    static std::string folder = MORVANE_TEST_OUTPUT_DIR;
    return folder;
}

std::string outputPath(const std::string& name) {
    return outputFolder() + "/" + name;
}

void keepGrab(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString(outputPath(name + ".png")), "PNG");
}

demo::Paths testPaths() {
    demo::Paths p = demo::findPaths(std::string(MORVANE_DATA_DIR) + "/demo");
    p.output = outputFolder();
    return p;
}

demo::Settings testSettings() {
    const std::string mono = outputPath("source1.bmp"), colour = outputPath("source2.bmp");
    static bool written = false;
    if (!written) {
        // Source1: two bright squares on a dark ramp; Source2: a colour ramp.
        mvtest::Image a = mvtest::makeImage(64, 48, 1, [](int x, int y, int) {
            const bool square = (x >= 8 && x < 20 && y >= 10 && y < 22) || (x >= 36 && x < 56 && y >= 20 && y < 40);
            return square ? 220 : x;
        });
        mvtest::Image b = mvtest::makeImage(48, 32, 3, [](int x, int y, int p) {
            return p == 0 ? x * 5 : p == 1 ? y * 7 : 90;
        });
        MV_SaveImage(a.get(), mono.c_str());
        MV_SaveImage(b.get(), colour.c_str());
        written = true;
    }
    return {{"DefaultSource1", mono}, {"DefaultSource2", colour}, {"PasteFile", outputPath("Paste.bmp")}};
}

}  // namespace uitest

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    uitest::outputFolder() = std::string(MORVANE_TEST_OUTPUT_DIR) + "/" + (only ? only : "all");
    std::filesystem::create_directories(uitest::outputFolder());
    // Arguments after the class name go to Qt Test (for example -v2).
    QStringList rest{QString::fromLocal8Bit(argv[0])};
    for (int i = only ? 2 : 1; i < argc; ++i) rest << QString::fromLocal8Bit(argv[i]);
    int failed = 0, ran = 0;
    for (auto& [name, make] : uitest::registry()) {
        if (only != nullptr && name != only) continue;
        std::unique_ptr<QObject> suite = make();
        failed += QTest::qExec(suite.get(), rest) != 0;
        ++ran;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no test class named %s\n", only ? only : "");
        return 2;
    }
    return failed;
}
