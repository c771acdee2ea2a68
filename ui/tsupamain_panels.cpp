// The "&Näytä" menu's panel switches (thumbnail panel, main panel, tool bars) and the picture
// commands of the live view (save what is shown, copy the shown file's name).
#include <QMenu>

#include "engine/manager/twebcammanager.h"
#include "platform/error.h"
#include "ui/liveview/timagex.h"
#include "ui/startuprules.h"
#include "ui/tsupamain.h"

namespace vdl::ui {

// Adds the switches for the thumbnail panel, main panel and tool bars, and the commands that save
// or name the shown picture. A switch goes through GatedToggle first, then changes the widget,
// stores the new state in the context and restarts the resize timer. The stored flags mean hidden,
// the reverse of the ticks. BuildPanelCommands must run before ApplyHiddenPanels, which sets ticks
// on the items made here.
void Tsupamain::BuildPanelCommands(QMenu* view) {
    view->addSeparator();
    const auto toggle = [this, view](const char* name, const char* text, void (Tsupamain::*click)()) {
        QAction* a = AddCommand(view, name, QString::fromUtf8(text), [this, click] { (this->*click)(); });
        a->setCheckable(true);
        a->setChecked(true);
        return a;
    };
    thumbnails1_ = toggle("thumbnails1", "Näytä pikkukuvat", &Tsupamain::ShowThumbnails1Click);
    ShowMainPanel1_ = toggle("ShowMainPanel1", "Näytä pääpaneeli", &Tsupamain::ShowMainPanel1Click);
    ShowToolbars1_ = toggle("ShowToolbars1", "Näytä työkalurivit", &Tsupamain::ShowToolbars1Click);
}

void Tsupamain::BuildPictureCommands(QMenu* menu) {
    menu->addAction(AddCommand(nullptr, "CopyPictureFilenametoClipboard1",
                               QStringLiteral("Kopioi kuvan tiedostonimi leikepöydälle"), [this] {
                                   if (live_view_) live_view_->CopyPictureFilenametoClipboard1Click();
                               }));
    menu->addAction(AddCommand(nullptr, "SaveCurrentPicture1", QStringLiteral("Tallenna kuva..."),
                               [this] { SaveCurrentPicture1Click(); }));
}

// Returns the tick's new value once the password is accepted. On refusal the exception goes on to
// the caller, so none of its later lines run and neither the panel nor the setting changes.
bool Tsupamain::GatedToggle(QAction& item) {
    // The click has already moved the check mark: a refused password moves it back.
    const bool on = item.isChecked();
    try {
        station_.Gates().CheckOperatorPassword();
    } catch (...) {
        item.setChecked(!on);
        throw;
    }
    return on;
}

void Tsupamain::ShowThumbnails1Click() {
    const bool shown = GatedToggle(*thumbnails1_);
    // The splitter's handle goes with the panel.
    ThumbnailPanel_->setVisible(shown);
    // The manager may not exist; the setting below is stored either way.
    if (auto* manager = station_.WebcamManager()) manager->ThumbnailsOn = shown;
    station_.Context().Extra1.SetThumbnailsHidden(!shown);
    StartResizeTimer();
}

void Tsupamain::ShowMainPanel1Click() {
    const bool shown = GatedToggle(*ShowMainPanel1_);
    PageControl2_->setVisible(shown);
    station_.Context().Extra1.SetMainPanelHidden(!shown);
    StartResizeTimer();
}

void Tsupamain::ShowToolbars1Click() {
    const bool shown = GatedToggle(*ShowToolbars1_);
    ToolBar1_->setVisible(shown);
    ToolBar2_->setVisible(shown);
    // The byte means hidden, so shown stores 0 and not shown stores 1. The at call throws if the
    // index lies outside the settings.
    station_.Context().BackupSettings.bytes.at(kBackupToolbarsHidden) = shown ? 0 : 1;
    StartResizeTimer();
}

// Applies stored settings without asking a password; a true argument means hide. setChecked does
// not trigger the items' commands, so panels and ticks are set separately. A false argument does
// not show a panel that is already hidden, although it ticks the item.
void Tsupamain::ApplyHiddenPanels(bool thumbnails, bool main_panel, bool toolbars) {
    if (thumbnails) ThumbnailPanel_->hide();
    if (main_panel) PageControl2_->hide();
    if (toolbars) {
        ToolBar1_->hide();
        ToolBar2_->hide();
    }
    thumbnails1_->setChecked(!thumbnails);
    ShowMainPanel1_->setChecked(!main_panel);
    ShowToolbars1_->setChecked(!toolbars);
    if (thumbnails || main_panel || toolbars) StartResizeTimer();
}

void Tsupamain::SaveCurrentPicture1Click() {
    station_.Gates().CheckOperatorPassword();
    // A width of 0 is how the picture control tells that nothing is displayed. The test comes
    // before the file question, so the user is not asked for a name in vain.
    if (!live_view_ || live_view_->PictureControl().width() == 0)
        throw vdl::platform::VdlError(kNothingOnDisplay);
    const auto path = prompter_.ChooseSaveFile({"Tallenna kuva", "", "", "JPEG tiedostot (*.jpg)"});
    // A cancelled choice gives no path and ends the command quietly.
    if (path) live_view_->SaveShownPicture(*path);
}

}  // namespace vdl::ui
