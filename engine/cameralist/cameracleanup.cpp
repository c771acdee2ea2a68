#include "engine/cameralist/cameracleanup.h"

#include <algorithm>
#include <system_error>

#include "engine/camera/camerafolders.h"
#include "platform/files.h"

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
    // One listing for all the masks; a file a recording writer holds is left alone.
    const std::vector<std::string> masks = CleanUpMasks(with_added_header);
    for (const std::string& file : vdl::platform::ListFiles(*folder, "*")) {
        if (std::any_of(masks.begin(), masks.end(),
                        [&](const std::string& m) { return vdl::platform::MatchesMask(file, m); }))
            vdl::platform::SafeDelete(*folder / file);
    }
    // fs::remove removes an empty folder only: whatever else is in it stays.
    if (!fs::remove(*folder, ec) || ec) return message;
    return std::nullopt;
}

}  // namespace vdl::engine
