#pragma once
// The scheduled backup: keeps its own copy of BACKUP_SETTINGS, the time of the next run and
// of the last tick, and starts a run on the first tick at or after the next time. The 10 s
// timer and the thread a run goes on belong to the owner, reached through the hooks, so the
// schedule runs the same with a test's clock and without widgets. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "recordings/backup/backuprun.h"
#include "recordings/backup/backupsettings.h"

namespace vdl::rec {

inline constexpr const char* kBackupRunningCaption =
    "Vardolin Professional : VARMUUSKOPIOINTI MENOSSA... JÄRJESTELMÄ VOI HIDASTUA";
inline constexpr const char* kBackupIdleCaption = "Vardolin PRO";
inline constexpr const char* kBackupFailedMessage =
    "Varmuuskopiota otettaessa tapahtui virhe; tarkista asetukset ja tallennusmedia";
inline constexpr int kBackupTimerMs = 10000;

class tbackupmc {
  public:
    struct Hooks {
        // Switches the 10 s timer on or off.
        std::function<void(bool on)> arm_timer;
        std::function<void(const std::string& caption)> set_caption;
        // Starts the run off the main thread; the owner calls RunFinished when it is over.
        std::function<void(BackupJob job)> start_run;
        // The recording tree and the cameras' own data folders at the time of a run.
        std::function<BackupJob(const BackupSettings& settings)> make_job;
        std::function<void(const std::string& message)> show_error;
    };

    tbackupmc(const BackupSettingsBytes& record, vdl::platform::Clock& clock, Hooks hooks);

    // Takes a new copy of the record (the settings dialog's seam) and schedules anew.
    void ApplySettings(const BackupSettingsBytes& record);
    void TimerTick();
    // The run started by a tick is over; failure holds what escaped it, if anything.
    void RunFinished(const std::optional<std::string>& failure);

    const BackupSettings& Settings() const { return settings_; }
    double NextTime() const { return next_; }
    double LastTick() const { return last_tick_; }
    bool Running() const { return running_; }

  private:
    double Now() const;

    BackupSettings settings_;
    vdl::platform::Clock& clock_;
    Hooks hooks_;
    double last_tick_ = 0;
    double next_ = 0;
    bool running_ = false;
};

}  // namespace vdl::rec
