#pragma once
// The program-wide context: the station's state that every subsystem reaches. The main window
// owns the one instance and hands it to the managers it creates; engine, recordings, alarms
// and remote code reach it only through this object, never through the window.
//
// Several threads touch some members: those are atomic, or are immutable snapshots swapped
// whole (the camera threads take their own copy of the motion and caption settings per frame
// and never see a record half written). Members that only the main thread touches are plain.
//
// Members join this class as the subsystems that own them are built.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "analysis/tmotionsettingsrec.h"
#include "engine/camera/cameraalarms.h"
#include "engine/settings/tcaptionsettingsrec.h"
#include "engine/settings/tconfigrec.h"
#include "engine/settings/tdiskmanrec.h"
#include "engine/helpers/terrorlog.h"
#include "engine/settings/textra1rec.h"
#include "engine/settings/textrarec.h"
#include "engine/settings/tregconfig.h"
#include "engine/supervision/kickrequest.h"
#include "platform/registry.h"

namespace vdl::rec {
class tacprinter;
}

namespace vdl::engine {

// An immutable settings snapshot that one thread may replace while others read it.
template <typename T>
class Snapshot {
  public:
    Snapshot() : value_(std::make_shared<const T>()) {}
    explicit Snapshot(T v) : value_(std::make_shared<const T>(std::move(v))) {}
    std::shared_ptr<const T> Get() const { return value_.load(std::memory_order_acquire); }
    void Set(T v) {
        value_.store(std::make_shared<const T>(std::move(v)), std::memory_order_release);
    }

  private:
    std::atomic<std::shared_ptr<const T>> value_;
};

class tmaincontext {
  public:
    tmaincontext() { PublishPacingSettings(); }
    tmaincontext(const tmaincontext&) = delete;
    tmaincontext& operator=(const tmaincontext&) = delete;

    // Set by the program start from vdlpro.ini before the initialisation.
    vdl::platform::RegistryRoot RegistryRoot = vdl::platform::RegistryRoot::User;

    // Settings records, read at start and written back at close (main thread).
    tconfigrec Config = tconfigrec::Defaults();
    textrarec CameraFolder;
    textra1rec Extra1 = textra1rec::Defaults();
    tdiskmanrec DiskManSettings = tdiskmanrec::Defaults();

    // Read by the camera threads on every frame.
    Snapshot<vdl::analysis::tmotionsettingsrec> MotionSettings{
        vdl::analysis::tmotionsettingsrec::Defaults()};
    Snapshot<tcaptionsettingsrec> CaptionSettings;

    // The four line logs.
    terrorlog ErrorLog;
    terrorlog DebugLog;
    terrorlog AlarmLog;
    terrorlog EventLog;

    // From mrv.ini: the user agent the camera HTTP drivers send when not empty.
    std::string AffiliateTitle;
    std::string AffiliateBrowser;
    std::int32_t SlideTimerMs = 0;

    // Pacing of the camera threads: the delay every camera thread waits after a frame, the
    // frames that reached the main window since the last auto-tune tick, and the idle meter.
    std::atomic<std::int32_t> PacingDelay{0};
    std::atomic<std::int32_t> FrameCount{0};
    double LastTuneTime = 0;  // main thread only; 0 = no tick yet
    std::atomic<std::int32_t> IdleCount{0};
    std::atomic<std::int32_t> IdleMax{0};
    // Parked camera threads ask the main loop for their kick here.
    KickRequest Kick;

    // CONFIG's pacing values as the camera threads read them after every frame: Config is a
    // main-thread record, so the main thread publishes these whenever it changes Config.
    std::atomic<bool> AutoTuneOff{false};
    std::atomic<std::int32_t> GlobalFramePause{0};
    void PublishPacingSettings() {
        AutoTuneOff = Config.NoAutoTune() != 0;
        GlobalFramePause = Config.GlobalFramePause();
    }

    // Picture enhancement applied on the camera threads.
    std::atomic<bool> EnhanceOn{false};
    std::atomic<std::int32_t> EnhanceClip{0};
    std::atomic<std::int32_t> EnhanceBlend{0};

    // Current camera number, one-based, 0 none; written only by the main window.
    std::atomic<std::int32_t> CurrentCamera{0};

    // 1 while a pan-tilt-zoom, preset or click-to-centre command runs: the next one is ignored
    // and the joystick rests. Main thread.
    std::uint8_t CameraCommandBusy = 0;
    // When the last mouse-wheel zoom command finished (monotonic); empty before the first.
    std::optional<std::chrono::steady_clock::time_point> LastWheelCommandEnd;

    // Set while all cameras are being stopped; read by the supervision sweeps.
    std::atomic<bool> Stopping{false};
    std::atomic<bool> StartAllRunning{false};
    std::atomic<bool> AbortRequested{false};

    // The alarm manager, as the frame road and the cameras raise alarms in it; nullptr while
    // it does not exist. Main thread.
    CameraAlarms* AlarmManager = nullptr;

    // The printer object, made at start-up by the main window; nullptr before. Main thread.
    vdl::rec::tacprinter* Printer = nullptr;

    // Frames in a row without motion that make a camera quiet (BACKUP_SETTINGS byte 314;
    // 0 means 3). Read by the camera threads.
    std::atomic<std::uint8_t> QuietFrameCount{0};

    // Held by camera threads around a picture fetch from a maker control shared by all cameras.
    std::mutex CameraLock;
    // The main window's X11 id for the maker libraries that want a window, 0 when none.
    std::atomic<std::uintptr_t> MainWindowHandle{0};

    // ---- Start-up, gates and commands (main thread) -----------------------------------------

    // The records the main window reads at start and writes back at close; their owners'
    // subsystems interpret them.
    GalmsetImage GlobalAlarmSettings;
    FtpSettingsImage FtpSettings;
    RacSettingsImage RemoteSettings;
    BackupSettingsImage BackupSettings;

    // 1 failover on, role not settled; 2 online; 3 standby; 4 failover not used.
    std::uint8_t FailoverRole = 4;
    // Set in stage two when the scheduler must wait for the online role.
    bool SchedulerDeferred = false;

    // The scrambled form of the last typed password; empty at start and after log-off.
    std::string CachedPassword;
    // Busy flags of long operations (cameras, disk, other).
    bool CameraBusy = false;
    bool DiskBusy = false;
    bool OtherBusy = false;
    // Keyboard shift state remembered for the thumbnail grid; commands clear it.
    std::int32_t ShiftState = 0;

    // The command-line switches.
    bool SwitchAutostart = false;
    bool SwitchNoPassword = false;
    bool SwitchAlarms = false;
    bool SwitchScheduler = false;
    bool SwitchMinimise = false;

    // FormShow and FormClose run their body once.
    bool Shown = false;
    bool CloseStarted = false;

    // A stop of cameras or the close is under way (main thread). A camera started meanwhile
    // would outlive the stop: the stop has passed it already, or the close keeps Stopping set
    // and stops nothing more. No command starts a camera while this holds.
    bool StopUnderway() const { return Stopping || CloseStarted; }

    // Set by the version check; shown at close.
    bool NewVersionFound = false;
    std::string NewVersionText;

    // Screen colour depth in bits (16 until the window is shown and measures it).
    std::int32_t ColourDepth = 16;

    // Multi-camera grid size, 1..10.
    std::int32_t MultiCamCols = 2;
    std::int32_t MultiCamRows = 2;
};

}  // namespace vdl::engine
