#pragma once
// Removing a deleted camera's pictures and recordings with its folder. Only a folder that is
// plainly the camera's own is touched: the name must be one plain folder name, and the folder,
// with every link resolved, must be a direct child of the base folder (a link out of the base,
// or a link to another camera's folder, is refused). The pictures go by mask; the folder itself
// is removed by its full path and never recursively, so anything else left in it (a mask or
// tripwire picture, counter files, thumbnails) keeps it in place, and the operator is told.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::engine {

inline constexpr std::string_view kFolderRemoveError = "Ongelma hakemistoa poistettaessa :";
inline constexpr std::string_view kRemoveByHand = "-- Poista käsin";

// The files of a camera folder that go with it.
std::vector<std::string> CleanUpMasks(bool with_added_header);

// Cleans base_folder + name. base_folder ends with "/". Nothing when the folder is missing;
// the message "Ongelma hakemistoa poistettaessa :" + base + name + "-- Poista käsin" when the
// folder is refused or stays. with_added_header also deletes "addhead.txt".
std::optional<std::string> CleanUpCameraFolder(const std::string& base_folder,
                                               std::string_view name,
                                               bool with_added_header = false);

}  // namespace vdl::engine
