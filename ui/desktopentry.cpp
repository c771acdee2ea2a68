/*
 * Answers two questions about the desktop database: where an application's entry file lies, and
 * whether the program it names is there. FindDesktopEntry walks the data folders in order of
 * precedence and lets SearchFolder descend into each. EntryProgramExists then reads the found file
 * and looks its program up on disk or on PATH. File errors count as "not found" and are not
 * reported.
 */
#include "ui/desktopentry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vdl::ui {

namespace fs = std::filesystem;

namespace {

// Empty pieces between separators are kept, but not one after the last: "a::b:" gives "a", "" and
// "b". Both callers deal with the empty ones themselves.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// A variable that is set but empty counts as unset and gives the fallback.
std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// The error_code overload makes a missing or unreachable path a plain false instead of an
// exception.
bool Readable(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), R_OK) == 0;
}

bool Executable(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Tries the folder itself before its subfolders, then goes depth first. The depth limit lets it
// look at most eight levels below the start, which also ends a walk through links that lead back
// to a parent.
std::optional<fs::path> SearchFolder(const std::string& id, const fs::path& dir, int depth) {
    if (Readable(dir / id)) return dir / id;
    // "vendor-app.desktop" may lie as "vendor/app.desktop".
    if (const auto dash = id.find('-'); dash != std::string::npos) {
        std::string nested = id;
        // Just the first dash becomes a folder: "a-b-c.desktop" is tried as "a/b-c.desktop".
        // Further levels come from the recursion, which receives the unchanged id.
        nested[dash] = '/';
        if (Readable(dir / nested)) return dir / nested;
    }
    // Subfolders in name order, as the shell lists them; links to folders count.
    if (depth >= 8) return std::nullopt;
    std::vector<fs::path> subfolders;
    std::error_code ec;
    // A folder that is missing or cannot be listed sets ec and ends the loop, leaving the
    // subfolders gathered so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec)) subfolders.push_back(it->path());
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const auto& sub : subfolders)
        if (auto found = SearchFolder(id, sub, depth + 1)) return found;
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> FindDesktopEntry(const std::string& id) {
    // The id is empty when xdg-mime named no application. A slash would make it a path of its own
    // rather than a file name to look for.
    if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
    const std::string home = Env("HOME", "");
    std::vector<std::string> dirs{Env("XDG_DATA_HOME", home + "/.local/share")};
    for (const auto& d : Split(Env("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/"), ':'))
        dirs.push_back(d);
    for (const auto& d : dirs) {
        // An empty piece would become the relative path "applications" in the current folder.
        if (d.empty()) continue;
        if (auto found = SearchFolder(id, fs::path(d) / "applications", 0)) return found;
    }
    return std::nullopt;
}

bool EntryProgramExists(const fs::path& entry) {
    std::ifstream in(entry);
    bool in_entry_group = false;
    std::string exec;
    for (std::string line; std::getline(in, line);) {
        // Without this, a file with CRLF line ends would never match the group header.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[Desktop Entry]") {
            in_entry_group = true;
        } else if (!line.empty() && line.front() == '[') {
            // Other groups may carry Exec lines of their own, which must not be taken for the
            // application's.
            in_entry_group = false;
        } else if (in_entry_group && line.rfind("Exec=", 0) == 0) {
            exec = line.substr(5);
            break;
        }
    }
    std::istringstream words(exec);
    std::string program;
    // Covers an entry that could not be opened, one without an Exec line and an empty command.
    // From "viewer %f" it takes "viewer".
    if (!(words >> program)) return false;
    if (program.find('/') != std::string::npos) return Executable(program);
    for (const auto& d : Split(Env("PATH", "/usr/local/bin:/usr/bin:/bin"), ':'))
        if (Executable(fs::path(d.empty() ? "." : d) / program)) return true;
    return false;
}

}  // namespace vdl::ui
