/*
 * Reads and decodes a camera's saved picture, keeping a file that cannot be read but deleting one
 * that cannot be decoded.
 */
#include "engine/camera/findlastpicture.h"

#include <system_error>

#include "platform/files.h"
#include "platform/jpeg.h"

namespace vdl::engine {

std::string FindLastPicture(const std::filesystem::path& folder, QImage* picture) {
    const std::filesystem::path path = folder / kLastPictureName;
    std::error_code ec;
    // The error_code overload makes a missing folder answer false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const auto bytes = vdl::platform::ReadWholeFile(path);
    if (!bytes) return {};  // there, but unreadable now: leave it for the next look
    QImage decoded;
    try {
        decoded = vdl::platform::DecodeJpeg(*bytes);
    } catch (const std::exception&) {
        decoded = QImage();
    }
    if (decoded.isNull()) {
        // ec is not checked: a failed delete still returns empty.
        std::filesystem::remove(path, ec);
        return {};
    }
    if (picture) *picture = std::move(decoded);
    return std::string(kLastPictureName);
}

}  // namespace vdl::engine
