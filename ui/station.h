#pragma once
// The station's spine without widgets: the program-wide context and what the main window
// creates, in the order the rest of the system relies on (settings records before any
// manager; the camera list only in stage two, after the window is visible; the kick
// last), and the orderly close that saves the settings. The main window (Tsupamain) is its
// StationView and forwards its events here.
//
// FormCreate, InitSystem and FormClose are ordered lists of named steps. A step whose
// subsystem is not built is not in the list at all (AbsentStartupSteps names them).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTimer>

#include "alarms/manager/alarmsound.h"
#include "alarms/manager/alarmwindow.h"
#include "alarms/manager/talarmmanager.h"
#include "engine/camera/acquisitionthread.h"
#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "engine/settings/tregconfig.h"
#include "engine/supervision/camerasupervision.h"
#include "platform/guard.h"
#include "platform/registry.h"
#include "recordings/printing/printbackend.h"
#include "recordings/printing/tacprinter.h"
#include "remote/remoteaccess.h"
#include "recordings/sync/slavemaster.h"
#include "ui/alarmcommands.h"
#include "ui/browser/diskthumbs.h"
#include "ui/busystate.h"
#include "ui/cameracommands.h"
#include "ui/cmdswitches.h"
#include "ui/multicam/multicamside.h"
#include "ui/passwordgates.h"
#include "ui/printing/printcommands.h"
#include "ui/prompter.h"
#include "ui/schedulercommands.h"
#include "ui/stationfailover.h"
#include "ui/stationdisk.h"
#include "ui/stationscheduletargets.h"
#include "ui/stationversion.h"
#include "ui/stationview.h"
#include "ui/steplist.h"
#include "ui/tddestdthread.h"

namespace vdl::ui {

class QtPrintBackend;

inline constexpr const char* kRegistryGuard =
    "Virhe luettaessa järjestelmärekisteriä -- kirjoita muistiin seuraava viesti ja ota yhteys "
    "jälleenmyyjääsi";
inline constexpr const char* kManagerGuard =
    "Virhe manageria käynnistäessä -- kirjoita muistiin seuraava viesti ja ota yhteys "
    "jälleenmyyjääsi";
inline constexpr const char* kThumbGuard =
    "Virhe thumb handlerissa -- kirjoita muistiin seuraava viesti ja ota yhteys "
    "jälleenmyyjääsi";
inline constexpr const char* kInitError2 =
    "Init Error #2  -- please write down the next message and contact Quillon";
inline constexpr const char* kInitError3 =
    "Init Error #3 -- please write down the next message and contact Quillon";
inline constexpr const char* kStartupPasswordRefused = "Väärä salasana - Ohjelma sulkeutuu";
inline constexpr const char* kStartLine = "Vardolin Professional käynnistetty";

struct StationOptions {
    std::vector<std::string> params;  // the command line after the program's name
    std::filesystem::path program_folder;
    // Where the read-only files installed with the program are found from: the running
    // program's folder when empty.
    std::filesystem::path executable_folder;
    vdl::platform::RegistryRoot registry_root = vdl::platform::RegistryRoot::User;
    vdl::engine::AcquisitionThreadFactory factory;
    // The alarm manager's window side (the main window's); required by the initialisation.
    vdl::alarms::AlarmWindow* alarm_window = nullptr;
    // The alarm sound; null plays through Qt Multimedia.
    vdl::alarms::AlarmSound* alarm_sound = nullptr;
    // The printer's side of printing; null prints through Qt Print Support.
    vdl::rec::PrintBackend* print_backend = nullptr;
};

class Station {
  public:
    Station(StationOptions options, StationView& view, Prompter& prompter);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // ---- The life of the station ---------------------------------------------------------
    void FormCreate();
    // False when a fatal step failed: its message has been shown and the program ends
    // without saving anything.
    bool InitSystem();
    // The start-up password was refused: the program ends after the initialisation, without
    // stage two and without saving.
    bool TerminateRequested() const { return terminate_requested_; }
    void FormShow();
    void Timer3Timer();
    // The operator's close: the operator gate unless "-NOPASSWORD"; false keeps the window.
    bool FormCloseQuery();
    // When the close frees the camera manager, the alarm manager and the rest. A close that
    // comes inside the program's loop may come from a nested one (a modal window's, the
    // player's, a progress step's) whose handlers still run on what would be freed: it stops,
    // saves and ends the remote servers at once and frees in FinishClose, once every loop has
    // returned.
    enum class FreeTime { Now, AfterLoops };
    void FormClose(FreeTime free_time = FreeTime::Now);
    // The freeing a FormClose(AfterLoops) left; nothing when there is none.
    void FinishClose();
    // A close by signal or remote request is not the operator's: what would ask or show goes
    // to the logs instead.
    void SetCloseByOperator(bool by_operator) { close_by_operator_ = by_operator; }

