#pragma once
// Copies a folder tree file by file into another, streaming each file through a temporary
// beside its destination (a copy that fails, e.g. on a full disk, leaves the previous copy
// whole), and writes one log line per file. Symbolic links are not followed, and a folder
// named to be skipped (the backup folder when it lies inside the tree) is not entered.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vdl::rec {

inline constexpr const char* kLogCopied = "Kopioitu";
inline constexpr const char* kLogCopyFailed = "Kopiointi epäonnistui";
inline constexpr const char* kLogFolderFailed = "Varmuuskopiointi epäonnistui: ei voi luoda";
inline constexpr const char* kLogBackupFailed = "Varmuuskopiointi epäonnistui";

// What a copy reports while it runs; every member may be empty.
struct CopyObserver {
    // Before each file is copied, with its source path (the status line shows it).
    std::function<void(const std::string& path)> copying;
    // Each failure, as its log line (the error log keeps them).
    std::function<void(const std::string& line)> failed;
    // Asked between files; true ends the copy early (the station is closing).
    std::function<bool()> stop;
};

// Creates the folder (one level; its parent must exist). True when it is there afterwards as a
// real folder: a link in its place counts only when the name ends in "/".
bool EnsureOneFolder(const std::filesystem::path& folder);

// Copies every file and folder of source into destination (which must exist), replacing
// files of the same name. Lines go to log. The skip folder, when it is inside source, is left
// out with all it holds. False when some file or folder failed; the rest are still copied.
bool CopyTree(const std::filesystem::path& source, const std::filesystem::path& destination,
              std::vector<std::string>& log, const std::filesystem::path& skip,
              const CopyObserver& observer);

}  // namespace vdl::rec
