/*
 * Takes the listed files one at a time on the calling thread and puts each under its own file name
 * in the target folder. A failure is reported and the run goes on with the next file, while a stop
 * ends the loop before the next file is announced. Transfer does the work for a recording and,
 * after that has succeeded, for its thumbnail.
 */
#include "recordings/browser/copymovejob.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "recordings/browser/timagecollection.h"
#include "recordings/files/streamcopy.h"

namespace vdl::rec {

namespace fs = std::filesystem;

namespace {

// A target that does not exist yet makes equivalent report an error and return false, so it counts
// as a different file.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

bool Transfer(const fs::path& from, const fs::path& to, bool move, const std::function<bool()>& stop) {
    if (SameFile(from, to)) return false;  // a copy onto itself would destroy the recording
    if (move) return platform::SafeMove(from, to) == platform::DeleteResult::Deleted;
    return StreamCopyFile(from, to, stop) == CopyResult::Copied;
}

}  // namespace

CopyMoveResult CopyMoveFiles(const std::vector<std::string>& files, const std::string& folder, bool move,
                             const CopyMoveCallbacks& callbacks) {
    CopyMoveResult result;
    // The root folder "/" keeps its slash.
    std::string target_folder = folder;
    while (target_folder.size() > 1 && target_folder.back() == '/') target_folder.pop_back();
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total; ++i) {
        if (callbacks.stop && callbacks.stop()) {
            result.stopped = true;
            break;
        }
        const fs::path from = files[static_cast<std::size_t>(i)];
        const fs::path to = fs::path(target_folder) / from.filename();
        if (callbacks.progress) callbacks.progress(i + 1, total, from.string());
        // A copy under way is finished even when the stop comes meanwhile.
        if (!Transfer(from, to, move, {})) {
            if (callbacks.failed) callbacks.failed(kCopyFailed + to.string());
            continue;
        }
        // Counts recordings alone: a thumbnail that fails below is reported, but its recording
        // still counts as done.
        ++result.done;
        if (timagecollection::KindLetter(from.string()) == 'H') {
            // The encoded recording's thumbnail follows it; a missing one is no failure.
            fs::path bmp_from = from, bmp_to = to;
            bmp_from += ".bmp";
            bmp_to += ".bmp";
            std::error_code ec;
            if (fs::exists(bmp_from, ec) && !Transfer(bmp_from, bmp_to, move, {}) && callbacks.failed)
                callbacks.failed(kCopyFailed + bmp_to.string());
        }
    }
    return result;
}

}  // namespace vdl::rec