    // ---- What the window and the tests reach --------------------------------------------
    vdl::engine::tmaincontext& Context() { return context_; }
    const CommandSwitches& Switches() const { return switches_; }
    PasswordGates& Gates() { return gates_; }
    BusyState& Busy() { return busy_; }
    CameraCommands& Commands() { return commands_; }
    AlarmCommands& Alarms() { return alarm_commands_; }
    PrintCommands& Printing() { return print_commands_; }
    // Null until the start-up made it.
    vdl::rec::tacprinter* Printer() { return printer_.get(); }
    // The Qt printer behind the printer object; null when the options gave another backend.
    QtPrintBackend* QtPrinting() { return own_print_backend_.get(); }
    // The scheduler switch and its twin; failover and the liveness port.
    SchedulerCommands& Scheduler() { return scheduler_; }
    StationFailover& Failover() { return failover_; }
    const std::filesystem::path& ProgramFolder() const { return options_.program_folder; }
    std::filesystem::path ExecutableFolder() const;
    Prompter& StationPrompter() { return prompter_; }
    vdl::remote::RemoteAccess* Remote() { return remote_.get(); }
    vdl::alarms::talarmmanager* AlarmManager() { return alarm_manager_.get(); }
    OneShotThreads& Threads() { return threads_; }
    // The version checks (start-up and the operator's) and the close's new-version message.
    StationVersion& Version() { return version_; }
    // The tray icon's start-up step (the window's), run when the initialisation gets there.
    std::function<void()> CreateTrayIcon;
    vdl::engine::twebcammanager* WebcamManager() { return manager_.get(); }
    vdl::engine::CameraSupervision* Supervision() { return supervision_.get(); }
    QTimer& Timer3() { return timer3_; }
    // Disk management and the backup runner; null until the start-up made them and after the
    // close. The preferences dialog hands an edited BACKUP_SETTINGS to the runner's
    // ApplySettings.
    StationDisk* Disk() { return disk_.get(); }
    vdl::rec::tbackupmc* BackupRunner() { return disk_ ? &disk_->BackupRunner() : nullptr; }
    // The status line: the file a disk pass copies.
    std::function<void(const std::string& text)> DiskStatus;
    // The frame-rate display command (operator gate).
    void OverallFramesPerSecOFPS1Click();

