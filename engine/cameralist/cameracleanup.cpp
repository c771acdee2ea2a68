#include "engine/cameralist/cameracleanup.h"

#include <system_error>

#include "engine/camera/camerafolders.h"
#include "engine/manager/managerfiles.h"

namespace vdl::engine {

namespace fs = std::filesystem;

std::vector<std::string> CleanUpMasks(bool with_added_header) {
    std::vector<std::string> masks = {"*.mjpg", "*.fmpg", "*.jpg", "header.*"};
    if (with_added_header) masks.emplace_back("addhead.txt");
    return masks;
}

namespace {

// The camera's folder when it is safe to clean: a real folder, not a link, directly in the
// base folder. nullopt otherwise.
std::optional<fs::path> OwnFolder(const std::string& base_folder, std::string_view name) {
    if (!IsSafeCameraName(name)) return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::canonical(fs::path(base_folder), ec);
    if (ec) return std::nullopt;
    const fs::path folder = fs::path(base_folder) / fs::path(std::string(name));
    if (fs::is_symlink(fs::symlink_status(folder, ec))) return std::nullopt;
    const fs::path real = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(real, ec)) return std::nullopt;
    if (real.parent_path() != base || real.filename() != fs::path(std::string(name)))
        return std::nullopt;
    return real;
}

}  // namespace

std::optional<std::string> CleanUpCameraFolder(const std::string& base_folder,
                                               std::string_view name, bool with_added_header) {
    const std::string message = std::string(kFolderRemoveError) + base_folder +
                                std::string(name) + std::string(kRemoveByHand);
    std::error_code ec;
    if (IsSafeCameraName(name)) {
        const fs::path folder = fs::path(base_folder) / fs::path(std::string(name));
        const auto status = fs::symlink_status(folder, ec);
        if (status.type() == fs::file_type::not_found) return std::nullopt;
    }
    const std::optional<fs::path> folder = OwnFolder(base_folder, name);
    if (!folder) return message;
    for (const std::string& mask : CleanUpMasks(with_added_header))
        DeleteFilesByMask(*folder, mask);
    // fs::remove removes an empty folder only: whatever else is in it stays.
    if (!fs::remove(*folder, ec) || ec) return message;
    return std::nullopt;
}

}  // namespace vdl::engine
