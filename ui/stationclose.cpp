// The orderly close: stop the cameras, then write every settings record back, each in a guard
// of its own so one failing record does not stop the others, then free in order.
#include <chrono>

#include "platform/thread/td5thread.h"
#include "platform/guard.h"
#include "platform/thread/mainthread.h"
#include "ui/modalrun.h"
#include "ui/startuprules.h"
#include "ui/station.h"

namespace vdl::ui {

using namespace std::chrono_literals;

bool Station::FormCloseQuery() {
    if (context_.SwitchNoPassword) return true;
    if (auto error = vdl::platform::GuardCommand([this] { gates_.CheckOperatorPassword(); })) {
        prompter_.ShowMessage(*error, MessageKind::Error);
        return false;
    }
    return true;
}

void Station::StopCamerasForClose() {
    if (!manager_ || manager_->RunningCount() == 0) return;
    view_.SetHourglass(true);
    context_.Stopping = true;  // stays set: nothing may restart a camera from here on
    view_.ShowWaitWindow(true);
    vdl::platform::GuardCommand(
        [this] {
            manager_->StopAll();
            vdl::platform::MainThread::WaitServing([] { return false; }, 100ms);
            view_.PumpMessages();
            vdl::platform::MainThread::WaitServing([] { return false; }, 100ms);
        },
        IgnoredErrorSink());
    view_.ShowWaitWindow(false);
    view_.SetHourglass(false);
    view_.PumpMessages();
}

void Station::WriteRecords() {
    auto& r = *regconfig_;
    const auto guarded = [this](const char* what, const std::function<void()>& write) {
        vdl::platform::GuardCommand(write, [this, what](const std::string& message) {
            LogIgnored(std::string(what) + ": " + message);
        });
    };
    trace_.push_back("write-records");
    guarded("CONFIG", [&] { r.WriteConfig(context_.Config); });
    guarded("EXTRA", [&] { r.WriteExtra(context_.CameraFolder); });
    if (multicam_)
        guarded("DISPWINS", [&] { r.WriteDisplayWindows(multicam_->SaveDisplayWindows()); });
    guarded("FTPSETTINGS", [&] { r.WriteFtpSettings(context_.FtpSettings); });
    guarded("RACSETTINGS", [&] {
        StoreMultiCamGridSize(context_.RemoteSettings,
                              {context_.MultiCamRows, context_.MultiCamCols});
        r.WriteRacSettings(context_.RemoteSettings);
    });
    guarded("EXTRA1", [&] {
        if (multicam_) context_.Extra1.SetMultiCameraTab(multicam_->MultiCameraTabActive());
        r.WriteExtra1(context_.Extra1);
    });
    guarded("DISKMAN", [&] { r.WriteDiskman(context_.DiskManSettings); });
}

void Station::FreeAtClose() {
    trace_.push_back("free");
    context_.Printer = nullptr;
    if (supervision_) supervision_->SetKickEnabled(false);
    vdl::platform::GuardCommand(
        [this] {
            // Remote requests reach cameras and commands: they end before any of those go.
            StopRemoteAccess();
            supervision_.reset();
            commands_.SetManager(nullptr);
            // The alarm manager goes first: its action threads work with cameras, and the
            // cameras' last hand-offs while they are joined must find no alarm manager to
            // raise into.
            FreeAlarmManager();
            trace_.push_back("free-camera-manager");
            manager_.reset();
        },
        IgnoredErrorSink());
    threads_.JoinAll();
    // The log goes with the station.
    vdl::platform::Td5Thread::SetPriorityRefusedSink({});
}

void Station::FormClose(FreeTime free_time) {
    if (context_.CloseStarted) return;
    context_.CloseStarted = true;
    // From here on a modal window's answer is no longer the operator's (ui/modalrun.h).
    SetCloseBegun(true);
    if (disk_) disk_->automanagedisktimer().stop();
    timer3_.stop();
    // A takeover or a schedule during the close would restart the cameras being stopped.
    failover_.Stop();
    scheduler_.StopForClose();
    trace_.push_back("close");
    StopCamerasForClose();
    vdl::platform::GuardCommand([this] { version_.AtClose(close_by_operator_); },
                                IgnoredErrorSink());
    if (supervision_) supervision_->autotunetimer().stop();

    // The recordings tab's boxes go into BACKUP_SETTINGS, which is written below.
    vdl::platform::GuardCommand(
        [this] {
            if (disk_thumbs_) disk_thumbs_->Manager().StopLoading();
            if (RecordingsBoxes) {
                const auto [thumbnails_off, newest_first] = RecordingsBoxes();
                context_.BackupSettings.bytes.at(kBackupThumbnailsOff) = thumbnails_off ? 1 : 0;
                context_.BackupSettings.bytes.at(kBackupNewestFirst) = newest_first ? 1 : 0;
            }
        },
        IgnoredErrorSink());
    // The backup runner goes before BACKUP_SETTINGS is written: no run starts during the rest
    // of the close, and a run still copying ends after its file.
    disk_.reset();
    // BACKUP_SETTINGS is written at every close, so what was changed in memory (the recordings
    // check boxes among it) is kept even when the registry had no record yet.
    if (regconfig_) {
        vdl::platform::GuardCommand(
            [this] { regconfig_->WriteBackupSettings(context_.BackupSettings); },
            IgnoredErrorSink());
    }
    // A start command still pumping below us owns the cameras: save and free nothing more.
    if (context_.StartAllRunning) {
        trace_.push_back("close-cut-short");
        return;
    }
    vdl::platform::GuardCommand([this] {
        if (supervision_) supervision_->StopIdleMeter();
    });
    context_.AbortRequested = true;
    context_.Extra1.SetAlarmsWereOn(alarm_commands_.AlarmButtonDown());
    context_.Extra1.SetSchedulerWasOn(scheduler_.On());
    if (CameraHintsShown) context_.Config.SetNoCameraHints(!CameraHintsShown());

    const WindowPlacement p = view_.CurrentPlacement();
    context_.CameraFolder.SetWindowState(p.state);
    if (p.state == 0) {
        context_.Config.SetWindowWidth(p.width);
        context_.Config.SetWindowHeight(p.height);
    }
    context_.Config.SetThumbnailPanelWidth(p.thumbnail_panel_width);

    if (regconfig_) WriteRecords();
    regconfig_.reset();
    if (context_.Extra1.QuickBarOpen() && ReleaseQuickBarAtClose)
        vdl::platform::GuardCommand(ReleaseQuickBarAtClose, IgnoredErrorSink());
    // Stored above; their own close would ask the operator's password again.
    if (multicam_)
        vdl::platform::GuardCommand([this] { multicam_->CloseDisplayWindows(); },
                                    IgnoredErrorSink());
    // A page still open goes to the printer rather than being lost.
    if (printer_) vdl::platform::GuardCommand([this] { printer_->EndJob(); }, IgnoredErrorSink());
    if (free_time == FreeTime::AfterLoops) {
        // The handlers below us still hold the cameras and the commands: only the remote
        // requests, which would reach them from outside, end now.
        trace_.push_back("free-after-loops");
        free_pending_ = true;
        if (supervision_) supervision_->SetKickEnabled(false);
        vdl::platform::GuardCommand([this] { StopRemoteAccess(); }, IgnoredErrorSink());
        return;
    }
    FreeAtClose();
}

void Station::FinishClose() {
    if (!free_pending_) return;
    free_pending_ = false;
    FreeAtClose();
}

}  // namespace vdl::ui
