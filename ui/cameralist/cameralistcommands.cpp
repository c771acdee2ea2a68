/*
 * Carries out the main window's camera-list commands. Each click handler passes a password gate
 * first, then makes the checks it needs, and only after them changes the manager's list or a
 * camera's settings. Settings are edited on a copy and put back whole. Changes to the list end by
 * telling the view the new count and refreshing grids and status, since the view does not learn of
 * them otherwise here. Cameras are numbered from 1, and a number may find no camera, so lookups
 * are tested before use.
 */
#include "ui/cameralist/cameralistcommands.h"

#include <filesystem>
#include <system_error>

#include "engine/cameralist/cameracleanup.h"
#include "engine/cameralist/cameradefinitionsfile.h"
#include "engine/camera/camerafolders.h"
#include "engine/helpers/pathtext.h"
#include "engine/manager/webcamsdef.h"
#include "engine/manager/webcamsrewrite.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "ui/cameracommands.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace fs = std::filesystem;
using vdl::engine::twebcam;
using vdl::engine::twebcamsettings;
using vdl::platform::VdlError;

namespace {

// The hourglass for the length of a command, restored on every way out.
class Hourglass {
  public:
    // The destructor clears the hourglass, so early returns and exceptions need no code of their
    // own. Copying is disabled because a copy's end would clear it too early.
    explicit Hourglass(StationView& view) : view_(view) { view_.SetHourglass(true); }
    ~Hourglass() { view_.SetHourglass(false); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

  private:
    StationView& view_;
};

}  // namespace

CameraListCommands::CameraListCommands(vdl::engine::tmaincontext& context, PasswordGates& gates,
                                       Prompter& prompter, StationView& view,
                                       CameraListHooks hooks)
    : context_(context), gates_(gates), prompter_(prompter), view_(view), hooks_(std::move(hooks)) {}

// New and Edit share one hook, so they are available or hidden together.
bool CameraListCommands::Available(Command command) const {
    switch (command) {
        case Command::New:
        case Command::Edit:
            return static_cast<bool>(hooks_.EditCamera);
        case Command::Models:
            return static_cast<bool>(hooks_.EditCameraModels);
        case Command::Refresh:
            return static_cast<bool>(hooks_.AskRefresh);
        case Command::RecordMode:
            return static_cast<bool>(hooks_.AskRecordMode);
        case Command::Header:
            return static_cast<bool>(hooks_.ShowTextFile);
    }
    return false;
}

// Throws only when no manager has been set. A manager with an empty list passes, so commands that
// need a camera also call TellNoCameras.
vdl::engine::twebcammanager& CameraListCommands::Manager() const {
    if (!manager_) throw VdlError(kNoCamerasDefined);
    return *manager_;
}

void CameraListCommands::Tell(const std::string& text, MessageKind kind) {
    prompter_.ShowMessage(text, kind);
}

// No and Cancel both count as false, so a caller can't tell them apart. In DeleteMany either
// answer to the picture question just keeps the pictures, and the delete goes on.
bool CameraListCommands::AskYes(const std::string& text, MessageKind kind) {
    return prompter_.Ask(text, kind, Buttons::YesNoCancel) == Answer::Yes;
}

// Count() is 0 without a manager as well, so once this has returned false a call to Manager()
// cannot throw.
bool CameraListCommands::TellNoCameras() {
    if (Count() > 0) return false;
    Tell(kNoCamerasDefined);
    return true;
}

// A missing manager counts as nothing running. True means the user has been told and the command
// must stop.
bool CameraListCommands::RefuseWhileRunning(const char* message) {
    if (!manager_ || manager_->RunningCount() == 0) return false;
    Tell(message, MessageKind::Warning);
    return true;
}

// Works on the current camera, so callers must settle the selection first. The schedule is applied
// only while the scheduler is on and its hook is filled.
void CameraListCommands::AfterCameraChange() {
    const int current = context_.CurrentCamera.load();
    if (view_.SchedulerOn() && hooks_.ApplyCameraSchedule) hooks_.ApplyCameraSchedule(current);
    view_.RefreshStatus();
}

// ---- Create and edit ------------------------------------------------------------------------

void CameraListCommands::New1Click() {
    gates_.CheckAdminPassword();
    if (!hooks_.EditCamera) return;
    auto& m = Manager();
    if (RefuseWhileRunning(kStopBeforeNew)) return;
    // The editor gets a local record made from the defaults. The manager sees it only through
    // AddCamera after a confirmed edit.
    twebcamsettings record = m.DefaultSettings();
    const bool confirmed = hooks_.EditCamera(record, true);
    // The station's close ended the editor: the list it is saving is left as it is.
    if (CloseBegun()) return;
    if (confirmed) {
        m.AddCamera(record);
        view_.CameraListLoaded(m.Count());
        view_.RefreshGrids();
        Run(hooks_.RepaintMultiCamGrid);
    }
    // Confirmed or not, the last camera becomes the current one.
    view_.SelectCamera(m.Count());
    AfterCameraChange();
}

void CameraListCommands::Edit2Click() {
    gates_.CheckAdminPassword();
    context_.ShiftState = 0;
    if (!hooks_.EditCamera) return;
    if (TellNoCameras()) return;
    auto& m = Manager();
    const int number = context_.CurrentCamera.load();
    twebcam* camera = m.CameraByIndex(number);
    if (!camera) return;
    // State and mode are read before the stop, so that the restart uses what was in force when the
    // command began.
    const bool was_running = camera->Running.load();
    const int mode = camera->EffectiveMode();
    if (was_running) m.StopCamera(number);
    // The editor is modal and pumps events: the camera is asked for again by number after it.
    // A close that ended the editor has stopped every camera for good: none starts again.
    const auto restart = [&m, number, was_running, mode] {
        // Does nothing for a camera that was stopped at the start, once a close has begun, or when
        // the number no longer finds a camera.
        if (was_running && !CloseBegun() && m.CameraByIndex(number)) m.StartCamera(number, mode);
    };
    // Only the edit is inside the try. The normal restart comes after it, so if that one throws,
    // the handler does not try a second start.
    try {
        twebcamsettings copy = *camera->Settings();
        if (hooks_.EditCamera(copy, false))
            if (twebcam* edited = m.CameraByIndex(number)) edited->ReplaceSettings(copy);
    } catch (...) {
        // The restart runs under its own guard, with the error log as the place for its message.
        // The bare throw then passes on the exception that ended the edit.
        vdl::platform::GuardCommand(restart, [this](const std::string& text) {
            context_.ErrorLog.Add(text);
        });
        throw;
    }
    if (CloseBegun()) return;
    restart();
    AfterCameraChange();
    view_.RefreshGrids();
}

// ---- Deletes ----------------------------------------------------------------------------

void CameraListCommands::CleanUp(const std::string& name, bool with_added_header) {
    // A returned message means the clean-up has something to report; it is shown as a warning and
    // the command carries on.
    if (auto message =
            vdl::engine::CleanUpCameraFolder(Manager().BaseFolder(), name, with_added_header))
        Tell(*message, MessageKind::Warning);
}

void CameraListCommands::Reload(bool fill_multicam, bool reload_quick_bar) {
    auto& m = Manager();
    // Setting the base folder to its present value looks idle, but it is what makes the manager
    // read the list again. The count and the selection must follow it.
    m.SetBaseFolder(m.BaseFolder());
    view_.CameraListLoaded(m.Count());
    view_.SelectCamera(1);
    if (fill_multicam) Run(hooks_.FillMultiCamGrid);
    view_.RefreshGrids();
    Run(hooks_.RepaintMultiCamGrid);
    if (reload_quick_bar && QuickBarOpen()) Run(hooks_.QuickBarReload);
    view_.RefreshStatus();
}

void CameraListCommands::Deletecurrentwebcam1Click() {
    gates_.CheckAdminPassword();
    if (TellNoCameras()) return;
    if (RefuseWhileRunning(kStopBeforeDelete)) return;
    auto& m = Manager();
    const int number = context_.CurrentCamera.load();
    const twebcam* camera = m.CameraByIndex(number);
    if (!camera) return;
    // The name is copied because the folder clean-up needs it after DeleteCamera, when the camera
    // pointer must no longer be used.
    const std::string name = camera->Settings()->Name();
    if (!AskYes("Oletko varma että haluat poistaa" + name + " ?", MessageKind::Warning)) return;
    Hourglass hourglass(view_);
    // The quick bar's state is saved and the grid cleared while the camera still exists. Reload
    // then fills the grid and reloads the open bar from the new list.
    if (QuickBarOpen()) Run(hooks_.QuickBarSaveState);
    Run(hooks_.ClearMultiCamGrid);
    m.DeleteCamera(number);
    if (AskYes(kDeleteCameraPictures, MessageKind::Warning)) CleanUp(name, false);
    Reload(true, true);
}

void CameraListCommands::Deleteselectedwebcams1Click() {
    DeleteMany(Which::Marked);
}
void CameraListCommands::Deletedisabledwebcams1Click() {
    DeleteMany(Which::Disabled);
}
void CameraListCommands::Deleteallwebcams1Click() {
    DeleteMany(Which::All);
}

// Shared body of the three group deletes. Both questions come before the first change, so refusing
// the first leaves everything as it was. Marked and Disabled are deleted through the manager,
// while All moves the definitions file aside and lets Reload find the result.
void CameraListCommands::DeleteMany(Which which) {
    gates_.CheckAdminPassword();
    if (Count() == 0) {
        Tell(kNoCamerasToDelete);
        return;
    }
    if (RefuseWhileRunning(kStopBeforeDeletes)) return;
    const char* question = which == Which::Marked     ? kDeleteSelectedQuestion
                           : which == Which::Disabled ? kDeleteDisabledQuestion
                                                      : kDeleteAllQuestion;
    if (!AskYes(question, MessageKind::Warning)) return;
    const bool clean = AskYes(kDeleteCamerasPictures, MessageKind::Warning);
    auto& m = Manager();
    Hourglass hourglass(view_);
    if (which != Which::All && QuickBarOpen()) Run(hooks_.QuickBarSaveState);
    // Folders are cleaned before the cameras are deleted, because names, marks and the enabled
    // flag are read from the live list. The list does not shrink during the loop, so numbers 1 to
    // Count() stay valid.
    if (clean) {
        for (int n = 1; n <= m.Count(); ++n) {
            const twebcam* camera = m.CameraByIndex(n);
            if (!camera) continue;
            // The choice looks at one property only. A camera that is marked and enabled qualifies
            // for Marked and All but not for Disabled.
            const bool qualifies = which == Which::All ||
                                   (which == Which::Marked ? camera->Marked : !camera->Settings()->Enabled());
            if (qualifies) CleanUp(camera->Settings()->Name(), which == Which::All);
        }
    }
    if (which == Which::All) {
        if (QuickBarOpen())
            Run(hooks_.QuickBarRemoveAllButtons);
        else
            Run(hooks_.ClearQuickBarList);
        // The list goes to webcams.bak, as every other delete keeps the previous one there.
        const fs::path base(m.BaseFolder());
        std::error_code ec;
        fs::rename(base / vdl::engine::kWebcamsDefName, base / vdl::engine::kWebcamsBackupName,
                   ec);
        // A missing definitions file is accepted, as there is then no list to move. Any other
        // failure throws before Reload, so the manager keeps its list, and the hourglass is still
        // cleared.
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw VdlError("Ongelma poistettaessa tiedostoa " +
                           (base / vdl::engine::kWebcamsDefName).string() + ": " + ec.message());
    } else {
        Run(hooks_.ClearMultiCamGrid);
        if (which == Which::Marked)
            m.DeleteMarkedCameras();
        else
            m.DeleteDisabledCameras();
    }
    // After All both flags are false: the quick bar has just been emptied and there is no grid to
    // fill. The other two pass true for both.
    Reload(which != Which::All, which != Which::All);
}

// ---- Folder and definitions ------------------------------------------------------------------

void CameraListCommands::SelectWebcamFolder1Click() {
    gates_.CheckAdminPassword();
    auto& m = Manager();
    if (RefuseWhileRunning(kStopBeforeFolder)) return;
    const auto chosen = prompter_.ChooseFolder(kFolderTitle, m.BaseFolder());
    if (!chosen) return;
    {
        // The inner block ends the hourglass before the quick bar is emptied.
        Hourglass hourglass(view_);
        // The same slash-ended string goes to the context and the manager, so the two agree on the
        // folder.
        const std::string folder = vdl::engine::WithTrailingSlash(*chosen);
        context_.CameraFolder.SetCameraBaseFolder(folder);
        view_.ShowCameraFolder("  " + vdl::engine::CapitalizeFirst(folder));
        m.SetBaseFolder(folder);
        view_.CameraListLoaded(m.Count());
        view_.SelectCamera(1);
        // Grid positions count from 0 but camera numbers from 1, so a result of 0 or less means no
        // camera, and the recordings and the picture are skipped.
        const int first = m.CameraAtGridPosition(0);
        if (const twebcam* camera = first > 0 ? m.CameraByIndex(first) : nullptr) {
            if (hooks_.OpenRecordingsFolder) hooks_.OpenRecordingsFolder(camera->RecordFolder());
            view_.RefreshStatus();
            const std::string picture = camera->CameraFolder() + "lastpic.jpg";
            std::error_code ec;
            // The error_code form does not throw, so a missing or unreachable picture is simply
            // not loaded.
            if (hooks_.LoadPictureFile && fs::is_regular_file(picture, ec))
                hooks_.LoadPictureFile(picture);
        }
    }
    // The buttons were made for the previous folder's cameras. An open bar drops its buttons; with
    // the bar closed its list is cleared instead.
    if (QuickBarOpen())
        Run(hooks_.QuickBarRemoveAllButtons);
    else
        Run(hooks_.ClearQuickBarList);
    context_.ShiftState = 0;
}

void CameraListCommands::CameraDefinitions1Click() {
    gates_.CheckAdminPassword();
    if (!hooks_.EditCameraModels) return;
    hooks_.EditCameraModels();
    // The definitions are loaded again whatever the editor returned.
    Manager().LoadCameraDefinitions();
}

void CameraListCommands::ExportCameraDefintions1Click() {
    gates_.CheckAdminPassword();
    auto& m = Manager();
    FileChoice choice{"Tallenna kameramääritykset", m.BaseFolder(),
                      std::string(vdl::engine::kWebcamsDefName), kDefinitionsFilter};
    const auto target = prompter_.ChooseSaveFile(choice);
    if (!target) return;
    std::error_code ec;
    if (fs::exists(*target, ec) && !AskYes(kOverwriteQuestion, MessageKind::Warning)) return;
    // A successful export is silent; only the two refusals or failures give a message.
    switch (vdl::engine::ExportCameraDefinitions(m.BaseFolder(), *target)) {
        case vdl::engine::ExportOutcome::OntoActiveFile:
            Tell(std::string(vdl::engine::kExportOntoActive), MessageKind::Warning);
            break;
        case vdl::engine::ExportOutcome::WriteFailed:
            Tell(std::string(vdl::engine::kExportFailed), MessageKind::Error);
            break;
        case vdl::engine::ExportOutcome::Written:
            break;
    }
}

void CameraListCommands::ImportCameraDefinitions1Click() {
    gates_.CheckAdminPassword();
    auto& m = Manager();
    if (RefuseWhileRunning(kStopBeforeNew)) return;
    FileChoice choice{"Lataa kameramääritykset", m.BaseFolder(),
                      std::string(vdl::engine::kWebcamsDefName), kDefinitionsFilter};
    const auto file = prompter_.ChooseOpenFile(choice);
    if (!file) return;
    // Shared by success and failure, because a failure can come after some records were added. If
    // the third of five throws, two are already in the list and the view must show them.
    const auto finish = [this, &m] {
        view_.CameraListLoaded(m.Count());
        view_.RefreshGrids();
        view_.RefreshStatus();
    };
    try {
        // Read whole before the first camera is added: adding appends to the active file.
        const vdl::engine::ImportedDefinitions imported = vdl::engine::ReadCameraDefinitions(*file);
        for (const twebcamsettings& record : imported.records) m.AddCamera(record);
        finish();
        for (const std::string& text : vdl::engine::ImportReport(imported))
            Tell(text, MessageKind::Warning);
    } catch (...) {
        finish();
        throw;
    }
}

// ---- Marked cameras -----------------------------------------------------------------------

void CameraListCommands::ChangeMarked(const std::function<void(twebcamsettings&)>& change) {
    // Each marked camera gets its own copy, changed and then put back whole, so the change never
    // touches settings in use. With cameras 2 and 5 marked, the function runs twice; with none
    // marked, nothing happens.
    auto& m = Manager();
    for (int n = 1; n <= m.Count(); ++n) {
        twebcam* camera = m.CameraByIndex(n);
        if (!camera || !camera->Marked) continue;
        twebcamsettings copy = *camera->Settings();
        change(copy);
        camera->ReplaceSettings(copy);
    }
}

void CameraListCommands::Changerefreshrateforselectedwebcams1Click() {
    gates_.CheckAdminPassword();
    if (!hooks_.AskRefresh) return;
    if (TellNoCameras()) return;
    // 30 is only the value the window opens with. A cancelled window changes no camera.
    const auto seconds = hooks_.AskRefresh(30);
    if (!seconds) return;
    ChangeMarked([value = *seconds](twebcamsettings& s) { s.SetRefresh(value); });
}

void CameraListCommands::Changesavesettingsforselectedwebcams1Click() {
    gates_.CheckAdminPassword();
    if (!hooks_.AskRecordMode) return;
    if (TellNoCameras()) return;
    const auto mode = hooks_.AskRecordMode(kModeRecordAll);
    if (!mode) return;
    // The mode is narrowed to eight bits, so the hook must return a value from 0 to 255.
    ChangeMarked([value = *mode](twebcamsettings& s) {
        s.SetRecordMode(static_cast<std::uint8_t>(value));
    });
    view_.RefreshGrids();
}

// The operator password is enough here, as the command only reads.
void CameraListCommands::Showlastheader1Click() {
    gates_.CheckOperatorPassword();
    if (!hooks_.ShowTextFile) return;
    if (TellNoCameras()) return;
    const twebcam* camera = Manager().CameraByIndex(context_.CurrentCamera.load());
    if (!camera) return;
    hooks_.ShowTextFile(camera->RecordFolder() + "header.txt",
                        kHeaderTitle + camera->Settings()->Name());
}

}  // namespace vdl::ui
