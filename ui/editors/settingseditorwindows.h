#pragma once
// The settings editors of the main window: the windows (made on first use and reused), the
// sound the alarm editor's play button uses, and the commands that open them.
#include <memory>

#include <QWidget>

#include "alarms/manager/alarmsound.h"
#include "ui/editors/settingseditorcommands.h"

namespace vdl::ui {

class Talarmedit;
class Tftpsettingdlg;
class Tmaskedit;
class Ttripedit;

class SettingsEditorWindows {
  public:
    SettingsEditorWindows(vdl::engine::tmaincontext& context, PasswordGates& gates,
                          Prompter& prompter, QWidget& parent);
    ~SettingsEditorWindows();

    SettingsEditorCommands& Commands() { return *commands_; }

  private:
    vdl::engine::tmaincontext& context_;
    Prompter& prompter_;
    QWidget& parent_;
    std::unique_ptr<vdl::alarms::AlarmSound> sound_;
    Talarmedit* alarmedit_ = nullptr;
    Tftpsettingdlg* ftpdlg_ = nullptr;
    Tmaskedit* maskedit_ = nullptr;
    Ttripedit* tripedit_ = nullptr;
    std::unique_ptr<SettingsEditorCommands> commands_;
};

}  // namespace vdl::ui
