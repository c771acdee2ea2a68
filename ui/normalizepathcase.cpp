/*
 * Respells a folder path the way the disk has it. NormalizePathCase walks the absolute path down
 * from the root, and FindRealName looks up each element inside the part already corrected, so a
 * wrong letter case higher up does not hide the folders below it.
 */
#include "ui/normalizepathcase.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QString>

#include "platform/error.h"
#include "platform/files.h"

namespace vdl::ui {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string CutUtf8(std::string s, std::size_t max_bytes) {
    if (s.size() <= max_bytes) return s;
    // s[n] is the first byte to be dropped. For "aä" (61 C3 A4) cut to 2 bytes, s[2] is a
    // continuation byte, so n steps back to 1 and "a" remains.
    std::size_t n = max_bytes;
    // Step back over continuation bytes so the cut falls between characters.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

}  // namespace

std::string FindRealName(std::string_view path) {
    const fs::path p(path);
    std::error_code ec;
    const std::string wanted = p.filename().string();
    // symlink_status() does not follow links, so a link whose target is gone still counts as an
    // entry.
    if (!wanted.empty() && fs::exists(fs::symlink_status(p, ec))) return wanted;
    const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::vector<std::string> names;
    // A folder that cannot be read ends the loop through ec and leaves no names, so the search
    // ends in VdlError.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return vdl::platform::LessNoCase(a, b);
    });
    for (const auto& n : names)
        if (EqualNoCase(n, wanted)) return n;
    throw vdl::platform::VdlError(kFindRealNameFailed);
}

std::string NormalizePathCase(std::string_view folder, std::size_t max_bytes) {
    std::string f(folder);
    if (f == "/") return CutUtf8(f, max_bytes);
    if (f.size() > 1 && f.back() == '/') f.pop_back();
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(f), ec).lexically_normal();
    std::string result;
    for (const auto& element : full.relative_path()) {
        const std::string e = element.string();
        // "/data/." normalises to "/data/", whose last element is empty.
        if (e.empty()) continue;
        try {
            result += "/" + FindRealName(result + "/" + e);
        } catch (const vdl::platform::VdlError&) {
            result = "/";
            break;
        }
    }
    if (result.empty()) result = "/";
    return CutUtf8(result, max_bytes);
}

}  // namespace vdl::ui
