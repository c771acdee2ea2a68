// The main window's multi-camera page "Monikam.", the page changes of PageControl2 and the
// display windows.
#include <QMenuBar>
#include <QVBoxLayout>

#include "platform/error.h"
#include "platform/guard.h"
#include "ui/liveview/timagex.h"
#include "ui/multicam/livepicturedrag.h"
#include "ui/startuprules.h"
#include "ui/tsupamain.h"

namespace vdl::ui {

// Builds the multi-camera page and the display windows, feeds them camera frames through router_,
// and handles moves between the main pages. The callbacks read the context and the window's state
// when they are called, so changed settings apply without rewiring. live_view_, router_ and
// resizetimer_ must exist beforehand, as they are used untested. shown_page_ holds the last
// accepted page, and page_change_quiet_ marks changes made by the program itself, which
// PageControl2Change then ignores.
void Tsupamain::BuildMultiCamPage(vdl::engine::twebcammanager& manager) {
    auto& context = station_.Context();
    // GuardCommand returns the error text, or nothing on success. The negation makes the gate true
    // when the operator may go on.
    const auto gate = [this] {
        return !vdl::platform::GuardCommand([this] { station_.Gates().CheckOperatorPassword(); });
    };
    // The text is thrown as an error inside RunCommand, so it is reported along the same path as a
    // failing command.
    const auto message = [this](const std::string& m) {
        station_.RunCommand([m] { throw vdl::platform::VdlError(m); });
    };
    const auto current = [&context] { return static_cast<int>(context.CurrentCamera.load()); };

    multicam_page_ = new MultiCamPage(context, manager, live_view_->Decoded(), TabSheet1_);
    multicam_page_->setObjectName(QStringLiteral("MultiCamPage"));
    auto* fill = new QVBoxLayout(TabSheet1_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(multicam_page_);
    multicam_page_->SetOperatorGate(gate);
    multicam_page_->SelectCamera = [this](int n) { SelectCamera(n); };
    multicam_page_->Grid().CurrentCamera = current;
    // The popup is fetched from the thumbnail grid at click time, because WireGridCommands may set
    // it later than this. The display windows below do the same, so all of them open one menu.
    multicam_page_->Grid().PopupMenu = [this](QPoint at) {
        if (DrawGrid11_ && DrawGrid11_->PopupMenu) DrawGrid11_->PopupMenu(at);
    };

    display_windows_ =
        std::make_unique<DisplayWindows>(context, manager, live_view_->Decoded(), this);
    display_windows_->OperatorGate = gate;
    display_windows_->ShowMessage = message;
    display_windows_->CurrentCamera = current;
    display_windows_->PopupMenu = [this](QPoint at) {
        if (DrawGrid11_ && DrawGrid11_->PopupMenu) DrawGrid11_->PopupMenu(at);
    };
    BuildDisplayWindowCommands();
    // The window is passed as parent, which owns the object and deletes it; that is why the
    // pointer is not kept.
    new LivePictureDrag(live_view_->PictureControl(), current, this);

    router_->VisiblePage = [this] { return VisiblePage(); };
    // Both skip values are read from the settings again at each call, and a change therefore
    // reaches the router without another call to this method.
    router_->SkipCount = [&context] { return static_cast<int>(U8At(context.BackupSettings, 312)); };
    router_->SkipCurrent = [&context] { return U8At(context.BackupSettings, 313) != 0; };
    router_->DisplayWindowsFrame = [this](const vdl::engine::CameraFrame& frame, bool is_current,
                                          int skip, bool skip_current) {
        if (display_windows_)
            display_windows_->ShowCameraFrame(frame, is_current, skip, skip_current);
    };
    router_->MultiCamFrame = [this](const vdl::engine::CameraFrame& frame) {
        multicam_page_->Grid().ShowCameraFrame(frame);
    };
    resizetimer_->VisiblePage = [this] { return VisiblePage(); };
    resizetimer_->MultiCamLayout = [this] { multicam_page_->Grid().FitCells(); };
    // The page's grid reports its events to the resize timer, which calls MultiCamLayout to fit
    // the cells again.
    multicam_page_->Grid().installEventFilter(resizetimer_.get());
}

void Tsupamain::BuildDisplayWindowCommands() {
    QMenu* view = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Näytä")) view = a->menu();
    if (!view) view = menuBar()->addMenu(QStringLiteral("&Näytä"));
    view->addSeparator();
    NewDisplayWindow1_ =
        AddCommand(view, "NewDisplayWindow1", QStringLiteral("Uusi Näyttöikkuna..."),
                   [this] { NewDisplayWindow1Click(); });
    // Slots are numbered from 1 and the last one is included.
    for (int slot = 1; slot <= vdl::engine::kDisplayWindowSlots; ++slot)
        view->addAction(display_windows_->MenuItem(slot));
}

void Tsupamain::NewDisplayWindow1Click() {
    if (display_windows_) display_windows_->NewDisplayWindow1Click();
}

void Tsupamain::ClearMultiCamGrid() {
    if (multicam_page_) multicam_page_->Grid().ClearCells();
}

void Tsupamain::FillMultiCamGrid() {
    if (!multicam_page_) return;
    auto& context = station_.Context();
    multicam_page_->ApplyGridSize(context.MultiCamRows, context.MultiCamCols);
}

std::optional<MainPage> Tsupamain::VisiblePage() const {
    // isHidden is true for a control that was hidden explicitly, not for one whose window has yet
    // to be shown. Using isVisible would give no page during start-up.
    if (!PageControl2_ || PageControl2_->isHidden()) return std::nullopt;
    const QWidget* page = PageControl2_->currentWidget();
    if (page == TabSheet1_) return MainPage::MultiCamera;
    if (page && page->objectName() == QStringLiteral("TabSheet12")) return MainPage::Recordings;
    // Everything that is neither of the two named pages counts as the picture page, a missing
    // current page included.
    return MainPage::Picture;
}

void Tsupamain::SetPageActivation(QWidget* page, std::function<void(bool shown)> hook) {
    page_activation_.emplace_back(page, std::move(hook));
}

// Runs after the tab control has already switched, so a refusal has to switch it back. Once
// accepted, the order is: record the page, set the live view, fit the grid, then tell the hooks.
void Tsupamain::PageControl2Change(int index) {
    QWidget* page = PageControl2_->widget(index);
    if (page_change_quiet_ || page == shown_page_) return;
    QWidget* before = shown_page_;
    // The password is asked for only when the gate is not suspended and the context's Shown flag
    // is set; otherwise the change goes through unasked.
    if (!station_.Gates().OperatorGateSuspended() && station_.Context().Shown) {
        if (auto error =
                vdl::platform::GuardCommand([this] { station_.Gates().CheckOperatorPassword(); })) {
            // Back to the page shown before, without asking again.
            page_change_quiet_ = true;
            PageControl2_->setCurrentWidget(before);
            page_change_quiet_ = false;
            station_.StationPrompter().ShowMessage(*error, MessageKind::Error);
            return;
        }
    }
    // Set only after the password check, so that a refused change leaves the old page recorded and
    // the next attempt is checked again.
    shown_page_ = page;
    if (live_view_) live_view_->SetPageActive(VisiblePage() == MainPage::Picture);
    if (page == TabSheet1_ && multicam_page_) {
        multicam_page_->Grid().FitCells();
        StartResizeTimer();
    }
    // The page being left is told before the page being entered, so one hook can let go of what
    // the next one takes up.
    for (const auto& [p, hook] : page_activation_)
        if (p == before && hook) hook(false);
    for (const auto& [p, hook] : page_activation_)
        if (p == page && hook) hook(true);
}

// ---- MultiCamSide --------------------------------------------------------------------------

void Tsupamain::ShowMultiCameraTab(bool on) {
    // The start-up's choice of page asks no password.
    page_change_quiet_ = true;
    PageControl2_->setCurrentWidget(on ? TabSheet1_ : PageControl2_->widget(0));
    page_change_quiet_ = false;
    // The quiet flag made PageControl2Change return early, so the page has to be recorded here.
    // The activation hooks are not called on this path.
    shown_page_ = PageControl2_->currentWidget();
    if (live_view_) live_view_->SetPageActive(!on);
}

bool Tsupamain::MultiCameraTabActive() const {
    return PageControl2_->currentWidget() == TabSheet1_;
}

void Tsupamain::ApplyRotationSetting(int stored) {
    if (multicam_page_) multicam_page_->ApplyRotationSetting(stored);
}

void Tsupamain::ApplyMultiCamGrid(int rows, int cols) {
    if (multicam_page_) multicam_page_->ApplyGridSize(rows, cols);
}

void Tsupamain::RestoreDisplayWindows(const vdl::engine::DispWinsImage& image) {
    if (display_windows_) display_windows_->RestoreDisplayWindows(image);
}

vdl::engine::DispWinsImage Tsupamain::SaveDisplayWindows() const {
    // Before the display windows are built the result is a default-constructed image.
    return display_windows_ ? display_windows_->SaveDisplayWindows() : vdl::engine::DispWinsImage{};
}

void Tsupamain::CloseDisplayWindows() {
    if (display_windows_) display_windows_->CloseAll();
}

}  // namespace vdl::ui
