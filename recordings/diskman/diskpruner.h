#pragma once
// Disk management of the camera folders: a folder over its quota loses its oldest recordings
// until it is just under the quota less 1 MiB, or recordings older than a number of days go;
// with the archive switch on, each recording is first copied into the archive folder (the
// backup folder + the camera's name), and a recording whose copy failed is kept. The files a
// writer has open are spared by name, and deletes go through SafeDelete, which refuses a file
// a writer holds. A pass runs off the main thread; one pruner serves one pass at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vdl::rec {

inline constexpr const char* kArchiveFailedHead = "Arkistokansion luonnissa tapahtui virhe :";
inline constexpr const char* kArchiveFailedTail = ", tarkista polku ja tallennusmedia";
inline constexpr std::int64_t kMiB = 1048576;

// One camera's share of a pass, gathered on the main thread.
struct PruneCamera {
    int number = 0;          // one-based
    std::string name;        // names the archive folder
    std::string folder;      // the record folder, ending in "/"
    std::int32_t limit = 0;  // MiB when positive, -days when negative
    // The writers' current hour files and open files: never pruned.
    std::vector<std::string> spared;
};

struct PruneSettings {
    bool archive = false;       // copy before deleting
    std::string backup_folder;  // the archive folders' root; empty: no archive copies
};

enum class ArchiveResult { Copied, NotArchived, Failed };

class DiskPruner {
  public:
    // Each failure as a line for the error log (any thread).
    std::function<void(const std::string& line)> OnError;
    // The file being copied into the archive (for the status line).
    std::function<void(const std::string& path)> OnCopying;

    DiskPruner(PruneSettings settings, vdl::platform::Clock& clock);

    // The quota rule (a negative limit hands over to PurgeOldRecordings). True when a file was
    // deleted.
    bool EnforceDiskQuota(const PruneCamera& camera, std::int32_t limit_less_one);
    bool PurgeOldRecordings(const PruneCamera& camera);
    ArchiveResult ArchiveRecording(const std::string& folder, const std::string& file,
                                   const std::string& camera_name);

    // The archive folder message, once after the first failure until an archive copy
    // succeeds again; empty otherwise. Reading it marks it shown.
    std::string TakeArchiveMessage();
    void SetSettings(PruneSettings settings) { settings_ = std::move(settings); }

  private:
    // Archives when asked, then deletes the recording and its thumbnail. The bytes freed, or
    // -1 when the recording stays.
    std::int64_t Remove(const PruneCamera& camera, const std::string& path, std::int64_t size);
    void ArchiveFailed(const std::string& folder);
    void Error(const std::string& line) const;

    PruneSettings settings_;
    vdl::platform::Clock& clock_;
    std::string pending_message_;
    bool message_shown_ = false;
};

// Prunes each camera with a limit in turn; a failure on one camera is logged and the next
// follows. Returns the numbers of the cameras that lost a file. stop is asked between cameras.
std::vector<int> PrunePass(DiskPruner& pruner, const std::vector<PruneCamera>& cameras,
                           const std::function<bool()>& stop);

}  // namespace vdl::rec
