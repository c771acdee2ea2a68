/*
 * Brings the station up in named steps, joins its parts and takes them down again. FormCreate sets
 * up the logs, so it comes before InitSystem, which runs the list built by InitSteps. Those steps
 * fill context_ from the stored settings, choose the camera folder, then create the camera
 * manager, its supervision and the alarm manager. Later steps use what earlier ones left in
 * context_ and the members, so the order of the list matters. Once running, frames and camera
 * states reach the view through the manager's callbacks, and frame times go to the remote board
 * when there is one.
 */
#include "ui/station.h"

#include <chrono>
#include <fstream>

#include "alarms/manager/qtalarmsound.h"
#include "alarms/motionsettingsstore.h"
#include "engine/preferences/captionsettingsfile.h"
#include "engine/helpers/pathtext.h"
#include "platform/thread/td5thread.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "ui/ptz/ptzsettings.h"
#include "platform/error.h"
#include "platform/finnish.h"
#include "platform/guard.h"
#include "platform/home.h"
#include "recordings/format/link/tcsmjpgfilereader.h"
#include "ui/affiliateini.h"
#include "ui/modalrun.h"
#include "ui/normalizepathcase.h"
#include "ui/printing/qtprintbackend.h"
#include "ui/startuprules.h"

namespace vdl::ui {

namespace fs = std::filesystem;
using vdl::engine::CameraSupervision;
using vdl::engine::twebcammanager;

// The camera manager does not exist yet at this point. The schedule and patrol targets therefore
// get a function that fetches the pointer at each call, which gives null until CreateCameraManager
// has run; a pointer copied here would stay null.
Station::Station(StationOptions options, StationView& view, Prompter& prompter)
    : options_(std::move(options)),
      view_(view),
      prompter_(prompter),
      gates_(context_, prompter_, [this](bool on) { view_.ShowLogOffControls(on); }),
      busy_(context_, [this](bool busy) { view_.ShowCameraBusy(busy); },
            [this] {
                // A disk operation ended: the browser loads thumbnails again unless the tab's
                // "Pikkukuvat pois" is checked.
                if (disk_thumbs_ && !(RecordingsBoxes && RecordingsBoxes().first))
                    disk_thumbs_->Manager().SetThumbnailsOn(true);
            }),
      commands_(context_, gates_, busy_, prompter_, view_),
      alarm_commands_(context_, gates_, prompter_),
      schedule_targets_(context_, commands_, alarm_commands_, busy_, view_,
                        [this] { return manager_.get(); }),
      patrol_target_([this] { return manager_.get(); }),
      scheduler_(gates_, std::make_unique<vdl::alarms::Scheduler>(
                             options_.program_folder, vdl::platform::SystemClock(),
                             schedule_targets_, patrol_target_)),
      failover_(context_, view_, commands_, scheduler_),
      print_commands_(context_, gates_) {
    context_.RegistryRoot = options_.registry_root;
    SetCloseBegun(false);
    timer3_.setSingleShot(false);
    // This second is a starting value only: the "switches" step replaces it with the delay worked
    // out from the command line. The timer is not single-shot, so once started it keeps firing
    // until it is stopped.
    timer3_.setInterval(1000);
    QObject::connect(&timer3_, &QTimer::timeout, [this] { Timer3Timer(); });
}

Station::~Station() {
    // The close's own freeing, in its order (a closed station has nothing left to free).
    timer3_.stop();
    disk_.reset();
    failover_.Stop();
    scheduler_.StopForClose();
    FreeAtClose();
    // The sink is shared by the whole thread class and its function holds this station's pointer.
    // It has to be emptied before the station is gone, or a later refused priority would write
    // through a dead object.
    vdl::platform::Td5Thread::SetPriorityRefusedSink({});
    SetCloseBegun(false);
}

std::filesystem::path Station::ExecutableFolder() const {
    return options_.executable_folder.empty() ? vdl::platform::ExecutableFolder()
                                              : options_.executable_folder;
}

std::vector<std::string> Station::AbsentStartupSteps() {
    return {
    };
}

void Station::LogIgnored(const std::string& text) {
    context_.ErrorLog.Add(text);
}

// A failure ends here: the guard turns it into a text, the operator sees that text, and the caller
// gets no sign that the command did not finish.
void Station::RunCommand(const std::function<void()>& command) {
    if (auto error = vdl::platform::GuardCommand(command))
        prompter_.ShowMessage(*error, MessageKind::Error);
}

// ---- FormCreate ---------------------------------------------------------------------------------

void Station::FormCreate() {
    // Both steps are fatal, and a failure leaves as a VdlError for the caller to handle.
    // InitSystem differs: it shows its failure itself and returns false.
    StepList steps;
    steps.Add("logs", StepPolicy::Fatal, "", [this] {
        context_.Shown = false;
        context_.DebugLog.SetFileName(Home("debug.txt").string());
        context_.ErrorLog.SetFileName(Home("errors.txt").string());
        context_.AlarmLog.SetFileName(Home("alarms.txt").string());
        context_.EventLog.SetFileName(Home("events.txt").string());
        // The error log is written once the operator turns it on (Ctrl+G).
        context_.ErrorLog.Enabled = 0;
        context_.AlarmLog.Enabled = 1;
        context_.EventLog.Enabled = 1;
        // A thread priority the system refuses is written once, whichever thread asked.
        vdl::platform::Td5Thread::SetPriorityRefusedSink(
            [this](const std::string& line) { context_.ErrorLog.Add(line); });
    });
    // Needs the "logs" step before it, which names the events file and turns that log on. The
    // debug log is turned on only after the start line has been added.
    steps.Add("start-line", StepPolicy::Fatal, "", [this] {
        const auto now = vdl::platform::ToLocal(vdl::platform::SystemClock().Now());
        context_.EventLog.Add(std::string(kStartLine) + vdl::platform::FormatShortTime(now) +
                              " on " + vdl::platform::FormatShortDate(now));
        context_.DebugLog.Enabled = 1;
    });
    if (auto failure = steps.Run(&trace_, {})) throw vdl::platform::VdlError(failure->message);
}

// ---- InitSystem -------------------------------------------------------------------------------

void Station::ReadRecords() {
    // The registry reader is kept as a member because the "diskman" and "backup-settings" steps
    // read through it later, so this step must come before both.
    regconfig_ = std::make_unique<vdl::engine::tregconfig>(options_.registry_root);
    auto& r = *regconfig_;
    r.ReadConfig(context_.Config);
    r.WriteConfig(context_.Config);
    r.ReadExtra(context_.CameraFolder);
    r.ReadAlarmSettings(context_.GlobalAlarmSettings);
    r.ReadExtra1(context_.Extra1);
    // The brightness rule changes the record in memory. It stands between the read and WriteExtra1
    // below, so what goes back to the registry is the record after the rule.
    vdl::engine::ApplyMotionMinBrightnessRule(context_.Extra1);
    r.ReadFtpSettings(context_.FtpSettings);
    r.ReadRacSettings(context_.RemoteSettings);
    r.WriteExtra(context_.CameraFolder);
    r.WriteExtra1(context_.Extra1);
    // Comes last, when the records it may draw on have been read. The frame rate menu command
    // publishes again after its change.
    context_.PublishPacingSettings();
}

// Settles on one folder and leaves it in context_, where the recordings browser and the camera
// manager pick it up. WriteExtra has already run in ReadRecords and is not called here, so a
// fallback folder applies to this run without being written back by this step.
void Station::ChooseCameraFolder() {
    const std::string program = options_.program_folder.string();
    std::string folder;
    try {
        folder = context_.CameraFolder.CameraBaseFolder();
        std::error_code ec;
        // The error code form keeps a missing or unreachable folder from throwing; it simply
        // counts as no directory and the program folder is tried instead.
        if (folder.empty() || !fs::is_directory(folder, ec)) folder = program;
        folder = NormalizePathCase(folder, 255);
        // Entering the folder also tests that it can be used: a directory that exists but cannot
        // be entered sets the error code, and the name is cleared. On success the whole process
        // has this as its working directory, so relative paths start from here.
        fs::current_path(folder, ec);
        if (ec) folder.clear();
    } catch (...) {
        folder.clear();
    }
    // A folder that cannot be used falls back to the program folder, never to "/": the
    // cameras would otherwise record into the file system's root.
    if (folder.empty()) folder = program;
    // The stored name ends in a slash: "/srv/cams" becomes "/srv/cams/", and a name that already
    // has one is left as it is.
    if (folder.empty() || folder.back() != '/') folder += '/';
    context_.CameraFolder.SetCameraBaseFolder(folder);
    view_.ShowCameraFolder("  " + vdl::engine::CapitalizeFirst(folder));
}

void Station::CreateCameraManager() {
    // Takes the base folder, Extra1 and Config from context_, so the records must be read and the
    // camera folder chosen before this runs.
    manager_ = std::make_unique<twebcammanager>(context_, context_.CameraFolder.CameraBaseFolder(),
                                                context_.Extra1, context_.Config, options_.factory);
    // The callbacks are set before the camera definitions are loaded, so a frame or a status from
    // a camera created there already has somewhere to go.
    manager_->OnFrame = [this](const vdl::engine::CameraFrame& f) {
        view_.FrameArrived(f);
        // The view gets each frame; the remote board gets only the time of the camera's last one.
        // Frame indexes start at 0 while CameraByIndex and the board count from 1, so index 0 is
        // camera 1. Without a remote side, or with no camera at that number, nothing is posted.
        if (remote_ && manager_)
            if (auto* cam = manager_->CameraByIndex(f.index + 1))
                remote_->Board().Post(f.index + 1, cam->LastFrameTime.load());
    };
    manager_->OnCameraStatus = [this](int index, int code) {
        view_.CameraStateChanged(index, code);
    };
    // The commands and the view learn of the manager before it loads its cameras, so they can
    // follow the loading. Supervision is made after that, on the same manager.
    commands_.SetManager(manager_.get());
    view_.ManagerCreated(*manager_);
    // A model file that cannot be read is skipped and logged by the manager.
    manager_->LoadCameraDefinitions(options_.program_folder);
    supervision_ = std::make_unique<CameraSupervision>(context_, *manager_);
    supervision_->OnOfpsText = [this](const std::string& text) { view_.SetOfpsText(text); };
    supervision_->OnTickError = [this](const std::string& m) { LogIgnored(m); };
}

// Must follow CreateCameraManager, because the lock for the FTP log comes from the camera manager.
// The window is the owner's to supply, and going without one is an error; the sound is optional
// and is made here when none is given.
void Station::CreateAlarmManager() {
    if (!options_.alarm_window) throw vdl::platform::VdlError("alarm manager without a window");
    vdl::alarms::AlarmSound* sound = options_.alarm_sound;
    if (!sound) {
        own_sound_ = std::make_unique<vdl::alarms::QtAlarmSound>();
        sound = own_sound_.get();
    }
    // Looks the camera up at each call instead of keeping a pointer. The alarm side counts from 0,
    // so its index 2 asks for camera 3; with no camera manager the answer is null.
    auto lookup = [this](int index) -> vdl::engine::twebcam* {
        return manager_ ? manager_->CameraByIndex(index + 1) : nullptr;
    };
    vdl::alarms::talarmmanager::Options o;
    o.ftp_log_file = Home("FTPLOG.txt");
    alarm_manager_ = std::make_unique<vdl::alarms::talarmmanager>(
        context_, lookup, *sound, *options_.alarm_window, manager_->FtpLogLock(), o);
    alarm_manager_->SetGlobalAlarmSettings(
        vdl::alarms::talarmsettingsrec::FromBytes(context_.GlobalAlarmSettings.bytes));
    alarm_manager_->SetFtpSettings(context_.FtpSettings);
    // The manager is handed out only after both sets of settings are in it. These are plain
    // pointers that own nothing, so FreeAlarmManager has to take them back.
    alarm_commands_.SetManager(alarm_manager_.get());
    context_.AlarmManager = alarm_manager_.get();
}

// Withdraws both plain pointers before the object is destroyed. In the other order, the commands
// or a reader of context_ could still reach a freed manager.
void Station::FreeAlarmManager() {
    trace_.push_back("free-alarm-manager");
    context_.AlarmManager = nullptr;
    alarm_commands_.SetManager(nullptr);
    alarm_manager_.reset();
}

void Station::ReadCaptions() {
    context_.CaptionSettings.Set(
        vdl::engine::LoadCaptionSettings(Home(vdl::engine::kCaptionSettingsFile)));
}

void Station::CreatePrinter() {
    vdl::rec::PrintBackend* backend = options_.print_backend;
    if (!backend) {
        own_print_backend_ = std::make_unique<QtPrintBackend>();
        backend = own_print_backend_.get();
    }
    // The printer takes the backend by reference, which is why one made here is kept in a member
    // and not in a local variable.
    printer_ = std::make_unique<vdl::rec::tacprinter>(*backend);
    // Clamped before the printer sees the numbers, and in context_ itself, so later readers get
    // the same layout: 0 rows and 3 columns become 1 and 3.
    ClampPrintLayout(context_.Extra1);
    printer_->SetRows(context_.Extra1.PrintRows());
    printer_->SetColumns(context_.Extra1.PrintColumns());
    context_.Printer = printer_.get();
}

void Station::ReadBackupSettings() {
    auto rec = DefaultBackupSettings();
    try {
        regconfig_->ReadBackupSettings(rec);
    } catch (...) {
        // A read that fails halfway may already have changed part of the record, so it is built
        // afresh from the defaults and not used as it was left.
        rec = DefaultBackupSettings();
    }
    // Applied to a stored record as well as to the defaults, so a stored period of 0 reaches the
    // "multicam-rotation" step as -5.
    ApplyRotationRule(rec);
    context_.BackupSettings = rec;
    context_.QuietFrameCount = U8At(rec, kBackupQuietFrames);
}

// Only builds the list; the work happens when InitSystem runs it. A new step belongs after the
// ones whose results it uses. Fatal is for steps the station cannot go on without, Ignored for
// those whose failure should leave the start-up running.
StepList Station::InitSteps() {
    StepList s;
    s.Add("flags", StepPolicy::Fatal, "", [this] {
        context_.NewVersionFound = false;
        context_.CloseStarted = false;
        context_.StartAllRunning = false;
        context_.EnhanceClip = 3;
        context_.EnhanceBlend = 3;
        context_.EnhanceOn = false;
    });
    // Any data on the liveness port gets its fixed answer; a port another program holds is
    // written to the events log, and start-up goes on.
    s.Add("liveness-port", StepPolicy::Ignored, "", [this] { failover_.StartLiveness(); });
    s.Add("switches", StepPolicy::Fatal, "", [this] {
        switches_ = CommandSwitches::Read(options_.params);
        context_.SwitchAutostart = switches_.autostart;
        context_.SwitchNoPassword = switches_.no_password;
        context_.SwitchAlarms = switches_.alarms;
        context_.SwitchScheduler = switches_.scheduler;
        context_.SwitchMinimise = switches_.minimise;
        timer3_.setInterval(switches_.StageTwoDelayMs());
    });
    s.Add("records", StepPolicy::Fatal, kRegistryGuard, [this] { ReadRecords(); });
    s.Add("startup-password", StepPolicy::Fatal, kRegistryGuard, [this] {
        if (switches_.no_password) return;
        // The guard catches a refusal, so this fatal step does not fail and the list goes on. The
        // wish to end is carried by terminate_requested_ instead of by the result of InitSystem.
        if (vdl::platform::GuardCommand([this] { gates_.CheckStartupPassword(); })) {
            prompter_.ShowMessage(kStartupPasswordRefused, MessageKind::Error);
            terminate_requested_ = true;
        }
    });
    s.Add("diskman", StepPolicy::Fatal, kRegistryGuard, [this] {
        regconfig_->ReadDiskman(context_.DiskManSettings);
        view_.SetOfpsChecked(context_.Config.ShowOfps());
    });
    // The recordings side: encoded-video recordings are opened through the reader program
    // (vdlmread beside this program), for the player and the remote viewers alike.
    s.Add("recordings-reader", StepPolicy::Fatal, kManagerGuard,
          [] { vdl::rec::UseReaderLinkForEncodedVideo(); });
    s.Add("recordings-browser", StepPolicy::Fatal, kManagerGuard,
          [this] { disk_thumbs_ = std::make_unique<DiskThumbs>(); });
    s.Add("printer", StepPolicy::Fatal, kThumbGuard, [this] { CreatePrinter(); });
    // The player's slave places: a request and a reply flag each.
    s.Add("reader-mailbox", StepPolicy::Fatal, "",
          [this] { channels_ = vdl::rec::AllocateReaderChannels(mailbox_); });
    s.Add("busy-flags", StepPolicy::Fatal, "", [this] {
        context_.CameraBusy = context_.DiskBusy = context_.OtherBusy = false;
        context_.AbortRequested = false;
        context_.Stopping = false;
    });
    s.Add("window-state", StepPolicy::Fatal, kInitError2, [this] {
        view_.ClearLiveView();
        view_.ApplyPlacement({context_.CameraFolder.WindowState(), context_.Config.WindowWidth(),
                              context_.Config.WindowHeight(),
                              context_.Config.ThumbnailPanelWidth()});
        // The multi-camera part may be absent; the tests on multicam_ here and in the two later
        // steps let the start-up run without it.
        if (multicam_) multicam_->ShowMultiCameraTab(context_.Extra1.MultiCameraTab());
    });
    // Stands after "recordings-browser", which creates disk_thumbs_, and before "camera-manager",
    // which takes the folder from context_. The folder is set before the browser opens it, so an
    // error in opening still leaves the cameras a base folder.
    s.Add("camera-folder", StepPolicy::Ignored, "", [this] {
        ChooseCameraFolder();
        disk_thumbs_->Manager().OpenFolder(context_.CameraFolder.CameraBaseFolder());
    });
    s.Add("recordings-browser-events", StepPolicy::Fatal, kInitError3, [this] {
        auto& browser = disk_thumbs_->Manager();
        if (BindRecordingsBrowser) BindRecordingsBrowser(browser);
        // The tab lists the two kinds of recordings only.
        browser.SetKinds(vdl::rec::kKindMaskMjpg | vdl::rec::kKindMaskFmpg);
    });
    s.Add("camera-manager", StepPolicy::Fatal, kManagerGuard, [this] { CreateCameraManager(); });
    s.Add("alarm-manager", StepPolicy::Fatal, kManagerGuard, [this] { CreateAlarmManager(); });
    s.Add("motion-settings", StepPolicy::Fatal, "", [this] {
        context_.MotionSettings.Set(vdl::alarms::ReadBasicMotionSettings(options_.registry_root));
    });
    s.Add("camera-hints", StepPolicy::Ignored, "", [this] {
        if (ShowCameraHints) ShowCameraHints(!context_.Config.NoCameraHints());
    });
    s.Add("affiliate-ini", StepPolicy::Ignored, "", [this] {
        const auto aff = LoadAffiliateIni(Home("mrv.ini"));
        // Title and browser are optional, and one that is missing leaves the value in context_
        // alone. The slide timer is copied whether or not the others are there.
        if (aff.title) {
            context_.AffiliateTitle = *aff.title;
            view_.SetCaption("Vardolin - " + *aff.title);
        }
        if (aff.browser) context_.AffiliateBrowser = *aff.browser;
        context_.SlideTimerMs = aff.slide_timer_ms;
    });
    // Uses the record read by the "diskman" step. A stored cell 200 wide and 40 high is shown as
    // 200 by 120, since only the height is out of range.
    s.Add("thumbnail-cells", StepPolicy::Fatal, "", [this] {
        ClampThumbnailCells(context_.DiskManSettings);
        view_.SetThumbnailCellSize(context_.DiskManSettings.ThumbWidth(),
                                   context_.DiskManSettings.ThumbHeight());
    });
    s.Add("captions", StepPolicy::Ignored, "", [this] { ReadCaptions(); });
    s.Add("supervision", StepPolicy::Fatal, "", [this] {
        // The tuning timer starts whatever the setting says; only the idle meter depends on
        // NoAutoTune being 0. Both belong to the supervision made together with the camera
        // manager.
        supervision_->autotunetimer().start(CameraSupervision::kAutoTuneIntervalMs);
        if (context_.Config.NoAutoTune() == 0) supervision_->StartIdleMeter();
    });
    // The check boxes, the joystick, the autostart setting, the failover role and the rotation
    // below all read the record this step puts in context_, so it must stay ahead of them.
    s.Add("backup-settings", StepPolicy::Fatal, "", [this] { ReadBackupSettings(); });
    s.Add("backup-runner", StepPolicy::Ignored, "", [this] { CreateDiskHousekeeping(); });
    s.Add("recordings-check-boxes", StepPolicy::Fatal, "", [this] {
        if (SetRecordingsBoxes)
            SetRecordingsBoxes(U8At(context_.BackupSettings, kBackupThumbnailsOff) != 0,
                               U8At(context_.BackupSettings, kBackupNewestFirst) != 0);
    });
    s.Add("joystick-timer", StepPolicy::Ignored, "", [this] {
        if (JoystickTimer) JoystickTimer(U8At(context_.BackupSettings, kJoystickOnOffset) != 0);
    });
    s.Add("autostart-setting", StepPolicy::Fatal, "", [this] {
        // This can only turn autostart on. Any byte other than 1 leaves the answer of the
        // "switches" step standing, so a start asked for on the command line is kept even when the
        // stored byte is 0.
        if (U8At(context_.BackupSettings, kBackupStartAll) == 1) context_.SwitchAutostart = true;
    });
    s.Add("failover-role", StepPolicy::Fatal, "", [this] {
        vdl::alarms::FailoverSettings settings;
        try {
            settings = vdl::alarms::ReadFailoverSettings(context_.BackupSettings);
        } catch (...) {
            // Settings that cannot be read fall back to a default-constructed set, so one bad
            // field does not leave a half-filled role.
            settings = {};
        }
        // A listener or timer that fails does not end the start-up: the role stands.
        try {
            failover_.Start(settings);
        } catch (const std::exception& e) {
            LogIgnored(e.what());
        }
    });
    s.Add("multicam-rotation", StepPolicy::Fatal, "", [this] {
        // The rotation box's click handler passes the operator gate; no password is asked
        // before the window is there, as in stage two.
        PasswordGates::Suspension no_operator_gate(gates_);
        if (multicam_)
            multicam_->ApplyRotationSetting(I32At(context_.BackupSettings, kBackupRotation));
    });
    s.Add("multicam-grid", StepPolicy::Fatal, "", [this] {
        // The stored record is not corrected, only the numbers used in this run: 0 rows and 3
        // columns give a grid of 2 by 3.
        const GridSize size = MultiCamGridSize(context_.RemoteSettings);
        context_.MultiCamRows = size.rows;
        context_.MultiCamCols = size.cols;
        if (multicam_) multicam_->ApplyMultiCamGrid(size.rows, size.cols);
    });
    s.Add("remote-access", StepPolicy::Ignored, "", [this] { StartRemoteAccess(); });
    // Where the desktop has no tray the station simply has no icon.
    s.Add("tray-icon", StepPolicy::Ignored, "", [this] {
        if (CreateTrayIcon) CreateTrayIcon();
    });
    s.Add("version-check", StepPolicy::Ignored, "", [this] { version_.StartupVersionCheck(); });
    return s;
}

bool Station::InitSystem() {
    // Failures that let the list go on are passed to LogIgnored; the one that stops it comes back
    // as the result. Objects made by earlier steps are not undone here but stay until the station
    // is closed or destroyed.
    auto failure = InitSteps().Run(&trace_, [this](const std::string& m) { LogIgnored(m); });
    if (!failure) return true;
    context_.ErrorLog.Add(failure->guard_text + " " + failure->message);
    // FormCreate leaves the error log off until the operator turns it on, so this message is
    // normally the only visible account of why the start-up stopped.
    prompter_.ShowMessage(failure->guard_text + "\n" + failure->message, MessageKind::Error);
    return false;
}

void Station::OverallFramesPerSecOFPS1Click() {
    gates_.CheckOperatorPassword();
    // Supervision exists only from the "camera-manager" step on; a click before that changes
    // nothing.
    if (!supervision_) return;
    supervision_->OverallFramesPerSecOFPS1Click();
    // The check mark is read back from supervision after the toggle, so the menu shows the state
    // that resulted and not the one assumed.
    view_.SetOfpsChecked(supervision_->OverallFramesPerSecOFPS1Checked());
    context_.PublishPacingSettings();
}

}  // namespace vdl::ui
