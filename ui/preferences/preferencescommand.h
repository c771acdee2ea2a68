#pragma once
// The main window's settings commands: "Asetukset..." and "Tekstit kuvissa..." (the
// preferences dialog on its first or its captions page) and "Proxyasetukset...". The dialogs
// are reached through hooks, so the commands run headless in tests.
//
// After the preferences dialog, confirmed or not, in this order: EXTRA1 is written; the
// current camera is selected again and the live picture redrawn; a changed multi-camera size
// refills the grid ("Asetukset..." only); the joystick timer follows its box; the idle meter runs
// again when the auto-tune is on; the pacing values are published to the camera threads;
// BACKUP_SETTINGS is written (and the close writes it again) and handed to the backup runner.
// BACKUP_SETTINGS is edited in memory and never reloaded: a reload would drop the bytes other
// windows keep there and a failed read would reset the backup and failover settings.
#include <functional>

#include "engine/settings/tmaincontext.h"
#include "ui/passwordgates.h"
#include "ui/preferences/preferencessession.h"
#include "ui/preferences/proxysettings.h"
#include "ui/prompter.h"
#include "ui/startuprules.h"

namespace vdl::ui {

// The dialog's first page: "Asetukset" or "Kuvatekstit".
inline constexpr int kGeneralPage = 0;
inline constexpr int kCaptionsPage = 2;

class PreferencesCommand {
  public:
    struct Hooks {
        // Runs the dialog on the session from the page; true when confirmed.
        std::function<bool(PreferencesSession&, int page)> edit_preferences;
        // Runs the proxy dialog; true on "Ok" (the values then passed the check).
        std::function<bool(ProxyValues&)> edit_proxy;
        std::function<void(int camera)> select_camera;
        std::function<void()> redisplay;
        // The grid's current size and the refill with a new one (repaint and resize timer).
        std::function<GridSize()> grid_size;
        std::function<void(GridSize)> fill_multi_cam_grid;
        std::function<void(bool on)> joystick_timer;
        std::function<void()> stop_idle_meter;
        std::function<void()> start_idle_meter;
        // The backup runner takes the new settings.
        std::function<void()> apply_backup_settings;
        // Whether any camera runs, and the manager's proxy.
        std::function<bool()> cameras_running;
        std::function<void(const vdl::engine::textra1rec&, const vdl::engine::tconfigrec&)>
            set_proxy;
    };

    PreferencesCommand(vdl::engine::tmaincontext& context, PasswordGates& gates,
                       Prompter& prompter, std::filesystem::path program_folder, Hooks hooks);

    // Each raises VdlError when a gate refuses; nothing has changed then.
    void Preferences1Click();
    void Captions1Click();
    void ProxySetup1Click();

    Hooks& GetHooks() { return hooks_; }

  private:
    void Run(int page, bool apply_grid);
    void AfterDialog(bool apply_grid);
    // A failed registry write is shown; the steps after it still run.
    void Guarded(const std::function<void()>& step);

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    Prompter& prompter_;
    std::filesystem::path program_folder_;
    Hooks hooks_;
};

}  // namespace vdl::ui
