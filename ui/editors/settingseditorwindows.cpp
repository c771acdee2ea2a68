/*
 * Supplies the four editor functions that the commands call. Each one creates its window on the
 * first call, keeps the pointer, and runs the same window again for later edits, so a window must
 * reset itself whenever it opens.
 */
#include "ui/editors/settingseditorwindows.h"

#include "alarms/manager/qtalarmsound.h"
#include "ui/editors/talarmedit.h"
#include "ui/editors/tftpsettingdlg.h"
#include "ui/editors/tmaskedit.h"
#include "ui/editors/ttripedit.h"

namespace vdl::ui {

SettingsEditorWindows::SettingsEditorWindows(vdl::engine::tmaincontext& context,
                                             PasswordGates& gates, Prompter& prompter,
                                             QWidget& parent)
    : context_(context),
      prompter_(prompter),
      parent_(parent),
      sound_(std::make_unique<vdl::alarms::QtAlarmSound>()) {
    SettingsEditors e;
    // The window outlives this call and keeps a reference to *sound_ and a function that uses this
    // object, so it must not be used after this object is gone. The function reads the global
    // record when it is called, not when the window is made.
    e.alarms = [this](vdl::alarms::talarmsettingsrec& rec, bool& use_global, bool global) {
        if (!alarmedit_)
            alarmedit_ = new Talarmedit(
                prompter_, *sound_,
                [this] {
                    return vdl::alarms::talarmsettingsrec::FromBytes(
                        context_.GlobalAlarmSettings.bytes);
                },
                &parent_);
        return alarmedit_->EditAlarmSettings(rec, use_global, global);
    };
    e.ftp = [this](vdl::engine::FtpSettingsRecord& rec) {
        if (!ftpdlg_) ftpdlg_ = new Tftpsettingdlg(prompter_, &parent_);
        return ftpdlg_->EditFtpSettings(rec);
    };
    e.mask = [this](const std::string& folder, vdl::engine::twebcam& camera) {
        if (!maskedit_) maskedit_ = new Tmaskedit(prompter_, &parent_);
        return maskedit_->EditMask(folder, camera);
    };
    e.tripwires = [this](const std::string& folder, vdl::engine::twebcam& camera) {
        if (!tripedit_) tripedit_ = new Ttripedit(prompter_, &parent_);
        return tripedit_->EditTripwires(folder, camera);
    };
    // The functions capture this. commands_ is the last member declared and so the first
    // destroyed, before the sound and the pointers the functions use.
    commands_ = std::make_unique<SettingsEditorCommands>(context, gates, prompter, std::move(e));
}

// The windows are children of the main window, which frees them.
SettingsEditorWindows::~SettingsEditorWindows() = default;

}  // namespace vdl::ui
