#pragma once
// The main window's commands that open the settings editors: a camera's alarm settings, the
// global alarm settings, the FTP settings, and a camera's motion mask and tripwires. Each is
// behind the administrator gate; a refused password raises VdlError before anything opens.
// The editors themselves are handed in, so the commands run with scripted editors in tests.
//
// Main thread.
#include <functional>
#include <string>

#include "alarms/manager/talarmsettingsrec.h"
#include "engine/manager/twebcammanager.h"
#include "engine/settings/ftpsettingsrecord.h"
#include "engine/settings/tmaincontext.h"
#include "ui/passwordgates.h"
#include "ui/prompter.h"

namespace vdl::ui {

struct SettingsEditors {
    // Talarmedit.EditAlarmSettings (record, use-global byte, global mode).
    std::function<bool(vdl::alarms::talarmsettingsrec&, bool&, bool)> alarms;
    // Tftpsettingdlg.EditFtpSettings.
    std::function<bool(vdl::engine::FtpSettingsRecord&)> ftp;
    // Tmaskedit.EditMask / Ttripedit.EditTripwires (data folder, camera).
    std::function<bool(const std::string&, vdl::engine::twebcam&)> mask;
    std::function<bool(const std::string&, vdl::engine::twebcam&)> tripwires;
};

class SettingsEditorCommands {
  public:
    SettingsEditorCommands(vdl::engine::tmaincontext& context, PasswordGates& gates,
                           Prompter& prompter, SettingsEditors editors);
    void SetManager(vdl::engine::twebcammanager* manager) { manager_ = manager; }
    // The editors themselves, for windows that open them without these commands' gate.
    const SettingsEditors& Editors() const { return editors_; }

    // "Muokkaa nykyisen kameran hälytyksiä...": the editor on a copy of the current camera's
    // record; "Ok" replaces the camera's settings, which saves them.
    void EditAlarmsforCurrentCamera1Click();
    // "Muokkaa yleisiä hälytysasetuksia...": GALMSET read again, edited in global mode; "Ok"
    // writes it and the alarms use it from the next one on.
    void EditGlobalAlarmSettings1Click();
    // "FTP -asetukset...": "Ok" writes FTPSETTINGS (a failing write is only logged).
    void FTPSettings1Click();
    // "Muokkaa liiketunnistusmaskia nykyiselle kameralle..." and "Muokkaa ansalankoja
    // nykyiselle kameralle...": a running camera is stopped for the edit and started again in
    // its mode, so it loads the saved bitmap.
    void EditMotionDetectionMask1Click();
    void EditTripwires1Click();

  private:
    vdl::engine::twebcam* CurrentCamera();
    void EditBitmap(const std::function<bool(const std::string&, vdl::engine::twebcam&)>& edit);

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    Prompter& prompter_;
    SettingsEditors editors_;
    vdl::engine::twebcammanager* manager_ = nullptr;
};

}  // namespace vdl::ui
