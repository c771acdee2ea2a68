#pragma once
// Copying or moving the browser's selected recordings into a folder, one file after the
// other. It runs on a worker: the caller's callbacks report "file n of N" before each file and
// each failing file, and stop() is asked before each file (a file under way is finished).
// Copies go through StreamCopyFile, moves through SafeMove (a file a writer holds is never
// moved), and a recording's ".bmp" thumbnail goes with it.
#include <functional>
#include <string>
#include <vector>

namespace vdl::rec {

inline constexpr const char* kCopyFailed = "Virhe tiedostoa kopioitaessa";

struct CopyMoveCallbacks {
    // Before file n (1-based) of total.
    std::function<void(int n, int total, const std::string& file)> progress;
    // A file that could not be copied or moved: "Virhe tiedostoa kopioitaessa" + the target.
    std::function<void(const std::string& message)> failed;
    std::function<bool()> stop;
};

struct CopyMoveResult {
    int done = 0;         // files copied or moved
    bool stopped = false;  // stop() ended the run early
};

// folder: the target folder (a trailing "/" is ignored).
CopyMoveResult CopyMoveFiles(const std::vector<std::string>& files, const std::string& folder, bool move,
                             const CopyMoveCallbacks& callbacks);

}  // namespace vdl::rec
