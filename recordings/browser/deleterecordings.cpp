/*
 * Deletes recordings either from a given list or by file name pattern from a folder. Both ways go
 * through DeleteOne, which takes the thumbnail after the recording itself is gone, so a recording
 * that stays keeps its picture there.
 */
#include "recordings/browser/deleterecordings.h"

#include <filesystem>

#include "platform/files.h"
#include "recordings/browser/timagecollection.h"

namespace vdl::rec {

namespace fs = std::filesystem;

namespace {

// The thumbnail's own result is ignored: the return value speaks for the recording.
bool DeleteOne(const fs::path& path) {
    if (platform::SafeDelete(path) != platform::DeleteResult::Deleted) return false;
    if (timagecollection::KindLetter(path.string()) == 'H') {
        fs::path bmp = path;
        bmp += ".bmp";
        platform::SafeDelete(bmp);
    }
    return true;
}

}  // namespace

int DeleteRecordings(const std::vector<std::string>& files, const std::function<void(const std::string&)>& failed) {
    int deleted = 0;
    for (const auto& file : files) {
        if (DeleteOne(file))
            ++deleted;
        else if (failed)
            failed(file);
    }
    return deleted;
}

int DeleteAllRecordingsIn(const std::string& folder) {
    int deleted = 0;
    // DeleteOne has removed the thumbnails of the deleted recordings by the time the last loop
    // lists bitmaps, so they are not counted a second time.
    for (const char* mask : {"*.mjpg", "*.fmpg", "header.*"})
        for (const auto& name : platform::ListFiles(folder, mask))
            if (DeleteOne(fs::path(folder) / name)) ++deleted;
    // A thumbnail whose recording is already gone goes too.
    for (const auto& name : platform::ListFiles(folder, "*.fmpg.bmp"))
        if (platform::SafeDelete(fs::path(folder) / name) == platform::DeleteResult::Deleted) ++deleted;
    return deleted;
}

}  // namespace vdl::rec
