/*
 * Carries out the settings commands, each of which passes the administrator gate before it touches
 * anything else. The alarm and FTP commands hand the editor a working record and store it only
 * when the editor returns true. The mask and tripwire commands share one path that stops a running
 * camera around the edit and starts it again whatever the editor answers.
 */
#include "ui/editors/settingseditorcommands.h"

#include <utility>

#include "engine/settings/tregconfig.h"
#include "platform/guard.h"
#include "ui/cameracommands.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using vdl::engine::twebcam;

SettingsEditorCommands::SettingsEditorCommands(vdl::engine::tmaincontext& context,
                                               PasswordGates& gates, Prompter& prompter,
                                               SettingsEditors editors)
    : context_(context), gates_(gates), prompter_(prompter), editors_(std::move(editors)) {}

// Null comes only after the operator has been told, so callers simply return. The index is not
// looked up while the manager is empty, and a lookup that yields null ends in the same message.
twebcam* SettingsEditorCommands::CurrentCamera() {
    twebcam* camera = nullptr;
    if (manager_ && manager_->Count() > 0)
        camera = manager_->CameraByIndex(context_.CurrentCamera.load());
    if (!camera) prompter_.ShowMessage(kNoCamerasDefined, MessageKind::Information);
    return camera;
}

void SettingsEditorCommands::EditAlarmsforCurrentCamera1Click() {
    gates_.CheckAdminPassword();
    twebcam* camera = CurrentCamera();
    if (!camera || !editors_.alarms) return;
    vdl::engine::twebcamsettings copy = *camera->Settings();
    auto rec = vdl::alarms::talarmsettingsrec::FromBytes(copy.AlarmSettings());
    bool use_global = copy.UseGlobalAlarmSettings();
    if (!editors_.alarms(rec, use_global, false)) return;
    copy.SetAlarmSettings(rec.Bytes());
    copy.SetUseGlobalAlarmSettings(use_global);
    camera->ReplaceSettings(copy);
}

void SettingsEditorCommands::EditGlobalAlarmSettings1Click() {
    gates_.CheckAdminPassword();
    if (!editors_.alarms) return;
    vdl::engine::tregconfig reg(context_.RegistryRoot);
    // Reads straight into the shared record, so the values from the registry are in force even if
    // the edit is then cancelled.
    reg.ReadAlarmSettings(context_.GlobalAlarmSettings);
    auto rec = vdl::alarms::talarmsettingsrec::FromBytes(context_.GlobalAlarmSettings.bytes);
    // Only fills the parameter: in global mode the flag is not stored afterwards.
    bool use_global = false;
    if (!editors_.alarms(rec, use_global, true)) return;
    // Set before the write, so the new record is already in force should the write throw.
    context_.GlobalAlarmSettings.bytes = rec.bytes;
    reg.WriteAlarmSettings(context_.GlobalAlarmSettings);
}

void SettingsEditorCommands::FTPSettings1Click() {
    gates_.CheckAdminPassword();
    if (!editors_.ftp) return;
    auto rec = vdl::engine::FtpSettingsRecord::FromImage(context_.FtpSettings);
    if (!editors_.ftp(rec)) return;
    context_.FtpSettings.bytes = rec.bytes;
    // The record in force has changed either way; a registry that refuses it gets it again at
    // close.
    if (auto error = vdl::platform::GuardCommand([this] {
            vdl::engine::tregconfig reg(context_.RegistryRoot);
            reg.WriteFtpSettings(context_.FtpSettings);
        }))
        context_.ErrorLog.Add(*error);
}

void SettingsEditorCommands::EditBitmap(
    const std::function<bool(const std::string&, twebcam&)>& edit) {
    gates_.CheckAdminPassword();
    context_.ShiftState = 0;
    twebcam* camera = CurrentCamera();
    if (!camera || !edit) return;
    // Both values are taken before Stop, so that the restart uses the mode the camera was running
    // in. A camera that was not running stays stopped.
    const bool was_running = camera->Running.load();
    const int mode = camera->EffectiveMode();
    if (was_running) camera->Stop();
    // A close that ended the editor has stopped every camera for good: none starts again.
    try {
        // The result is not needed, since a cancelled edit has to restart the camera as well.
        edit(camera->RecordFolder(), *camera);
    } catch (...) {
        // An editor that throws must not leave the camera stopped; the exception then goes on to
        // the caller.
        if (was_running && !CloseBegun()) camera->Start(mode);
        throw;
    }
    if (was_running && !CloseBegun()) camera->Start(mode);
}

void SettingsEditorCommands::EditMotionDetectionMask1Click() { EditBitmap(editors_.mask); }
void SettingsEditorCommands::EditTripwires1Click() { EditBitmap(editors_.tripwires); }

}  // namespace vdl::ui
