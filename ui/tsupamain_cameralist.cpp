// The main window's camera-list side: the commands that change the camera list (their logic
// is CameraListCommands), the grid menu thumbpopup with its twin entries in "&Näytä", the
// loading window, and what the camera manager asks of the window.
#include <QApplication>
#include <QMenuBar>

#include "ui/cameralist/tchangerefresh.h"
#include "ui/cameralist/tledcolors.h"
#include "ui/cameralist/tselectsave.h"
#include "ui/tsupamain.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using Command = CameraListCommands::Command;

// Sets up the actions that change the camera list, the grid's popup menu, and the window's replies
// to the camera manager. An action that may be unavailable is stored in gated_actions_ with a
// test, and ShowCameraListActions runs those tests whenever a menu opens or a dialog is supplied.
// The building must come first: WireGridCommands reads the check marks made by BuildGridMenu, and
// the editor setters write into the CameraListCommands object. The grid may be absent while menus
// are built, so most commands look up DrawGrid11_ at the moment they run.
void Tsupamain::BuildCameraListCommands() {
    CameraListHooks hooks;
    // The dialog lives on the stack for one question, so nothing from an earlier answer is carried
    // over; the result of Execute goes straight back to the command that asked.
    hooks.AskRefresh = [this](int seconds) { return Tchangerefresh(this).Execute(seconds); };
    hooks.AskRecordMode = [this](int mode) { return Tselectsave(this).Execute(mode); };
    hooks.ApplyCameraSchedule = [this](int number) {
        station_.Scheduler().Schedules().ApplyCameraSchedule(number);
    };
    hooks.LoadPictureFile = [this](const std::string& file) {
        if (live_view_) live_view_->LoadPictureFile(file, false);
    };
    // The hooks are moved in here, so later changes have to go through cameralist_->Hooks(), as
    // SetCameraEditor does.
    cameralist_ = std::make_unique<CameraListCommands>(station_.Context(), station_.Gates(),
                                                       prompter_, *this, std::move(hooks));
    loadingwc_ = new Tloadingwc(this);

    // The menu lambdas keep a reference to this object, not to the pointer. Replacing cameralist_
    // after this point would leave their references dangling.
    CameraListCommands& l = *cameralist_;
    const auto add = [this](QMenu* menu, const char* name, const char* text,
                            const std::function<void()>& command) {
        return AddCommand(menu, name, QString::fromUtf8(text), command);
    };
    // Gating just records the action and its test. Nothing is hidden until ShowCameraListActions
    // runs, which happens at the end of this method.
    const auto gated = [this](QAction* action, Command command) {
        gated_actions_.emplace_back(action, [this, command] { return cameralist_->Available(command); });
        return action;
    };
    // "&Tiedosto": the folder and definitions-file commands, above "&Poistu".
    QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("File1"));
    // Stays null when no Exit1 entry is found. QMenu::insertAction then appends, so the new
    // entries land at the end of the menu in the same order.
    QAction* exit = nullptr;
    for (QAction* a : file ? file->actions() : QList<QAction*>{})
        if (a->objectName() == QLatin1String("Exit1")) exit = a;
    if (file) {
        QAction* folder = add(nullptr, "SelectWebcamFolder1", "Valitse kamerakansio...",
                              [&l] { l.SelectWebcamFolder1Click(); });
        folder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        file->insertAction(exit, folder);
        file->insertAction(exit, add(nullptr, "ExportCameraDefintions1",
                                     "Tallenna kameramääritykset...",
                                     [&l] { l.ExportCameraDefintions1Click(); }));
        file->insertAction(exit, add(nullptr, "ImportCameraDefinitions1",
                                     "Lataa kameramääritykset...",
                                     [&l] { l.ImportCameraDefinitions1Click(); }));
        file->insertSeparator(exit);
    }

    QMenu* cams = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Kamerat")) cams = a->menu();
    // Everything below hangs on this menu: without it the header shortcut, the tool button, the
    // grid popup and the hint hooks are not made. The "&Kamerat" menu must therefore exist, with
    // exactly this title, before the call.
    if (!cams) return;
    cams->setObjectName(QStringLiteral("Webcams1"));
    // Remembers the entry that led the menu before anything was added. It is the fixed point the
    // new entries go in front of; null for an empty menu, which makes insertAction append.
    QAction* first = cams->actions().isEmpty() ? nullptr : cams->actions().first();
    // The action has been added to the menu already, so it is taken out and put back before the
    // old first entry. Calls keep their order: with one old entry A, New1 gives New1, A and Edit2
    // then gives New1, Edit2, A.
    const auto front = [cams, first](QAction* a) {
        cams->removeAction(a);
        cams->insertAction(first, a);
        return a;
    };
    gated(front(add(cams, "New1", "Luo uusi kamera...", [&l] { l.New1Click(); })), Command::New);
    gated(front(add(cams, "Edit2", "&Muokkaa nykyistä kameraa...", [&l] { l.Edit2Click(); })),
          Command::Edit);
    // The four delete entries are not gated, so they stay visible whatever Available answers for
    // the other commands.
    front(add(cams, "Deletecurrentwebcam1", "&Poista nykyinen kamera...",
              [&l] { l.Deletecurrentwebcam1Click(); }));
    front(add(cams, "Deleteselectedwebcams1", "Poista valitut kamerat...",
              [&l] { l.Deleteselectedwebcams1Click(); }));
    front(add(cams, "Deletedisabledwebcams1", "Poista disabloidut kamerat...",
              [&l] { l.Deletedisabledwebcams1Click(); }));
    front(add(cams, "Deleteallwebcams1", "Poista kaikki kamerat...",
              [&l] { l.Deleteallwebcams1Click(); }));
    gated(front(add(cams, "CameraDefinitions1", "Muokkaa kameran määrityksiä...",
                    [&l] { l.CameraDefinitions1Click(); })),
          Command::Models);
    gated(front(add(cams, "Changerefreshrateforselectedwebcams1",
                    "Muuta virkistystaajuus valituille kameroille...",
                    [&l] { l.Changerefreshrateforselectedwebcams1Click(); })),
          Command::Refresh);
    gated(front(add(cams, "Changesavesettingsforselectedwebcams1",
                    "Muuta tallennusasetuksia valituille kameroille...",
                    [&l] { l.Changesavesettingsforselectedwebcams1Click(); })),
          Command::RecordMode);
    cams->insertSeparator(first);
    // Hidden from the menu, reached by its shortcut anywhere in the window.
    QAction* header = add(nullptr, "Showlastheader1",
                          "Näytä viimeisin ylätunniste nykyiselle kameralle",
                          [&l] { l.Showlastheader1Click(); });
    header->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    header->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only when its action belongs to a widget. No menu holds this one, so the
    // window itself takes it.
    addAction(header);
    // Qt also disables the shortcut of an invisible action, so the gate has an effect here
    // although the entry is in no menu.
    gated(header, Command::Header);
    connect(cams, &QMenu::aboutToShow, this, [this] { ShowCameraListActions(); });

    // The tool button "Muokkaa kameraa".
    auto* edit = new QToolButton(ToolBar1_);
    edit->setObjectName(QStringLiteral("ToolButton10"));
    edit->setText(QStringLiteral("Muokkaa kameraa"));
    edit->setToolTip(edit->text());
    // This button is not made by AddCommand, so its click has to go through station_.RunCommand
    // explicitly.
    connect(edit, &QToolButton::clicked, this,
            [this] { station_.RunCommand([this] { cameralist_->Edit2Click(); }); });
    // A tool bar shows and hides a widget through the action that addWidget returns. Gating that
    // action is what works; hiding the button directly would not.
    gated(ToolBar1_->addWidget(edit), Command::Edit);

    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Näytä")) BuildGridMenu(a->menu());

    // setChecked does not emit triggered, so the tick and the grid are set separately here. With
    // no grid yet the tick alone keeps the state, and WireGridCommands hands it on later.
    station_.ShowCameraHints = [this](bool on) {
        WebcamHints1_->setChecked(on);
        if (DrawGrid11_) DrawGrid11_->SetWebcamHints(on);
    };
    station_.CameraHintsShown = [this] { return WebcamHints1_->isChecked(); };
    ShowCameraListActions();
}

