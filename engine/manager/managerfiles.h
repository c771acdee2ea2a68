#pragma once
// Small file helpers shared by the camera manager and the main window: the time written in a
// picture's name, making a camera folder, and deleting the files of a folder by mask.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/guard.h"

namespace vdl::engine {

inline constexpr std::string_view kFolderCreateError = "Virhe hakemistoa luotaessa :";

// The date-time written in a file name as YYYYMMDDHHNNSS: the folder part is ignored, leading
// characters are dropped up to the first digit, and the next fourteen characters are read as
// year, month, day, hour, minute and second ("cam_20240131235959.jpg" gives 31.1.2024
// 23:59:59). A name without digits, fewer than fourteen characters after the first digit, a
// character that is not a digit among them or a part out of its range gives 0.
double TimeFromFileName(std::string_view file_name);

// Creates the folder (one level) when it does not exist. On failure the error box text
// "Virhe hakemistoa luotaessa :" + folder goes to show_error and the result is false.
bool EnsureFolder(const std::filesystem::path& folder,
                  const vdl::platform::ErrorSink& show_error = {});

// Deletes every regular file of the folder whose name matches the mask (without regard to
// case, hidden files too). Files a recording writer holds are left alone; failures are
// ignored. Only the folder itself is searched. Returns the number of files deleted.
int DeleteFilesByMask(const std::filesystem::path& folder, std::string_view mask);

}  // namespace vdl::engine
