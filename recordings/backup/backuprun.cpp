/*
 * Runs one backup from start to end and collects its log. RunBackup stamps the start, lets CopyRun
 * copy the recording tree and then the camera folders, stamps the end and saves the log. Failures
 * do not escape as results of their own: they go to the observer, into the log and into the
 * outcome's failed flag.
 */
#include "recordings/backup/backuprun.h"

#include <filesystem>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/finnish.h"
#include "recordings/backup/backupschedule.h"

namespace fs = std::filesystem;

namespace vdl::rec {

namespace {

std::string StampLine(const char* head, vdl::platform::Clock& clock) {
    // One clock reading serves both date and time, so they cannot fall on different sides of
    // midnight.
    const auto now = vdl::platform::ToLocal(clock.Now());
    return std::string(head) + " : " + vdl::platform::FormatShortDate(now) + " : " +
           vdl::platform::FormatLongTime(now);
}

// Names are appended to folders by plain concatenation, so "/mnt/b" must become "/mnt/b/". An
// empty folder stays empty, as a slash alone would mean the root.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void SaveLog(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    vdl::platform::AtomicReplace(path,
                                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void CopyRun(const BackupJob& job, const std::string& backup_folder, vdl::platform::Clock& clock,
             const CopyObserver& observer, BackupOutcome& out) {
    std::string destination = backup_folder;
    if (job.settings.DatedSubfolder())
        destination += DatedFolderName(vdl::platform::ToLocal(clock.Now()));
    auto fail = [&](std::string line) {
        if (observer.failed) observer.failed(line);
        out.log.push_back(std::move(line));
        out.failed = true;
    };
    // Without a destination nothing more is tried; a problem inside the tree, by contrast, still
    // lets the cameras be copied.
    if (!EnsureOneFolder(destination)) {
        fail(kLogNoDestination + destination);
        out.log.push_back(kLogBackupFailed);
        return;
    }
    if (!CopyTree(WithSlash(job.base_folder), destination, out.log, backup_folder, observer)) {
        fail(kLogTreeProblem);
        out.log.push_back(kLogBackupFailed);
    }
    for (const auto& camera : job.cameras) {
        if (camera.data_folder.empty()) continue;
        if (observer.stop && observer.stop()) return;
        const std::string target = backup_folder + camera.name + "/";
        // The name is tested first, so a name such as ".." is refused before any folder is created
        // for it.
        if (!IsPlainFolderName(camera.name) || !EnsureOneFolder(target) ||
            !CopyTree(WithSlash(camera.data_folder), target, out.log, backup_folder, observer)) {
            fail(kLogTreeProblem);
            out.log.push_back(kLogBackupFailed);
        }
    }
}

}  // namespace

bool IsPlainFolderName(const std::string& name) {
    // A NUL would cut the path short where it is passed as a C string, and 255 bytes is the usual
    // Linux limit for one name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.size() <= 255;
}

BackupOutcome RunBackup(const BackupJob& job, vdl::platform::Clock& clock,
                        const CopyObserver& observer) {
    BackupOutcome out;
    out.log.push_back(StampLine(kLogRunStarted, clock));
    const std::string backup_folder = WithSlash(job.settings.BackupFolder());
    CopyRun(job, backup_folder, clock, observer, out);
    // Added before the log is saved, so the file holds the end stamp too, even after a failed run.
    out.log.push_back(StampLine(kLogRunDone, clock));
    if (job.settings.WriteLog() && !backup_folder.empty()) {
        try {
            SaveLog(fs::path(backup_folder) / kBackupLogName, out.log);
        } catch (const vdl::platform::VdlError& e) {
            if (observer.failed) observer.failed(e.what());
            out.failed = true;
        }
    }
    return out;
}

}  // namespace vdl::rec
