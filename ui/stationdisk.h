#pragma once
// The station's housekeeping of recordings: the 10 s disk-management timer, which prunes
// every camera folder with a limit while at least one camera runs, and the backup runner with
// its own 10 s timer. Both passes copy and delete on a thread of their own and hand their
// results back; a tick starts a pass only when none of its kind runs. The main thread only
// gathers the cameras' folders, limits and current files, which costs no disk access.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "platform/clock.h"
#include "platform/thread/td5thread.h"
#include "recordings/backup/tbackupmc.h"
#include "recordings/diskman/diskpruner.h"
#include "ui/diskpassthread.h"
#include "ui/prompter.h"
#include "ui/stationview.h"

namespace vdl::ui {

inline constexpr int kAutoManageDiskMs = 10000;
inline constexpr const char* kCopyingStatus = "Kopioidaan: ";

class StationDisk {
  public:
    StationDisk(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                Prompter& prompter, StationView& view,
                vdl::platform::Clock& clock = vdl::platform::SystemClock());
    // Stops both timers and ends a pass still running (after the file it copies).
    ~StationDisk();
    StationDisk(const StationDisk&) = delete;
    StationDisk& operator=(const StationDisk&) = delete;

    QTimer& automanagedisktimer() { return automanagedisktimer_; }
    QTimer& BackupTimer() { return backup_timer_; }
    void automanagedisktimerTimer();
    vdl::rec::tbackupmc& BackupRunner() { return *runner_; }

    bool PruneRunning() const;
    bool BackupRunning() const;
    // Ends both timers and any pass (the close, before BACKUP_SETTINGS is written).
    void Stop();

    // The status line (the file being copied; empty when the copy is over).
    std::function<void(const std::string& text)> ShowStatus;
    // A camera lost recordings (the recordings browser refreshes for the current camera).
    std::function<void(int camera)> CameraPruned;

  private:
    std::vector<vdl::rec::PruneCamera> GatherCameras() const;
    vdl::rec::BackupJob MakeBackupJob(const vdl::rec::BackupSettings& settings) const;
    void StartBackup(vdl::rec::BackupJob job);
    void PruneDone(const std::vector<int>& pruned, const std::string& message);
    // From a pass thread: shows text on the status line through the hand-off.
    void StatusFromPass(const std::string& text);
    void LogError(const std::string& line) { context_.ErrorLog.Add(line); }

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    Prompter& prompter_;
    StationView& view_;
    vdl::platform::Clock& clock_;
    QTimer automanagedisktimer_;
    QTimer backup_timer_;
    vdl::rec::DiskPruner pruner_;
    std::unique_ptr<vdl::rec::tbackupmc> runner_;
    // Declared last: they go first, while what their passes use is still alive.
    vdl::platform::OwnedThread<DiskPassThread> prune_thread_;
    vdl::platform::OwnedThread<DiskPassThread> backup_thread_;
};

}  // namespace vdl::ui