// Puts one and the same QAction in both the popup and the view menu, so text, tick and visibility
// cannot drift apart between the twins. Entries that need the grid are wrapped by the grid helper.
void Tsupamain::BuildGridMenu(QMenu* view) {
    thumbpopup_ = new QMenu(this);
    thumbpopup_->setObjectName(QStringLiteral("thumbpopup"));
    CameraCommands& c = station_.Commands();
    // The returned function looks up DrawGrid11_ when it is run, not when the menu is built. A
    // click while there is no grid does nothing.
    const auto grid = [this](const std::function<void(CameraGrid&)>& command) {
        return [this, command] {
            if (DrawGrid11_) command(*DrawGrid11_);
        };
    };
    const auto both = [this, view](const char* name, const char* text,
                                   const std::function<void()>& command) {
        QAction* a = AddCommand(thumbpopup_, name, QString::fromUtf8(text), command);
        view->addAction(a);
        return a;
    };
    view->addSeparator();
    both("Start1", "Käynnistä valitut kamerat", [&c] { c.Startselectedwebcams1Click(); });
    both("Stop1", "Pysäytä valitut kamerat", [&c] { c.Stopselectedwebcams1Click(); });
    gated_actions_.emplace_back(
        both("Edit1", "Muokkaa nykyistä kameraa...", [this] { cameralist_->Edit2Click(); }),
        [this] { return cameralist_->Available(Command::Edit); });
    both("Copywebcampicturetoclipboard1", "Kopioi kameran kuva leikepöydälle", [this] {
        if (live_view_) live_view_->CopyPicturetoClipboard1Click();
    });
    // The picture commands go into the view menu and not into the popup.
    BuildPictureCommands(view);
    thumbpopup_->addSeparator();
    both("SelectAll1", "Valitse kaikki", grid([](CameraGrid& g) { g.SelectAll1Click(); }));
    both("SelectNone1", "Älä valitse mitään", grid([](CameraGrid& g) { g.SelectNone1Click(); }));
    both("InvertSelection1", "Käännä valinta",
         grid([](CameraGrid& g) { g.InvertSelection1Click(); }));
    thumbpopup_->addSeparator();
    StatusLEDs1_ = both("StatusLEDs1", "TilaLEDit", grid([](CameraGrid& g) {
        g.StatusLEDs1Click();
    }));
    StatusLEDs1_->setCheckable(true);
    StatusLEDs1_->setChecked(true);
    both("StatusLEDColors1", "TilaLEDin värit", [this] {
        // A refused password leaves by exception, so the colour window is not even constructed.
        station_.Gates().CheckOperatorPassword();
        Tledcolors colours(this);
        RunModal(colours);
    });
    WebcamHints1_ = both("WebcamHints1", "Kameran kuvaukset", grid([](CameraGrid& g) {
        g.WebcamHints1Click();
    }));
    WebcamHints1_->setCheckable(true);
    WebcamHints1_->setChecked(true);
    // A checkable item ticks itself; the grid's state (after its gate) is what it shows.
    const auto follow = [this] {
        if (!DrawGrid11_) return;
        StatusLEDs1_->setChecked(DrawGrid11_->StatusLEDs());
        WebcamHints1_->setChecked(DrawGrid11_->WebcamHints());
    };
    // triggered fires for a user's click but not for setChecked, so the corrections made by follow
    // do not set it off again.
    connect(StatusLEDs1_, &QAction::triggered, this, follow);
    connect(WebcamHints1_, &QAction::triggered, this, follow);
    thumbpopup_->addSeparator();
    gated_actions_.emplace_back(
        both("SelectWebcam1", "Etsi kamera...", grid([this](CameraGrid& g) {
            // The chooser opens only after the grid's own click handler has returned true; the
            // order of the two tests matters, because the first one does work.
            if (g.SelectWebcam1Click() && select_webcam_) select_webcam_(g);
        })),
        [this] { return static_cast<bool>(select_webcam_); });
    gated_actions_.emplace_back(
        both("SelectThumbnailSize1", "Muuta pikkukuvan kokoa", grid([this](CameraGrid& g) {
            // Three stages can stop the change: the grid declines, no dialog has been supplied, or
            // the dialog returns an empty optional. The thumbnail size then stays as it is.
            if (!g.SelectThumbnailSize1Click() || !thumbnail_size_) return;
            if (const auto size = thumbnail_size_()) g.ApplyThumbnailSize(size->first, size->second);
        })),
        [this] { return static_cast<bool>(thumbnail_size_); });
    connect(thumbpopup_, &QMenu::aboutToShow, this, [this] { ShowCameraListActions(); });
}

