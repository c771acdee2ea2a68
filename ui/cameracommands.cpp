/*
 * Carries out the camera commands on the manager's cameras and keeps the busy state and the status
 * view in step. Starts of several cameras go through GuardedStart, which holds StartAllRunning;
 * stops of several hold Stopping. These flags turn away a second command that arrives through the
 * event loop while the first is still on the stack. A start kept by StartAllCamerasAfterStop waits
 * in start_after_stop_ until the running stop has cleared Stopping. Operator commands pass a gate
 * before anything else, and several then share their work with the twins.
 */
#include "ui/cameracommands.h"

#include <algorithm>
#include <utility>

#include <QString>

#include "platform/error.h"
#include "platform/guard.h"

namespace vdl::ui {

namespace {

// Runs its function on every way out of a scope.
template <class F>
class AtExit {
  public:
    // The function must not throw: it is called from a destructor, where an escaping exception
    // ends the program.
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

  private:
    F f_;
};

}  // namespace

CameraCommands::CameraCommands(vdl::engine::tmaincontext& context, PasswordGates& gates,
                               BusyState& busy, Prompter& prompter, StationView& view)
    : context_(context), gates_(gates), busy_(busy), prompter_(prompter), view_(view) {}

void CameraCommands::Log(const std::string& text) {
    context_.ErrorLog.Add(text);
}

// Without the scheduler the answer is yes and nothing is asked. No and Cancel both keep the
// cameras running.
bool CameraCommands::ConfirmStopWhileScheduled() {
    if (!view_.SchedulerOn()) return true;
    return prompter_.Ask(kSchedulerStopQuestion, MessageKind::Warning, Buttons::YesNoCancel) ==
           Answer::Yes;
}

// With no NewCamera command set there is nothing to offer, so the operator is only told.
void CameraCommands::OfferNewCamera(MessageKind kind) {
    if (!NewCamera) {
        prompter_.ShowMessage(kNoCamerasDefined, kind);
        return;
    }
    if (prompter_.Ask(kNoCamerasCreateQuestion, kind, Buttons::YesNo) == Answer::Yes) NewCamera();
}

// Used after commands that may leave other cameras running: the busy state must last until the
// last one has stopped. Without a manager the running count is 0, so it ends as well.
void CameraCommands::EndIfIdle() {
    if (Running() == 0) busy_.SetBusyState(kCameraBusyEnd);
}

// ---- Start and stop ---------------------------------------------------------------------------

void CameraCommands::GuardedStart(Hourglass shown, const std::function<void()>& start) {
    const bool hourglass = shown == Hourglass::kShown;
    // Set before the hourglass, which can pump events: a start arriving then finds the flag and
    // returns. The callers test the flag, this method does not.
    context_.StartAllRunning = true;
    start_after_stop_ = false;  // this start is the one that was kept
    // Cleared on every way out: left set, it would refuse every later start.
    AtExit done([this, hourglass] {
        context_.StartAllRunning = false;
        if (hourglass) view_.SetHourglass(false);
    });
    busy_.SetBusyState(kCameraBusyBegin);
    if (hourglass) view_.SetHourglass(true);
    context_.AbortRequested = false;
    start();
    view_.RefreshStatus();
    EndIfIdle();
}

void CameraCommands::ToolButton8Click() {
    context_.ShiftState = 0;
    gates_.CheckOperatorPassword();
    if (context_.StartAllRunning || context_.StopUnderway()) return;
    // Raises the delay but does not lower it: 20 becomes 200, while 350 stays 350.
    context_.PacingDelay = std::max(context_.PacingDelay.load(), kStartAllPacingFloor);
    if (Count() == 0) {
        OfferNewCamera(MessageKind::Warning);
        return;
    }
    GuardedStart(Hourglass::kShown, [this] {
        // Catching here, inside the start function, lets GuardedStart go on to refresh the status
        // and settle the busy state.
        try {
            manager_->StartAll();
        } catch (...) {
            // A camera that cannot start reports itself; the others run.
        }
    });
}

// Differs from the operator's start in showing nothing: no cameras means a quiet return, and an
// error goes on to the caller.
void CameraCommands::StartAllCameras() {
    if (context_.StartAllRunning || context_.StopUnderway()) return;
    context_.PacingDelay = std::max(context_.PacingDelay.load(), kStartAllPacingFloor);
    if (Count() == 0) return;
    GuardedStart(Hourglass::kHidden, [this] { manager_->StartAll(); });
}

void CameraCommands::StartAllCamerasAfterStop() {
    if (context_.CloseStarted) return;
    // Only a flag is kept, so several requests during one stop lead to a single start.
    if (context_.Stopping) {
        start_after_stop_ = true;
        return;
    }
    StartAllCameras();
}

void CameraCommands::BeginStop() {
    context_.Stopping = true;
    // Kept by a stop that ended in an error, a start is not run by this later one.
    start_after_stop_ = false;
}

void CameraCommands::StartKeptStart() {
    if (!start_after_stop_) return;
    // Cleared before the start, so one request cannot run twice. The start goes through
    // GuardCommand, with Log taking the error message, because the stop it follows has already
    // done its work.
    start_after_stop_ = false;
    if (context_.StopUnderway()) return;  // the close began meanwhile
    vdl::platform::GuardCommand([this] { StartAllCameras(); },
                                [this](const std::string& message) { Log(message); });
}

// False means another stop is running and the caller must leave the busy state and the kept start
// to it. True is also returned when no camera ran, so the caller still tidies up.
bool CameraCommands::StopWithWaitWindow(const std::function<void()>& stop) {
    context_.AbortRequested = true;
    // Tested before the clearing guard below is created; otherwise a refused second stop would
    // clear Stopping under the first one. The abort request above is made in either case.
    if (context_.Stopping) return false;
    // Stopping is cleared on every way out: left set, it would refuse every later stop.
    AtExit clear([this] { context_.Stopping = false; });
    if (Running() > 0) {
        view_.SetHourglass(true);
        BeginStop();
        view_.ShowWaitWindow(true);
        // This guard belongs to the inner block and so runs before the outer one: the wait window
        // and the hourglass are gone before Stopping is cleared.
        AtExit restore([this] {
            view_.ShowWaitWindow(false);
            view_.SetHourglass(false);
        });
        stop();
    }
    return true;
}

void CameraCommands::ToolButton9Click() {
    gates_.CheckOperatorPassword();
    if (!ConfirmStopWhileScheduled()) return;
    context_.ShiftState = 0;
    if (Count() == 0) {
        prompter_.ShowMessage(kNoCamerasToStop, MessageKind::Information);
        return;
    }
    if (!StopWithWaitWindow([this] { manager_->StopAll(); })) return;
    busy_.SetBusyState(kCameraBusyEnd);
    view_.RefreshStatus();
    // Comes last, when StopWithWaitWindow has returned and Stopping is clear again, since no start
    // runs while a stop is under way.
    StartKeptStart();
}

void CameraCommands::StopAllCameras() {
    context_.AbortRequested = true;
    if (Count() == 0 || context_.Stopping) return;
    {
        // The inner block ends the guard's life before StartKeptStart below; with Stopping still
        // set, the kept start would be dropped.
        AtExit clear([this] { context_.Stopping = false; });
        if (Running() > 0) {
            BeginStop();
            manager_->StopAll();
        }
    }
    busy_.SetBusyState(kCameraBusyEnd);
    // A failing status refresh must not keep the kept start from running.
    try {
        view_.RefreshStatus();
    } catch (...) {
    }
    StartKeptStart();
}

void CameraCommands::Startselectedwebcams1Click() {
    gates_.CheckOperatorPassword();
    if (Count() == 0) {
        prompter_.ShowMessage(kNoCamerasToStart, MessageKind::Information);
        return;
    }
    if (context_.StartAllRunning || context_.StopUnderway()) return;
    GuardedStart(Hourglass::kShown, [this] {
        // Each call adds another step, so a delay of 200 becomes 220 and then 240; nothing here
        // takes it back.
        context_.PacingDelay += kPacingStep;
        manager_->StartMarked();
    });
}

void CameraCommands::Stopselectedwebcams1Click() {
    gates_.CheckOperatorPassword();
    if (Count() == 0) {
        prompter_.ShowMessage(kNoCamerasToStop, MessageKind::Information);
        return;
    }
    if (!StopWithWaitWindow([this] { manager_->StopMarked(); })) return;
    // Unmarked cameras may still run, so the busy state ends only when the running count is 0,
    // unlike after stopping all.
    EndIfIdle();
    view_.RefreshStatus();
    StartKeptStart();
}

// ---- The current camera --------------------------------------------------------------------

void CameraCommands::stopbtnClick() {
    gates_.CheckOperatorPassword();
    context_.ShiftState = 0;
    if (!ConfirmStopWhileScheduled()) return;
    if (Count() == 0) {
        prompter_.ShowMessage(kNoCamerasToStop, MessageKind::Information);
        return;
    }
    // A single stop does not set Stopping here and shows no wait window, although the scheduler
    // question above is asked for it too.
    manager_->StopCamera(Current());
    view_.RefreshStatus();
    EndIfIdle();
}

// Takes the camera's number from the caller, not from CurrentCamera, and asks neither the gate nor
// the scheduler question.
void CameraCommands::StopCamera(int number) {
    if (Count() == 0) return;
    manager_->StopCamera(number);
    view_.RefreshStatus();
    EndIfIdle();
}

void CameraCommands::monbtnClick(int mode) {
    gates_.CheckOperatorPassword();
    context_.ShiftState = 0;
    if (Count() == 0) {
        prompter_.Ask(kNoCamerasInFolderQuestion, MessageKind::Warning, Buttons::YesNoCancel);
        return;
    }
    // Shares the twin's path, so a mode chosen while a stop is under way is dropped without a
    // message.
    SetCameraMode(Current(), mode);
}

void CameraCommands::SetCameraMode(int number, int mode) {
    // A mode starts a stopped camera: not while a stop or the close runs (the scheduler, which
    // comes here too, gives the mode again at its next turn).
    if (Count() == 0 || context_.StopUnderway()) return;
    // The busy state begins before it is known whether the camera will run; EndIfIdle takes it
    // back if no camera does.
    busy_.SetBusyState(kCameraBusyBegin);
    context_.PacingDelay += kPacingStep;
    manager_->StartCamera(number, mode);
    view_.RefreshStatus();
    EndIfIdle();
}

// ---- Enable, disable, blank ------------------------------------------------------------------

void CameraCommands::SetEnabledAndRefresh(int number, bool flag) {
    // An unknown number throws instead of being passed over, so the error reaches the caller. The
    // loops over all cameras skip a missing one.
    vdl::engine::twebcam* camera = manager_->CameraByIndex(number);
    if (!camera) throw vdl::platform::VdlError(std::string(vdl::engine::kCameraOutOfRange));
    camera->SetEnabled(flag);
    view_.RefreshStatus();
    view_.RefreshGrids();
}

void CameraCommands::ToolButton20Click() {
    gates_.CheckOperatorPassword();
    context_.ShiftState = 0;
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    SetEnabledAndRefresh(Current(), true);
}

void CameraCommands::ToolButton19Click() {
    gates_.CheckOperatorPassword();
    context_.ShiftState = 0;
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    SetEnabledAndRefresh(Current(), false);
}

void CameraCommands::EnableCamera(int number, bool flag) {
    // The twin of the enable and disable buttons: what they would show in a message goes to the
    // error log here.
    if (Count() == 0) return Log(kNoCamerasDefined);
    SetEnabledAndRefresh(number, flag);
}

void CameraCommands::Enableallwebcams1Click() {
    gates_.CheckOperatorPassword();
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    // Camera numbers run from 1 to Count() inclusive. The views are refreshed once after the loop,
    // not for each camera.
    for (int n = 1; n <= Count(); ++n)
        if (auto* camera = manager_->CameraByIndex(n)) camera->SetEnabled(true);
    view_.RefreshStatus();
    view_.RefreshGrids();
}

void CameraCommands::Disableallwebcams1Click() {
    gates_.CheckOperatorPassword();
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    // Disabling stops the camera and joins its threads, serving hand-offs meanwhile: take each
    // camera afresh by number.
    for (int n = 1; n <= Count(); ++n)
        if (auto* camera = manager_->CameraByIndex(n)) camera->SetEnabled(false);
    view_.RefreshStatus();
    view_.RefreshGrids();
    busy_.SetBusyState(kCameraBusyEnd);
}

void CameraCommands::SetMarkedEnabled(bool flag) {
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    // The count, the camera and its mark are read afresh on each turn, because disabling a camera
    // can serve other work in between.
    for (int n = 1; n <= Count(); ++n) {
        auto* camera = manager_->CameraByIndex(n);
        if (camera && camera->Marked) camera->SetEnabled(flag);
    }
    view_.RefreshStatus();
    view_.RefreshGrids();
    if (!flag) busy_.SetBusyState(kCameraBusyEnd);
}

void CameraCommands::Enableselectedwebcams1Click() {
    gates_.CheckOperatorPassword();
    SetMarkedEnabled(true);
}

void CameraCommands::Disableselectedwebcams1Click() {
    gates_.CheckOperatorPassword();
    SetMarkedEnabled(false);
}

void CameraCommands::BlankCurrentCamera1Click() {
    gates_.CheckOperatorPassword();
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    vdl::engine::twebcam* camera = manager_->CameraByIndex(Current());
    if (!camera) throw vdl::platform::VdlError(std::string(vdl::engine::kCameraOutOfRange));
    // Set before Stop, so that whatever Stop serves meanwhile already finds the camera blanked.
    camera->Blanked = true;
    camera->Stop();
    camera = nullptr;  // Stop served hand-offs; the camera is not used past it
    view_.RefreshStatus();
    EndIfIdle();
    view_.ClearLiveView();
    view_.StartResizeTimer();
}

void CameraCommands::UnblankCurentCamera1Click() {
    gates_.CheckOperatorPassword();
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    vdl::engine::twebcam* camera = manager_->CameraByIndex(Current());
    if (!camera) throw vdl::platform::VdlError(std::string(vdl::engine::kCameraOutOfRange));
    // Only lifts the blanking and starts the resize timer; a camera that blanking stopped is not
    // started again here.
    camera->Blanked = false;
    view_.StartResizeTimer();
}

// ---- Web pages -------------------------------------------------------------------------------

bool CameraCommands::IsWebAddress(const std::string& url) {
    // Cameras served over TLS are as much web pages as plain ones.
    const QString head = QString::fromStdString(url).left(6).toUpper();
    return head.startsWith(QLatin1String("HTTP:")) || head.startsWith(QLatin1String("HTTPS:"));
}

void CameraCommands::OpenPage(bool map_page) {
    context_.ShiftState = 0;
    if (Count() == 0) return prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    std::string url;
    // A link that cannot be built counts as no link: the empty address fails the check below, and
    // the operator gets the message about a missing link instead of an error.
    try {
        if (const auto* camera = manager_->CameraByIndex(Current()))
            url = map_page ? camera->MapPageUrl() : camera->WebPageUrl();
    } catch (...) {
        url.clear();
    }
    if (!IsWebAddress(url)) return prompter_.ShowMessage(kNoSuitableLink, MessageKind::Warning);
    view_.OpenAddress(url);
}

void CameraCommands::Button22Click() {
    gates_.CheckOperatorPassword();
    OpenPage(false);
}

// Needs the administrator's password, whereas the home page above is content with the operator's.
void CameraCommands::ToolButton22Click() {
    gates_.CheckAdminPassword();
    OpenPage(true);
}

}  // namespace vdl::ui
