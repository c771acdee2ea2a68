// The main window's recordings tab "Tallenteet": the page, its commands in "&Tallenteet" and
// the browser's events bound to them.
#include <QKeySequence>

#include "engine/helpers/pathtext.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/guard.h"
#include "ui/busystate.h"
#include "ui/tsupamain.h"

namespace vdl::ui {

namespace {

// Builds the recordings page, its menu commands and the links between the disk browser, the
// command object and the rest of the window. The menu comes first and its actions look the command
// object up at each click, so they do nothing until BuildRecordingsTab has made it. That method
// then creates the commands, hands them the window's services as callbacks, places the page and
// binds the browser's events back to the same commands. The search and properties handlers are
// kept in fields, so they can arrive before or after the page.
constexpr const char* kRecordingsPageName = "TabSheet12";

}  // namespace

// Adds the actions only; SetRecordingsSearch must run after this for the search command to become
// visible, since it starts hidden here.
void Tsupamain::AddRecordingsCommands(QMenu* menu) {
    // Each waits for the browser, made by the start-up.
    auto with = [this](void (RecordingsCommands::*command)()) {
        return [this, command] {
            if (recordings_commands_) (recordings_commands_.get()->*command)();
        };
    };
    // The search is looked up before the password is asked, so without one the operator sees no
    // prompt.
    ToolButton5_ = AddCommand(menu, "ToolButton5", QStringLiteral("Etsi"), [this] {
        if (recordings_tab_ && recordings_tab_->Search()) {
            station_.Gates().CheckOperatorPassword();
            recordings_tab_->Search()();
        }
    });
    ToolButton5_->setVisible(false);
    AddCommand(menu, "FindFramebyDateTime1", QStringLiteral("Etsi ruutu pvm / ajan suhteen"),
               with(&RecordingsCommands::FindFramebyDateTime1Click));
    menu->addSeparator();
    AddCommand(menu, "CopySelectedFiles1", QStringLiteral("Kopioi valitut tiedostot..."), [this] {
        if (recordings_commands_) recordings_commands_->CopyMoveSelectedFiles(false);
    });
    AddCommand(menu, "MoveSelectedPictures1", QStringLiteral("Siirrä valitut tiedostot..."), [this] {
        if (recordings_commands_) recordings_commands_->CopyMoveSelectedFiles(true);
    });
    // BuildRecordingsTab finds this action by its object name to add it to the page, so the two
    // strings must stay equal.
    QAction* del = AddCommand(menu, "DeleteSelectedPictures1", QStringLiteral("Poista valitut tiedostot"),
                              with(&RecordingsCommands::DeleteSelectedDiskPictures1Click));
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    // Only while the recordings grid has the focus: Delete elsewhere edits text.
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAction* all = AddCommand(menu, "DeleteAllPicturesforcurrentwebcam1",
                              QStringLiteral("Poista Valittujen Kameroiden &Kaikki tiedostot"),
                              with(&RecordingsCommands::DeleteAllPicturesforcurrentwebcam1Click));
    all->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
}

// A second call returns at once, even with another browser. The browser is kept by reference in
// the player and the AVI window, so it must outlive their use of it.
void Tsupamain::BuildRecordingsTab(vdl::rec::tdiskthumbmanager& browser) {
    if (recordings_tab_) return;
    auto& context = station_.Context();
    recordings_progress_ = new Tprogress(this);
    getdatetime_ = new Tgetdatetime(this);
    // Yields 0 when there is no manager or the stored number matches no camera: with CurrentCamera
    // at 5 and no camera 5, the result is 0.
    auto current_camera = [this] {
        auto* manager = station_.WebcamManager();
        const int n = station_.Context().CurrentCamera.load();
        return manager && manager->CameraByIndex(n) ? n : 0;
    };
    auto current_flip = [this] {
        auto* manager = station_.WebcamManager();
        auto* camera = manager ? manager->CameraByIndex(station_.Context().CurrentCamera.load()) : nullptr;
        return camera && camera->Settings()->Turn();
    };
    // These callbacks ask the station for its manager on each call instead of keeping the pointer,
    // so they follow whatever manager it holds then.
    RecordingsCommandsSide side;
    side.play_file = [this](const std::string& path, bool autoplay, bool flip, double start) {
        Player().PlayFile(path, autoplay, flip, start);
    };
    side.play_camera_file = [this](const std::string& path, bool autoplay, int index, int camera, bool flip,
                                   double start) {
        Player().PlayCameraFile(path, autoplay, index, camera, flip, start);
    };
    side.current_camera = current_camera;
    side.current_flip = current_flip;
    side.pick_datetime = [this](double start) { return getdatetime_->Execute(start); };
    side.now = [] { return vdl::platform::ToDateTime(std::chrono::system_clock::now()); };
    side.camera_count = [this] {
        auto* manager = station_.WebcamManager();
        return manager ? manager->Count() : 0;
    };
    // Camera numbers start at 1, and gaps are kept: with cameras 1 and 3 of three marked, the list
    // holds 1 and 3, each with its recording folder.
    side.marked_cameras = [this] {
        std::vector<std::pair<int, std::string>> marked;
        if (auto* manager = station_.WebcamManager())
            for (int n = 1; n <= manager->Count(); ++n)
                if (auto* camera = manager->CameraByIndex(n); camera && camera->Marked)
                    marked.emplace_back(n, camera->RecordFolder());
        return marked;
    };
    side.camera_files_deleted = [this](int camera) {
        if (auto* manager = station_.WebcamManager()) manager->ClearThumbnail(camera);
        if (live_view_) live_view_->ClearPicture();
    };
    side.hourglass = [this](bool on) { SetHourglass(on); };
    // The progress window must exist by now because it is passed by reference; side is moved from
    // and must not be used below.
    recordings_commands_ = std::make_unique<RecordingsCommands>(context, station_.Gates(), prompter_, browser,
                                                                *recordings_progress_, std::move(side));

    // GuardCommand returns true when the command failed, so the negation makes the gate true only
    // when the password check passed.
    const auto gate = [this] {
        return !vdl::platform::GuardCommand([this] { station_.Gates().CheckOperatorPassword(); });
    };
    // The page keeps to the commands made just above, so this order must hold.
    recordings_tab_ = new RecordingsTab(
        browser, *recordings_commands_, [this](const std::function<void()>& c) { station_.RunCommand(c); }, gate);
    recordings_tab_->setObjectName(QString::fromLatin1(kRecordingsPageName));
    // Hands over handlers set before the page existed; later changes reach it through the two
    // setters.
    recordings_tab_->SetSearch(recordings_search_);
    recordings_tab_->SetProperties(recordings_properties_);
    PageControl2_->addTab(recordings_tab_, QStringLiteral("Tallenteet"));
    // The page's own part of a page change (the gate is the page control's).
    SetPageActivation(recordings_tab_, [this](bool shown) {
        if (!recordings_tab_) return;
        if (shown)
            recordings_tab_->Activate();
        else
            recordings_tab_->Deactivate();
    });
    // The Delete shortcut of "&Tallenteet" acts in the grid.
    if (auto* del = findChild<QAction*>(QStringLiteral("DeleteSelectedPictures1"))) recordings_tab_->addAction(del);

    // The commands are used without a null check here, because they were created before these
    // events were bound.
    browser.OnOpen = [this] { station_.RunCommand([this] { recordings_commands_->OpenSelectedRecording(); }); };
    browser.OnDeleteKey = [this](int) {
        station_.RunCommand([this] { recordings_commands_->DeleteSelectedDiskPictures1Click(); });
    };
    browser.OnFolderChanged = [this] { FolderChanged(); };
    // Begin and end form a pair around each load to drive the busy state.
    browser.OnLoadBegin = [this] { station_.Busy().SetBusyState(kDiskBusyBegin); };
    browser.OnLoadEnd = [this] { station_.Busy().SetBusyState(kDiskBusyEnd); };
    browser.CurrentFlip = current_flip;

    if (player_) player_->SetBrowser(&browser);
    if (mjpeg_avi_) {
        mjpeg_avi_->SetBrowser(&browser);
        if (auto* avi = findChild<QAction*>(QStringLiteral("CreateAVIfromselectedMJPEGfiles1")))
            avi->setEnabled(true);
    }
    // Called once by hand, as a folder chosen before OnFolderChanged was bound would otherwise not
    // be shown.
    FolderChanged();
}

// Reads the station's browser, not the one given to BuildRecordingsTab, and leaves the shown
// folder as it is when the station has none.
void Tsupamain::FolderChanged() {
    if (auto* browser = station_.DiskThumbManager())
        ShowCameraFolder("  " + vdl::engine::CapitalizeFirst(browser->CurrentFolder()));
}

// An empty function is allowed: it hides the menu command again and makes its click do nothing.
void Tsupamain::SetRecordingsSearch(std::function<void()> search) {
    recordings_search_ = std::move(search);
    if (recordings_tab_) recordings_tab_->SetSearch(recordings_search_);
    if (ToolButton5_) ToolButton5_->setVisible(static_cast<bool>(recordings_search_));
}

void Tsupamain::SetRecordingsProperties(std::function<void(const std::string& path)> properties) {
    recordings_properties_ = std::move(properties);
    if (recordings_tab_) recordings_tab_->SetProperties(recordings_properties_);
}

}  // namespace vdl::ui