// Connects a newly made grid to the window. DrawGrid11_ and the check items must both exist, since
// neither is tested here; the grid takes its first LED and hint state from the ticks.
void Tsupamain::WireGridCommands() {
    DrawGrid11_->PopupMenu = [this](QPoint at) { thumbpopup_->popup(at); };
    // Any answer other than Yes, including a closed question, counts as no.
    DrawGrid11_->AskYesNo = [this](const std::string& text) {
        return prompter_.Ask(text, MessageKind::Warning, Buttons::YesNo) == Answer::Yes;
    };
    DrawGrid11_->SetStatusLEDs(StatusLEDs1_->isChecked());
    DrawGrid11_->SetWebcamHints(WebcamHints1_->isChecked());
    WireNewCamera();
}

// The hooks have to be stored before WireNewCamera and ShowCameraListActions run, because both ask
// Available what can be offered now.
void Tsupamain::SetCameraEditor(
    std::function<bool(vdl::engine::twebcamsettings&, bool)> edit_camera,
    std::function<bool()> edit_models) {
    cameralist_->Hooks().EditCamera = std::move(edit_camera);
    cameralist_->Hooks().EditCameraModels = std::move(edit_models);
    WireNewCamera();
    ShowCameraListActions();
}

// An empty function hides its menu entry, since the gates test whether these members hold a
// callable.
void Tsupamain::SetGridDialogs(
    std::function<void(CameraGrid&)> select_webcam,
    std::function<std::optional<std::pair<int, int>>()> thumbnail_size) {
    select_webcam_ = std::move(select_webcam);
    thumbnail_size_ = std::move(thumbnail_size);
    ShowCameraListActions();
}

