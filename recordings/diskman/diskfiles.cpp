/*
 * Collects a camera folder's recordings with size and modification time, gives the order in which
 * they age, and names the picture kept beside a recording.
 */
#include "recordings/diskman/diskfiles.h"

#include <sys/stat.h>

#include "platform/files.h"

namespace vdl::rec {

std::vector<DiskFileEntry> ListRecordingFiles(const std::string& folder) {
    std::vector<DiskFileEntry> out;
    for (const char* mask : {"*.mjpg", "*.fmpg"}) {
        for (const auto& name : vdl::platform::ListFiles(folder, mask)) {
            DiskFileEntry e;
            // folder must end in "/", as nothing is put between it and the name.
            e.path = folder + name;
            struct stat st {};
            // A file that went away between the listing and this call fails lstat and is left out.
            if (::lstat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            e.size = st.st_size;
            e.modified = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(st.st_mtim.tv_sec) +
                    std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
            out.push_back(std::move(e));
        }
    }
    return out;
}

bool CompareFileDates(const DiskFileEntry& a, const DiskFileEntry& b) {
    if (a.modified != b.modified) return a.modified < b.modified;
    return a.path < b.path;
}

std::string CompanionThumbnail(const std::string& recording) {
    return vdl::platform::HasExtension(recording, ".fmpg") ? recording + ".bmp" : std::string();
}

}  // namespace vdl::rec
