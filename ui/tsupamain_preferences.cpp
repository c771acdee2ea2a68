// The main window's settings commands: the preferences (also on the captions page, from the
// menu and the player), the proxy, the motion gauge's click and the thumbnail size.
#include "ui/tsupamain.h"

#include <QMenu>

#include "platform/error.h"

namespace vdl::ui {

// Adds the settings commands and builds the object that runs them on first use. The three click
// handlers go through Preferences(), whose hooks let the command logic act on the window, the
// manager and the station without knowing them. The hooks test their targets when they run, so a
// part that does not exist is skipped. The dialog windows are likewise made on first use, and as
// children of the window they are kept for the next time.
void Tsupamain::BuildPreferenceCommands(QMenu* settings) {
    AddCommand(settings, "Preferences1", QStringLiteral("Asetukset..."),
               [this] { Preferences1Click(); });
    AddCommand(settings, "Captions1", QStringLiteral("Tekstit kuvissa..."),
               [this] { Captions1Click(); });
    AddCommand(settings, "ProxySetup1", QStringLiteral("Proxyasetukset..."),
               [this] { ProxySetup1Click(); });
}

// The first call fills the hooks and creates the command, later calls return the same object. The
// references it hands out stay valid as long as preferences_command_ is not replaced.
PreferencesCommand& Tsupamain::Preferences() {
    if (preferences_command_) return *preferences_command_;
    auto& context = station_.Context();
    PreferencesCommand::Hooks h;
    h.edit_preferences = [this](PreferencesSession& session, int page) {
        if (!preferences_) preferences_ = new TPreferences(prompter_, this);
        return preferences_->Execute(session, page);
    };
    h.edit_proxy = [this](ProxyValues& values) {
        if (!proxysetup_) proxysetup_ = new Tproxysetup(prompter_, this);
        return proxysetup_->Execute(values);
    };
    h.select_camera = [this](int number) { SelectCamera(number); };
    h.redisplay = [this] {
        if (live_view_) live_view_->Redisplay();
    };
    h.grid_size = [&context] { return GridSize{context.MultiCamRows, context.MultiCamCols}; };
    // The size argument is ignored: FillMultiCamGrid reads the rows and columns from the context,
    // so they must be stored there before this hook is called.
    h.fill_multi_cam_grid = [this](GridSize) {
        FillMultiCamGrid();
        StartResizeTimer();
    };
    h.joystick_timer = [this](bool on) {
        if (station_.JoystickTimer) station_.JoystickTimer(on);
    };
    h.stop_idle_meter = [this] {
        if (auto* s = station_.Supervision()) s->StopIdleMeter();
    };
    h.start_idle_meter = [this] {
        if (auto* s = station_.Supervision()) s->StartIdleMeter();
    };
    // The settings are read from the context when the hook runs, so the runner gets the values
    // just edited and not those from the time of wiring.
    h.apply_backup_settings = [this] {
        if (auto* runner = station_.BackupRunner())
            runner->ApplySettings(station_.Context().BackupSettings);
    };
    // With no manager the answer is false, the same as when no camera runs.
    h.cameras_running = [this] {
        const auto* m = station_.WebcamManager();
        return m && m->RunningCount() > 0;
    };
    h.set_proxy = [this](const vdl::engine::textra1rec& extra1,
                         const vdl::engine::tconfigrec& config) {
        if (auto* m = station_.WebcamManager()) m->SetProxy(extra1, config);
    };
    // The hooks are moved in, so h must not be used after this line.
    preferences_command_ = std::make_unique<PreferencesCommand>(
        context, station_.Gates(), prompter_, station_.ProgramFolder(), std::move(h));
    return *preferences_command_;
}

void Tsupamain::Preferences1Click() {
    Preferences().Preferences1Click();
}

void Tsupamain::Captions1Click() {
    Preferences().Captions1Click();
}

void Tsupamain::ProxySetup1Click() {
    Preferences().ProxySetup1Click();
}

// Does nothing until motion_command_ has been set.
void Tsupamain::MMLEDGauge5Click() {
    if (motion_command_) motion_command_->MMLEDGauge5Click();
}

// Returns the chosen size, or an empty optional, in the form that SetGridDialogs expects of its
// second function.
std::optional<std::pair<int, int>> Tsupamain::AskThumbnailSize() {
    if (!selthumbsize_) selthumbsize_ = new Tselthumbsize(this);
    // A snapshot of the live view is given to the dialog; without a live view it gets a null
    // image.
    const QImage picture = live_view_ ? live_view_->grab().toImage() : QImage();
    return selthumbsize_->Execute(picture);
}

}  // namespace vdl::ui
