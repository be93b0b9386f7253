// paths.h: where the demo finds its read-only data (catalogue, sequence,
// fonts, pictures) and where it writes (results, settings, the paste file).
#pragma once

#include <map>
#include <string>

namespace demo {

struct Paths {
    std::string data;      // read-only: Morvane.xml, MorvaneSequence.xml, Fonts, pictures
    std::string output;    // writable: MorvaneResults.xml, the choosers' start folder
    std::string settings;  // demo.conf
    std::string paste;     // the paste file, in a private folder
};

// The data folder beside the executable (bin/../share/morvane, in the build
// tree and in an installed tree alike) unless `dataOverride` names one; the
// writable places under the XDG folders (or ~/.local/share, ~/.config,
// ~/.cache), created on demand, the paste file's folder private (0700).
Paths findPaths(const std::string& dataOverride = {});

// Creates a folder and its parents; false when it cannot.
bool makeFolders(const std::string& path, unsigned mode = 0755);

// Settings: key=value lines; unknown keys are kept, blank lines and lines
// starting with # are skipped.
using Settings = std::map<std::string, std::string>;
Settings readSettings(const std::string& path);
bool writeSettings(const std::string& path, const Settings& settings);

}  // namespace demo
