// main.cpp: morvane-demo, the demo's window. With --screenshot FILE it loads
// the default pictures, runs the Blob step, saves a picture of the window
// and ends.
#include "main_window.h"
#include "paths.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: morvane-demo [--screenshot FILE]\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));

    const demo::Paths paths = demo::findPaths();
    demoui::MainWindow window(paths, demo::readSettings(paths.settings));
    window.resize(1280, 800);
    window.show();
    if (screenshot.empty()) return QApplication::exec();

    QApplication::processEvents();
    const int32_t blob = window.stepNode("Blob");
    if (blob >= 0) {
        window.revealNode(blob);
        window.clickNode(blob);
    }
    // The magnifier on the middle of the picture.
    if (MVImage* image = window.program()->selectedImage())
        window.showMagnifier(MV_ImageWidth(image) / 2, MV_ImageHeight(image) / 2);
    QApplication::processEvents();
    const bool saved = window.screenshot().save(QString::fromStdString(screenshot), "PNG");
    if (!saved) std::fprintf(stderr, "morvane-demo: cannot write %s\n", screenshot.c_str());
    window.close();
    return saved ? 0 : 1;
}
