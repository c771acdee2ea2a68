#pragma once
// One backup run: the recording tree, then each camera's own data folder, copied into the
// backup folder, with the run's log saved as backuplog.txt in the backup folder. Runs off the
// main thread; everything it needs is in the job.
#include <string>
#include <vector>

#include "platform/clock.h"
#include "recordings/backup/backupsettings.h"
#include "recordings/backup/treecopy.h"

namespace vdl::rec {

inline constexpr const char* kBackupLogName = "backuplog.txt";
inline constexpr const char* kLogRunStarted = "Varmuuskopiointi aloitettu";
inline constexpr const char* kLogRunDone = "Varmuuskopiointi valmis";
inline constexpr const char* kLogNoDestination = "Varmuuskopiointiongelma: ei vuo luoda kohdetta";
inline constexpr const char* kLogTreeProblem = "Ongelma copytreen aikana";

struct BackupCameraFolder {
    std::string name;
    std::string data_folder;  // the camera's own data folder; empty: none
};

struct BackupJob {
    BackupSettings settings;
    std::string base_folder;  // the recording tree
    std::vector<BackupCameraFolder> cameras;
};

struct BackupOutcome {
    std::vector<std::string> log;
    bool failed = false;  // some folder or file could not be copied, or the log not saved
};

// A camera name is a single folder name: anything else would put its copy outside the
// backup or archive folder.
bool IsPlainFolderName(const std::string& name);

BackupOutcome RunBackup(const BackupJob& job, vdl::platform::Clock& clock,
                        const CopyObserver& observer);

}  // namespace vdl::rec
