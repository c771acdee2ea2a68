/*
 * Frees disk space by deleting recordings, by total size or by age. PrunePass goes through the
 * cameras and calls EnforceDiskQuota, which sums the folder and deletes oldest first, or hands
 * over to PurgeOldRecordings when the limit is negative. Both delete through Remove, which
 * archives first when asked and gives back the bytes freed, or -1 for a file that stays. A failed
 * archive also leaves a message for TakeArchiveMessage; pending_message_ and message_shown_ carry
 * its state from one call to the next.
 */
#include "recordings/diskman/diskpruner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/files.h"
#include "recordings/backup/backuprun.h"
#include "recordings/backup/treecopy.h"
#include "recordings/diskman/diskfiles.h"

namespace vdl::rec {

namespace {

bool SameNameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole path is compared, so a spared name must be written with the same folder prefix as the
// listing gives it.
bool IsSpared(const PruneCamera& camera, const std::string& path) {
    return std::any_of(camera.spared.begin(), camera.spared.end(),
                       [&](const std::string& s) { return SameNameNoCase(s, path); });
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result ends in "/", so that a file name can be added straight to it.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name + "/";
    return folder + "/" + name + "/";
}

}  // namespace

DiskPruner::DiskPruner(PruneSettings settings, vdl::platform::Clock& clock)
    : settings_(std::move(settings)), clock_(clock) {}

void DiskPruner::Error(const std::string& line) const {
    if (OnError) OnError(line);
}

void DiskPruner::ArchiveFailed(const std::string& folder) {
    const std::string text = kArchiveFailedHead + folder + kArchiveFailedTail;
    Error(text);
    // A message already waiting or already shown is not replaced, so a run of failures gives one
    // message while each failure still reaches the log.
    if (!message_shown_ && pending_message_.empty()) pending_message_ = text;
}

std::string DiskPruner::TakeArchiveMessage() {
    std::string text;
    text.swap(pending_message_);
    if (!text.empty()) message_shown_ = true;
    return text;
}

ArchiveResult DiskPruner::ArchiveRecording(const std::string& /*folder*/, const std::string& file,
                                           const std::string& camera_name) {
    if (settings_.backup_folder.empty()) return ArchiveResult::NotArchived;
    const std::string archive = JoinFolder(settings_.backup_folder, camera_name);
    // A name with a "/" or "..", from a damaged record, would archive outside the folder.
    if (!IsPlainFolderName(camera_name)) {
        ArchiveFailed(archive);
        return ArchiveResult::Failed;
    }
    if (!EnsureOneFolder(archive)) {
        ArchiveFailed(archive);
        return ArchiveResult::Failed;
    }
    if (OnCopying) OnCopying(file);
    if (!vdl::platform::CopyWholeFile(file, archive + BaseName(file))) {
        Error(std::string(kLogCopyFailed) + file);
        ArchiveFailed(archive);
        return ArchiveResult::Failed;
    }
    // The thumbnail is an extra: a missing one is skipped and a failed copy is logged, but the
    // recording still counts as Copied.
    const std::string thumb = CompanionThumbnail(file);
    struct stat st {};
    if (!thumb.empty() && ::lstat(thumb.c_str(), &st) == 0 &&
        !vdl::platform::CopyWholeFile(thumb, archive + BaseName(thumb)))
        Error(std::string(kLogCopyFailed) + thumb);
    message_shown_ = false;
    return ArchiveResult::Copied;
}

std::int64_t DiskPruner::Remove(const PruneCamera& camera, const std::string& path,
                                std::int64_t size) {
    // Failed keeps the recording. NotArchived, the answer when no backup folder is set, lets the
    // delete go on.
    if (settings_.archive &&
        ArchiveRecording(camera.folder, path, camera.name) == ArchiveResult::Failed)
        return -1;
    const auto result = vdl::platform::SafeDelete(path);
    if (result != vdl::platform::DeleteResult::Deleted) {
        // A file a writer holds is left in silence: it is the current hour, tried again later.
        if (result == vdl::platform::DeleteResult::Failed)
            Error("Tiedoston poisto epäonnistui: " + path);
        return -1;
    }
    const std::string thumb = CompanionThumbnail(path);
    if (!thumb.empty()) {
        const auto t = vdl::platform::SafeDelete(thumb);
        if (t != vdl::platform::DeleteResult::Deleted && t != vdl::platform::DeleteResult::Missing)
            Error("Tiedoston poisto epäonnistui: " + thumb);
    }
    // The thumbnail's bytes are left out, as they are in the total that EnforceDiskQuota adds up.
    return size;
}

bool DiskPruner::EnforceDiskQuota(const PruneCamera& camera, std::int32_t limit_less_one) {
    if (camera.limit < 0) return PurgeOldRecordings(camera);
    auto files = ListRecordingFiles(camera.folder);
    std::int64_t total = 0;
    for (const auto& f : files) total += f.size;
    // Whole MiB are compared: with a limit of 100, a folder of 100 MiB and some bytes passes, and
    // pruning starts at 101 MiB.
    if (total / kMiB <= camera.limit) return false;
    std::sort(files.begin(), files.end(), CompareFileDates);
    // With a limit of 100 and limit_less_one at 99, a total of 105 MiB gives a target of 6 MiB.
    // The loop stops once more than that is gone, so with files of 2 MiB four are deleted and 97
    // MiB stay.
    const std::int64_t target = total - static_cast<std::int64_t>(limit_less_one) * kMiB;
    std::int64_t deleted = 0;
    bool any = false;
    // Only bytes really removed count: a file that stays keeps the folder over its quota.
    for (const auto& f : files) {
        if (deleted > target) break;
        if (IsSpared(camera, f.path)) continue;
        const std::int64_t freed = Remove(camera, f.path, f.size);
        if (freed < 0) continue;
        deleted += freed;
        any = true;
    }
    return any;
}

bool DiskPruner::PurgeOldRecordings(const PruneCamera& camera) {
    const auto now = clock_.Now();
    // A limit of -7 gives 168 hours; a file of exactly that age stays.
    const auto max_age = std::chrono::hours(24) * static_cast<std::int64_t>(-camera.limit);
    bool any = false;
    for (const auto& f : ListRecordingFiles(camera.folder)) {
        if (now - f.modified <= max_age || IsSpared(camera, f.path)) continue;
        if (Remove(camera, f.path, f.size) >= 0) any = true;
    }
    return any;
}

std::vector<int> PrunePass(DiskPruner& pruner, const std::vector<PruneCamera>& cameras,
                           const std::function<bool()>& stop) {
    std::vector<int> pruned;
    for (const auto& camera : cameras) {
        // An empty stop function means the pass runs through to the last camera.
        if (stop && stop()) break;
        if (camera.limit == 0) continue;
        try {
            // For a negative limit the second argument goes unused, as EnforceDiskQuota looks at
            // camera.limit first.
            if (pruner.EnforceDiskQuota(camera, camera.limit - 1)) pruned.push_back(camera.number);
        } catch (const std::exception& e) {
            if (pruner.OnError) pruner.OnError(e.what());
        }
    }
    return pruned;
}

}  // namespace vdl::rec
