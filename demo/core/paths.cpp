// paths.cpp: the demo's folders and its settings file.
#include "paths.h"

#include "documents.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {
namespace {

// Cuts at the last slash, so "/a/b.conf" gives "/a" and a bare name gives ".". A name directly
// under the root gives an empty string, which makeFolders refuses.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    return folderOf(std::string(buffer, static_cast<std::size_t>(n)));
}

// $VARIABLE if set and absolute, else $HOME/fallback.
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A relative or empty value counts as unset.
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] == '/' ? home : "/tmp") + "/" + fallback;
}

}  // namespace

bool makeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    // Starting at 1 steps over the leading slash of an absolute path: "/a/b" makes "/a", then
    // "/a/b".
    std::size_t from = 1;
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string part = path.substr(0, slash);
        // Only the last folder gets the caller's mode; parents get 0755. EEXIST is accepted so
        // that a repeated call succeeds.
        if (::mkdir(part.c_str(), slash == std::string::npos ? mode : 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    struct stat st {};
    // EEXIST is also reported when a plain file has the name, so the end result must prove to be a
    // folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Paths findPaths(const std::string& dataOverride) {
    Paths p;
    p.data = dataOverride.empty() ? executableFolder() + "/../share/morvane" : dataOverride;
    p.output = xdgFolder("XDG_DATA_HOME", ".local/share") + "/morvane";
    p.settings = xdgFolder("XDG_CONFIG_HOME", ".config") + "/morvane/demo.conf";
    const std::string cache = xdgFolder("XDG_CACHE_HOME", ".cache") + "/morvane";
    // A fixed name in a shared folder could be taken over by another user:
    // the paste file lives in a folder only this user may enter.
    if (makeFolders(cache, 0700)) ::chmod(cache.c_str(), 0700);
    p.paste = cache + "/paste.bmp";
    return p;
}

Settings readSettings(const std::string& path) {
    Settings settings;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The first "=" splits the line, so "a=b=c" stores "b=c" under "a". A repeated key keeps
        // its last value, and blanks are not trimmed.
        settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return settings;
}

bool writeSettings(const std::string& path, const Settings& settings) {
    std::string text;
    // The map puts the lines in key order. Comment lines were dropped on reading and are not
    // written back.
    for (const auto& [key, value] : settings) text += key + "=" + value + "\n";
    makeFolders(folderOf(path));
    return writeFileAtomically(path, text);
}

}  // namespace demo
