#include "engine/camera/camerafolders.h"

#include <system_error>

#include "engine/camera/twebcamsettings.h"
#include "platform/error.h"

namespace vdl::engine {

namespace {
// Linux refuses longer names with ENAMETOOLONG; 127 Windows-1252 characters can take up to
// 381 bytes in UTF-8 ("€" is three), so the record's own limit is not enough.
constexpr std::size_t kMaxNameBytes = 255;
}  // namespace

std::string WithTrailingSlash(std::string_view folder) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

std::string CameraFolder(std::string_view base_folder, const twebcamsettings& settings) {
    return WithTrailingSlash(base_folder) + settings.Name() + "/";
}

std::string RecordFolder(std::string_view base_folder, const twebcamsettings& settings) {
    const std::string own = settings.DataFolder();
    if (!own.empty()) return WithTrailingSlash(own);
    return CameraFolder(base_folder, settings);
}

bool IsSafeCameraName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.size() > kMaxNameBytes) return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string CameraNameMessage(std::string_view name) {
    std::string shown(name);
    for (char& c : shown)
        if (c == '\0') c = '?';  // a message box would cut the text at a NUL
    return "Kameran nimi ei kelpaa kansion nimeksi: \"" + shown + "\"";
}

void CheckCameraName(std::string_view name) {
    if (!IsSafeCameraName(name)) throw vdl::platform::VdlError(CameraNameMessage(name));
}

std::string CamNumberText(int n) {
    if (n >= 1000 && n < 27000) {
        // Thousands become A..Z; past Z the letter would turn into punctuation and, further
        // on, into bytes that are no character at all, so larger numbers stay plain digits.
        return std::string(1, static_cast<char>('A' + n / 1000 - 1)) + CamNumberText(n % 1000);
    }
    std::string digits = std::to_string(n < 0 ? 0 : n);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

int FirstFreeCameraNumber(int count, const std::filesystem::path& base_folder) {
    int n = count < 0 ? 0 : count;
    std::error_code ec;
    do {
        ++n;
    } while (std::filesystem::is_directory(base_folder / ("Cam" + CamNumberText(n)), ec));
    return n;
}

}  // namespace vdl::engine