void Tsupamain::WireNewCamera() {
    // Without the editor there is nothing to offer: the question is not asked at all.
    std::function<void()> create;
    if (cameralist_->Available(Command::New)) create = [this] { cameralist_->New1Click(); };
    station_.Commands().NewCamera = create;
    // The grid's copy is wrapped in RunCommand, while the station's copy is handed over plain.
    // When New is unavailable both receive an empty function, which also clears one set earlier.
    if (DrawGrid11_)
        DrawGrid11_->NewCamera = create ? std::function<void()>([this, create] {
            station_.RunCommand(create);
        })
                                        : std::function<void()>();
}

void Tsupamain::ShowCameraListActions() {
    for (const auto& [action, shown] : gated_actions_) action->setVisible(shown());
}

// ---- CameraManagerView ------------------------------------------------------------------------

void Tsupamain::ShowLoadingProgress(int done, int total) {
    // Visibility doubles as the flag that the wait cursor is set. Qt stacks override cursors, so
    // ten progress reports must push one cursor and not ten, or the single restore in HideLoading
    // would leave nine behind.
    if (!loadingwc_->isVisible()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        loadingwc_->show();
    }
    loadingwc_->ShowProgress(done, total);
}

void Tsupamain::HideLoading() {
    // Without this test a second call would pop an override cursor that someone else had set.
    if (!loadingwc_->isVisible()) return;
    loadingwc_->hide();
    QApplication::restoreOverrideCursor();
}

void Tsupamain::RepaintGrid() {
    RefreshGrids();
}

void Tsupamain::RepaintGridCell(int column, int row) {
    if (DrawGrid11_) DrawGrid11_->InvalidateCell(column, row);
}

int Tsupamain::GridColumns() const {
    return DrawGrid11_ ? DrawGrid11_->ColCount() : 0;
}

void Tsupamain::ShowError(const std::string& message) {
    prompter_.ShowMessage(message, MessageKind::Error);
}

}  // namespace vdl::ui
