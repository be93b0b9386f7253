// ui_tests.h: the registry of the window's test classes and the helpers
// they share: small synthetic pictures and a window started on them.
#pragma once

#include "main_window.h"
#include "paths.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<std::string, Factory>>& registry();

template <class T>
struct Register {
    explicit Register(const char* name) {
        registry().emplace_back(name, [] { return std::unique_ptr<QObject>(new T); });
    }
};

// Writes the test pictures once and returns the settings that name them.
demo::Settings testSettings();
demo::Paths testPaths();
std::string outputPath(const std::string& name);
// Saves a grab that failed a comparison beside the test output.
void keepGrab(const QImage& image, const std::string& name);

}  // namespace uitest
