// The remote-access start-up step and the stop at close. Remote commands reach the station
// through the prompt-free twins.
#include "engine/ptz/makermove.h"
#include "engine/ptz/setcamerapatrol.h"
#include "engine/settings/tregconfig.h"
#include "platform/hostidentity.h"
#include "ui/station.h"

namespace vdl::ui {

// The hooks and options capture this, so remote_ has to be freed before the members they reach;
// StopRemoteAccess does that.
void Station::StartRemoteAccess() {
    vdl::remote::RemoteHooks hooks;
    // Fetched at each call instead of stored, so the caller sees the manager of that moment, or
    // null when there is none.
    hooks.Manager = [this] { return manager_.get(); };
    hooks.StartAllCameras = [this] { commands_.StartAllCameras(); };
    hooks.StopAllCameras = [this] { commands_.StopAllCameras(); };
    hooks.StopCamera = [this](int n) { commands_.StopCamera(n); };
    hooks.SetCameraMode = [this](int n, int mode) { commands_.SetCameraMode(n, mode); };
    hooks.EnableCamera = [this](int n, bool on) { commands_.EnableCamera(n, on); };
    hooks.SwitchAlarms = [this](bool on) { alarm_commands_.SwitchAlarms(on); };
    hooks.SetSchedulerOn = [this](bool on) { scheduler_.SetSchedulerOn(on); };
    hooks.SetCameraPatrol = [this](int n, bool on) {
        // Patrol and move commands go straight to the engine and not through commands_, so they
        // check for the manager themselves and do nothing without one.
        if (manager_) vdl::engine::SetCameraPatrol(*manager_, n, on);
    };
    hooks.ZorPtzMove = [this](int n, const std::string& text) {
        if (manager_) vdl::engine::MoveMakerCamera(*manager_, n, text);
    };
    // A run of wrong passwords from one address; the log takes lines from any thread.
    hooks.EventLog = [this](const std::string& line) { context_.EventLog.Add(line); };
    remote_ = std::make_unique<vdl::remote::RemoteAccess>(std::move(hooks));
    vdl::remote::RemoteAccess::StartOptions o;
    o.server_name = vdl::platform::InstallationName();
    o.listen_address = vdl::platform::ListenAddress();
    o.show = [this](const std::string& message) {
        // Logged before the box opens, so the message is on record while the box waits.
        context_.ErrorLog.Add(message);
        prompter_.ShowMessage(message, MessageKind::Error);
    };
    // Writes the settings as the context holds them when this is called, not a copy from start-up.
    o.write_back = [this] { regconfig_->WriteRacSettings(context_.RemoteSettings); };
    remote_->Start(context_.RemoteSettings, o);
}

// Freeing the object is the whole stop. It does no harm when remote access was not started, and
// the trace entry is made either way.
void Station::StopRemoteAccess() {
    trace_.push_back("stop-remote-access");
    remote_.reset();
}

}  // namespace vdl::ui