    const std::vector<std::string>& Trace() const { return trace_; }
    // The mailbox of synchronised playback and its slave channels (made at start-up).
    vdl::rec::tefnsystem& Mailbox() { return mailbox_; }
    const vdl::rec::ReaderChannels& Channels() const { return channels_; }
    static std::vector<std::string> AbsentStartupSteps();
    // The joystick timer's start-up step (the window's Timer1), given whether BACKUP_SETTINGS
    // turns the joystick on.
    std::function<void(bool on)> JoystickTimer;
    // The grid's camera hints ("Kameran kuvaukset"): ticked at start-up unless CONFIG says
    // not, and read back into CONFIG at the close.
    std::function<void(bool on)> ShowCameraHints;
    std::function<bool()> CameraHintsShown;
    // The quick bar: reopened in stage two when it was open at the last close, saved and
    // released by the close.
    std::function<void()> OpenQuickBarAtStart;
    std::function<void()> ReleaseQuickBarAtClose;
    // The multi-camera page and the display windows; without them their steps do nothing.
    void SetMultiCamSide(MultiCamSide* side) { multicam_ = side; }
    // The recordings browser back end; null until the start-up made it.
    vdl::rec::tdiskthumbmanager* DiskThumbManager() {
        return disk_thumbs_ ? &disk_thumbs_->Manager() : nullptr;
    }
    // The recordings tab's side of the start-up and the close: bind the browser's events to
    // the tab's handlers, set the tab's two boxes from BACKUP_SETTINGS +849/+850, read them
    // back for storing.
    std::function<void(vdl::rec::tdiskthumbmanager&)> BindRecordingsBrowser;
    std::function<void(bool thumbnails_off, bool newest_first)> SetRecordingsBoxes;
    std::function<std::pair<bool, bool>()> RecordingsBoxes;
    // Shows a command's error through the prompter (the boundary of a menu command).
    void RunCommand(const std::function<void()>& command);

  private:
    StepList InitSteps();
    StepList CloseSteps();
    void ReadRecords();
    void ChooseCameraFolder();
    void CreateCameraManager();
    void CreateAlarmManager();
    // The remote-access servers (stationremote.cpp); their stop comes first at close.
    void StartRemoteAccess();
    void StopRemoteAccess();
    // Clears the context's pointer first, so nothing raises into the manager while it joins its
    // action threads; the cameras those threads use are still alive.
    void FreeAlarmManager();
    void ReadCaptions();
    void CreatePrinter();
    void ReadBackupSettings();
    void CreateDiskHousekeeping();
    void StopCamerasForClose();
    void WriteRecords();
    void FreeAtClose();
    void LogIgnored(const std::string& text);
    // LogIgnored as the sink of a guarded close or start-up step.
    vdl::platform::ErrorSink IgnoredErrorSink() {
        return [this](const std::string& text) { LogIgnored(text); };
    }
    std::filesystem::path Home(const char* name) const { return options_.program_folder / name; }

    StationOptions options_;
    StationView& view_;
    Prompter& prompter_;
    vdl::engine::tmaincontext context_;
    CommandSwitches switches_;
    PasswordGates gates_;
    BusyState busy_;
    CameraCommands commands_;
    AlarmCommands alarm_commands_;
    StationScheduleTargets schedule_targets_;
    StationPatrolTarget patrol_target_;
    SchedulerCommands scheduler_;
    StationFailover failover_;
    OneShotThreads threads_;
    QTimer timer3_;
    std::unique_ptr<vdl::engine::tregconfig> regconfig_;
    vdl::rec::tefnsystem mailbox_;
    vdl::rec::ReaderChannels channels_;
    std::unique_ptr<vdl::engine::twebcammanager> manager_;
    std::unique_ptr<vdl::engine::CameraSupervision> supervision_;
    std::unique_ptr<vdl::alarms::AlarmSound> own_sound_;
    std::unique_ptr<vdl::alarms::talarmmanager> alarm_manager_;
    std::unique_ptr<QtPrintBackend> own_print_backend_;
    std::unique_ptr<vdl::rec::tacprinter> printer_;
    std::unique_ptr<DiskThumbs> disk_thumbs_;
    PrintCommands print_commands_;
    std::unique_ptr<vdl::remote::RemoteAccess> remote_;
    std::unique_ptr<StationDisk> disk_;
    StationVersion version_{context_, prompter_};
    bool close_by_operator_ = true;
    MultiCamSide* multicam_ = nullptr;
    bool terminate_requested_ = false;
    bool free_pending_ = false;
    std::vector<std::string> trace_;
};

}  // namespace vdl::ui
