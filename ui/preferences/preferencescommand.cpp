/*
 * Runs the main window's settings commands: the password gate first, then a dialog through a hook,
 * then the follow-up work on the shared context. Both preferences commands meet in Run, which lets
 * the dialog edit a PreferencesSession and hands over to AfterDialog; the proxy command has its
 * own path. Hooks may be empty, and each call tests for that first. Registry writes go through
 * Guarded, so a failed one is logged and shown without stopping the steps after it.
 */
#include "ui/preferences/preferencescommand.h"

#include <utility>

#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "ui/preferences/backuppagefields.h"
#include "ui/modalrun.h"

namespace vdl::ui {

PreferencesCommand::PreferencesCommand(vdl::engine::tmaincontext& context, PasswordGates& gates,
                                       Prompter& prompter, std::filesystem::path program_folder,
                                       Hooks hooks)
    : context_(context),
      gates_(gates),
      prompter_(prompter),
      program_folder_(std::move(program_folder)),
      hooks_(std::move(hooks)) {}

void PreferencesCommand::Preferences1Click() {
    // Throws when the gate refuses, so it must come before the first change to the context.
    gates_.CheckAdminPassword();
    context_.DiskManSettings.SetPreferencesOpened();
    Run(kGeneralPage, true);
}

void PreferencesCommand::Captions1Click() {
    gates_.CheckAdminPassword();
    Run(kCaptionsPage, false);
}

void PreferencesCommand::Guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const vdl::platform::VdlError& e) {
        context_.ErrorLog.Add(e.what());
        prompter_.ShowMessage(e.what(), MessageKind::Error);
    }
}

void PreferencesCommand::Run(int page, bool apply_grid) {
    if (hooks_.stop_idle_meter) hooks_.stop_idle_meter();
    PreferencesSession session(context_, prompter_, program_folder_);
    if (hooks_.edit_preferences) hooks_.edit_preferences(session, page);
    // The station's close ended the dialog: it saves and frees what AfterDialog would reach.
    if (CloseBegun()) return;
    AfterDialog(apply_grid);
}

void PreferencesCommand::AfterDialog(bool apply_grid) {
    Guarded([this] { vdl::engine::tregconfig(context_.RegistryRoot).WriteExtra1(context_.Extra1); });
    if (hooks_.select_camera) hooks_.select_camera(context_.CurrentCamera.load());
    if (hooks_.redisplay) hooks_.redisplay();
    if (apply_grid) {
        const GridSize wanted = MultiCamGridSize(context_.RemoteSettings);
        // Without the hook, the size kept in the context stands in for the grid on screen.
        const GridSize shown = hooks_.grid_size ? hooks_.grid_size()
                                                : GridSize{context_.MultiCamRows,
                                                           context_.MultiCamCols};
        // With 2 x 2 shown, a wanted 3 x 2 refills the grid, while a wanted 2 x 2 leaves it alone.
        if (wanted.rows != shown.rows || wanted.cols != shown.cols) {
            context_.MultiCamRows = wanted.rows;
            context_.MultiCamCols = wanted.cols;
            if (hooks_.fill_multi_cam_grid) hooks_.fill_multi_cam_grid(wanted);
        }
    }
    if (hooks_.joystick_timer)
        hooks_.joystick_timer(BackupPageFields::From(context_.BackupSettings).Joystick());
    // Run stopped the meter before the dialog; with auto-tune off it is not started again here.
    if (context_.Config.NoAutoTune() == 0 && hooks_.start_idle_meter) hooks_.start_idle_meter();
    context_.PublishPacingSettings();
    Guarded([this] {
        vdl::engine::tregconfig(context_.RegistryRoot).WriteBackupSettings(context_.BackupSettings);
    });
    if (hooks_.apply_backup_settings) hooks_.apply_backup_settings();
}

void PreferencesCommand::ProxySetup1Click() {
    gates_.CheckAdminPassword();
    if (hooks_.cameras_running && hooks_.cameras_running()) {
        prompter_.ShowMessage(kStopCamerasForProxy, MessageKind::Information);
        return;
    }
    // The dialog edits a local copy, so leaving it without "Ok" returns before the records are
    // touched.
    ProxyValues values = LoadProxyValues(context_.Config, context_.Extra1);
    if (!hooks_.edit_proxy || !hooks_.edit_proxy(values)) return;
    if (!StoreProxyValues(values, context_.Config, context_.Extra1)) {
        prompter_.ShowMessage(kPortMustBeNumber, MessageKind::Error);
        return;
    }
    if (hooks_.set_proxy) hooks_.set_proxy(context_.Extra1, context_.Config);
    // A failed write is reported by Guarded, and the restart message still follows.
    Guarded([this] { vdl::engine::tregconfig(context_.RegistryRoot).WriteExtra1(context_.Extra1); });
    prompter_.ShowMessage(kRestartForProxy, MessageKind::Information);
}

}  // namespace vdl::ui
