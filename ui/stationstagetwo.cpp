// The station's first showing and its second start-up stage: the camera list is loaded only
// now, after the window is visible, and the kick that resumes the camera threads is
// started last, whatever happens on the way, so no camera thread runs before the list exists.
#include "platform/guard.h"
#include "ui/startuprules.h"
#include "ui/station.h"

namespace vdl::ui {

void Station::FormShow() {
    if (context_.Shown) return;
    context_.Shown = true;
    context_.ColourDepth = 16;
    try {
        context_.ColourDepth = view_.MeasureColourDepth();
    } catch (...) {
        // The assumed depth stands.
    }
    // The recordings grid acts from now on.
    if (disk_thumbs_) disk_thumbs_->Manager().SetActive(true);
    timer3_.start();
}

void Station::Timer3Timer() {
    timer3_.stop();
    if (context_.CloseStarted) return;
    trace_.push_back("stage-two");
    vdl::platform::GuardCommand(
        [this] {
            view_.ApplyHiddenPanels(context_.Extra1.ThumbnailsHidden(),
                                    context_.Extra1.MainPanelHidden(),
                                    U8At(context_.BackupSettings, kBackupToolbarsHidden) != 0);
            if (manager_ && context_.Extra1.ThumbnailsHidden()) manager_->ThumbnailsOn = false;
            // The recordings tab turns them on again when it is shown and its box allows.
            if (disk_thumbs_) disk_thumbs_->Manager().SetThumbnailsOn(false);
        },
        IgnoredErrorSink());

    std::optional<std::string> error;
    {
        // No operator password is asked while the cameras are started.
        PasswordGates::Suspension no_operator_gate(gates_);
        error = vdl::platform::GuardCommand([this] {
            trace_.push_back("load-camera-list");
            manager_->LoadCameras();
            view_.CameraListLoaded(manager_->Count());
            view_.RefreshStatus();
            trace_.push_back("select-camera");
            view_.SelectCamera(1);
            if (context_.SwitchAutostart) {
                trace_.push_back("autostart");
                commands_.ToolButton8Click();
                view_.PumpMessages();
                // A close served by the start or the pump has freed what the rest works on.
                if (context_.CloseStarted) return;
            }
            if (context_.SwitchMinimise) view_.Minimise();
            if (context_.Extra1.QuickBarOpen() && OpenQuickBarAtStart) {
                trace_.push_back("quick-bar");
                OpenQuickBarAtStart();
            }
            context_.SchedulerDeferred = false;
            const auto& x = context_.Extra1;
            if (x.SchedulerWasOn() || context_.SwitchScheduler || x.ForceSchedulerOn()) {
                // Only the ONLINE station (or one without failover) runs the schedules; a
                // station still deciding or waiting switches them on when it goes online.
                if (context_.FailoverRole == 2 || context_.FailoverRole == 4) {
                    trace_.push_back("scheduler-on");
                    scheduler_.SetSchedulerOn(true);
                } else {
                    trace_.push_back("scheduler-deferred");
                    context_.SchedulerDeferred = true;
                }
            }
            if (x.AlarmsWereOn() || context_.SwitchAlarms || x.ForceAlarmsOn()) {
                trace_.push_back("alarms-on");
                alarm_commands_.SetAlarmsOn(true);
            }
        });
    }
    if (context_.CloseStarted) return;
    if (multicam_ && regconfig_) {
        vdl::platform::GuardCommand(
            [this] {
                trace_.push_back("restore-display-windows");
                vdl::engine::DispWinsImage windows;
                regconfig_->ReadDisplayWindows(windows);
                multicam_->RestoreDisplayWindows(windows);
            },
            IgnoredErrorSink());
    }
    if (supervision_) {
        trace_.push_back("kick");
        supervision_->SetKickEnabled(true);
    }
    if (error) {
        LogIgnored(*error);
        prompter_.ShowMessage(*error, MessageKind::Error);
    }
    if (manager_ && manager_->Count() == 0 && commands_.NewCamera) {
        if (prompter_.Ask(kNoCamerasCreateQuestion, MessageKind::Information, Buttons::YesNo) ==
            Answer::Yes)
            RunCommand(commands_.NewCamera);
    }
}

}  // namespace vdl::ui
