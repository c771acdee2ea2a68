/*
 * Joins the camera buttons, their menus and the docking window of TAppBar: the window owns the
 * button list and changes it, the toolbar shows it, and work outside the bar goes out through
 * hooks, each tested before its call. Presses and drops come in as toolbar callbacks. A press
 * stores pressed_ and selects the camera before a menu opens, and the menu commands then work on
 * that button, on the current camera or on the whole bar. LoadState and SaveState carry the list
 * between runs by camera name, in button order.
 */
#include "ui/quickbar/tquickbar.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "platform/guard.h"
#include "ui/busystate.h"
#include "ui/cameracommands.h"
#include "ui/grid/cameragrid.h"
#include "ui/quickbar/linkdrops.h"
#include "ui/quickbar/quickbarlist.h"
#include "ui/quickbar/quickbarpaint.h"

namespace vdl::ui {

namespace {

constexpr int kMaxDroppedPath = 260;

QPixmap MenuPicture() {
    // Three bars: the usual sign of a menu.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QuickBarColours::Face());
    QPainter p(&img);
    for (int y : {3, 7, 11}) p.fillRect(2, y, 12, 2, QuickBarColours::Text());
    return QPixmap::fromImage(img);
}

}  // namespace

Tquickbar::Tquickbar(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager* manager,
                     QuickBarHooks hooks, QWidget* parent, vdl::platform::Clock& clock,
                     const DesktopHostFactory& make_host)
    : TAppBar(parent, clock, make_host),
      context_(context),
      cameras_(manager),
      hooks_(std::move(hooks)) {
    setObjectName("quickbar");
    setWindowTitle(QStringLiteral("Kamerapalkki"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(178, 145);
    setFocusPolicy(Qt::StrongFocus);

    // The image and the toolbar have to exist before StartBar and LoadState: loading adds buttons
    // and updates the toolbar, and EdgeApplied calls LayOut, which moves both.
    imgmenu_ = new QLabel(this);
    imgmenu_->setObjectName("imgmenu");
    imgmenu_->setPixmap(MenuPicture());
    imgmenu_->setScaledContents(true);
    imgmenu_->setGeometry(0, 0, 16, 16);
    imgmenu_->installEventFilter(this);

    toolbar_ = new QuickBarToolbar(buttons_, cameras_, this);
    toolbar_->ButtonPressed = [this](int i, Qt::MouseButton b, QPoint at) { ButtonPressed(i, b, at); };
    toolbar_->CameraDropped = [this](int camera, int target) { CameraDropped(camera, target); };
    toolbar_->ButtonDropped = [this](int source, int target) { ButtonDropped(source, target); };
    toolbar_->ForeignDragEntered = [this] { Core().ShowOrHide(true); };
    toolbar_->TextDropped = [this](const QString& text) { AddAddressText(text.toStdString()); };
    toolbar_->FileDropped = [this](const QString& file) {
        if (file.size() > kMaxDroppedPath) return;
        ReadUrlFile(file.toStdString(), [this](const std::string& a) { AddCameraByAddress(a); });
    };
    BuildMenus();

    StartBar();
    LoadState();
    auto& d = Core().Data();
    // Set after LoadState, so these values stand over stored ones. The docked sizes fit one
    // button: 100 wide gives 100 / 92 = 1 column, and 80 high holds one row of 72.
    d.SetTaskEntry(abtShow);
    d.SetMinWidth(124);
    d.SetMinHeight(104);
    d.SetVertDockSize(100);
    d.SetHorzDockSize(80);
    d.SetMinVertDockSize(100);
    d.SetMinHorzDockSize(80);
    d.SetHorzSizeInc(kQuickButtonWidth);
    d.SetVertSizeInc(kQuickButtonHeight);
    d.SetAlwaysOnTop(1);
    Reapply();
    LayOut();
    show();
}

Tquickbar::~Tquickbar() = default;

void Tquickbar::BuildMenus() {
    popMenu_ = new QMenu(this);
    popMenu_->setObjectName("popMenu");
    // The command is copied into the connection, as it has to outlive this call; an error text
    // that GuardCommand returns goes to ShowMessage.
    const auto item = [this](QMenu* menu, const char* name, const QString& text,
                             std::function<void()> command) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        QObject::connect(a, &QAction::triggered, this, [this, command] {
            if (auto error = vdl::platform::GuardCommand(command)) ShowMessage(*error);
        });
        return a;
    };
    // Holds the hook by reference and tests it at the click, so an entry with an unset hook does
    // nothing. The argument has to live as long as the menu, as the members of hooks_ do; a
    // temporary would be gone by then.
    const auto call = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };
    item(popMenu_, "ClearAllCams1", QStringLiteral("Poista kaikki"), [this] { ClearAllCams1Click(); });
    popMenu_->addSeparator();
    item(popMenu_, "StartCamsonCambar1", QStringLiteral("Käynnistä kamerat kamerapalkissa"),
         [this] { StartCamsonCambar1Click(); });
    item(popMenu_, "StopCamsonCambar1", QStringLiteral("Pysäytä kamerat kamerapalkissa"),
         [this] { StopCamsonCambar1Click(); });
    popMenu_->addSeparator();
    item(popMenu_, "StartAllWebcams1", QStringLiteral("Käynnistä kaikki kamerat"),
         call(hooks_.StartAllCameras));
    item(popMenu_, "StopAllWebcams1", QStringLiteral("Pysäytä kaikki kamerat"),
         call(hooks_.StopAllCameras));
    popMenu_->addSeparator();
    item(popMenu_, "Restore1", QStringLiteral("Palauta Vardolin"), call(hooks_.RestoreMainWindow));
    item(popMenu_, "miExit", QStringLiteral("&Sulje kamerapalkki"), [this] { miExitClick(); });
    popMenu_->addSeparator();
    item(popMenu_, "Exit1", QStringLiteral("Poistu"), call(hooks_.CloseMainWindow));

    butpopup_ = new QMenu(this);
    butpopup_->setObjectName("butpopup");
    item(butpopup_, "Remove1", QStringLiteral("Poista kamerapalkista"), [this] { Remove1Click(); });
    butpopup_->addSeparator();
    item(butpopup_, "StartWebcam1", QStringLiteral("Käynnistä kamera"),
         call(hooks_.StartCurrentCamera));
    item(butpopup_, "StopWebcam1", QStringLiteral("Pysäytä kamera"), call(hooks_.StopCurrentCamera));
    item(butpopup_, "EditWebcam1", QStringLiteral("Muokkaa kameraa"), call(hooks_.EditCamera));
    butpopup_->addSeparator();
    item(butpopup_, "CopyPicture1", QStringLiteral("Kopioi kuva"), [this] { CopyPicture1Click(); });
    item(butpopup_, "BrowseHomepage1", QStringLiteral("Avaa kameran kotisivu"),
         [this] { BrowseHomepage1Click(); });
}

// ---- State ----------------------------------------------------------------------------------

bool Tquickbar::LoadState() {
    // The result tells whether the docking state was loaded, not whether any camera was found.
    const bool loaded = TAppBar::LoadState();
    // A bar without stored state docks at the top.
    if (!loaded) ApplyEdge(abeTop);
    for (const std::string& name : LoadQuickBarNames(context_.RegistryRoot)) {
        const int n = cameras_.NumberOf(name);
        // A camera that no longer exists is skipped and goes at the next save.
        if (n > 0) AppendCameraButton(n);
    }
    return loaded;
}

// Names go out in button order, the order in which LoadState appends them again. As names and not
// numbers are stored, a camera keeps its button when its number changes.
bool Tquickbar::SaveState() {
    std::vector<std::optional<std::string>> names;
    for (int i = 0; i < buttons_.Count(); ++i) names.push_back(cameras_.NameOf(buttons_.At(i).tag));
    SaveQuickBarNames(context_.RegistryRoot, names);
    return TAppBar::SaveState();
}

// LoadState only appends, so without the clearing first the old buttons would stay in the list it
// adds to.
void Tquickbar::Reload() {
    RemoveAllButtons();
    LoadState();
}

// ---- Buttons ----------------------------------------------------------------------------------

void Tquickbar::AddCameraButton(int camera) {
    buttons_.AddCameraButton(camera, cameras_.HintOf(camera));
    toolbar_->update();
}

void Tquickbar::AppendCameraButton(int camera) {
    buttons_.AppendCameraButton(camera, cameras_.HintOf(camera));
    toolbar_->update();
}

void Tquickbar::MoveButton(int from, int to) {
    buttons_.MoveButton(from, to);
    toolbar_->update();
}

void Tquickbar::RemoveButton(int index) {
    buttons_.RemoveButton(index);
    toolbar_->update();
}

void Tquickbar::RemoveAllButtons() {
    buttons_.RemoveAllButtons();
    // The old index would point into an emptied list, and Remove1Click acts on any value from 0
    // up.
    pressed_ = -1;
    toolbar_->update();
}

void Tquickbar::UpdateCamera(int camera) { toolbar_->UpdateCamera(camera); }

// A number above 0 is the one camera dragged, 3 giving {3}; 0 or less stands for the whole marked
// set.
std::vector<int> Tquickbar::DroppedCameras(int camera) const {
    if (camera > 0) return {camera};
    return cameras_.Marked();
}

void Tquickbar::CameraDropped(int camera, int target) {
    const auto hint = [this](int n) { return cameras_.HintOf(n); };
    if (target >= 0)
        buttons_.DropCamerasOnButton(DroppedCameras(camera), target, hint);
    else
        buttons_.DropCamerasOnBar(DroppedCameras(camera), hint);
    toolbar_->update();
}

void Tquickbar::ButtonDropped(int source, int target) {
    if (target >= 0)
        buttons_.DropButtonOnButton(source, target);
    else
        buttons_.DropButtonOnBar(source);
    toolbar_->update();
}

// ---- Commands ---------------------------------------------------------------------------------

void Tquickbar::RefreshAfterCameras() {
    if (hooks_.RefreshStatus) hooks_.RefreshStatus();
    // The count is the manager's, not the bar's: after the bar's cameras are stopped, another one
    // still running keeps the busy state on.
    if (hooks_.SetBusyState && cameras_.Manager() && cameras_.Manager()->RunningCount() == 0)
        hooks_.SetBusyState(kCameraBusyEnd);
}

void Tquickbar::StartCamsonCambar1Click() {
    // The stop under way would end with these cameras running.
    if (context_.StopUnderway()) return;
    if (hooks_.SetBusyState) hooks_.SetBusyState(kCameraBusyBegin);
    for (int tag : buttons_.Tags()) {
        // A button whose camera is gone starts nothing; the others still start.
        if (!cameras_.Exists(tag)) continue;
        // Guarded one by one: a camera that fails leaves its text in ErrorLog and the loop goes on
        // to the next.
        vdl::platform::GuardCommand([&] { cameras_.Manager()->StartCamera(tag, 2); },
                                    [this](const std::string& e) { context_.ErrorLog.Add(e); });
    }
    RefreshAfterCameras();
}

void Tquickbar::StopCamsonCambar1Click() {
    for (int tag : buttons_.Tags()) {
        if (!cameras_.Exists(tag)) continue;
        vdl::platform::GuardCommand([&] { cameras_.Manager()->StopCamera(tag); },
                                    [this](const std::string& e) { context_.ErrorLog.Add(e); });
    }
    RefreshAfterCameras();
}

void Tquickbar::Remove1Click() {
    // pressed_ is the button whose press opened the menu. It is cleared afterwards, so a second
    // call without a new press removes nothing.
    if (pressed_ >= 0) RemoveButton(pressed_);
    pressed_ = -1;
}

void Tquickbar::CopyPicture1Click() {
    if (!hooks_.CurrentPicture) return;
    const QImage picture = hooks_.CurrentPicture();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
    QApplication::clipboard()->setImage(picture);
}

void Tquickbar::BrowseHomepage1Click() {
    if (cameras_.Count() == 0) {
        ShowMessage(kNoCameras);
        return;
    }
    // The menu's camera is the current one, because ButtonPressed has it selected before the menu
    // opens.
    const std::string url = cameras_.WebPageUrl(context_.CurrentCamera.load());
    if (!CameraCommands::IsWebAddress(url)) {
        ShowMessage(kNoWebPageLink);
        return;
    }
    if (hooks_.OpenAddress) hooks_.OpenAddress(url);
}

void Tquickbar::AddAddressText(const std::string& text) {
    // Without the qualifier the name would find this member, which takes one argument, and not the
    // free function.
    vdl::ui::AddAddressText(text, [this](const std::string& a) { AddCameraByAddress(a); });
}

void Tquickbar::miExitClick() { close(); }

void Tquickbar::ShowMessage(const std::string& text) {
    if (hooks_.ShowMessage) hooks_.ShowMessage(text);
}

// ---- Pressing and menus -----------------------------------------------------------------------

void Tquickbar::ButtonPressed(int index, Qt::MouseButton button, QPoint local) {
    // The order counts: the camera is selected before the menu opens, since entries such as
    // BrowseHomepage1Click read the current camera. Any button but the right one stops after the
    // selection.
    pressed_ = index;
    if (hooks_.ShowMainWindow) hooks_.ShowMainWindow();
    if (hooks_.SelectCamera) hooks_.SelectCamera(buttons_.At(index).tag);
    if (button != Qt::RightButton) return;
    // local is a toolbar point. With two columns, a click at (100, 80) is on button 3, whose
    // corner is (92, 72), so it becomes (8, 8) within the button; on a bar docked at the top the
    // menu point is then (8, 72), right under the button.
    const QRect r = toolbar_->ButtonRect(index);
    const QPoint at = ButtonMenuPoint(local - r.topLeft(), r.size(),
                                      static_cast<int>(butpopup_->actions().size()));
    butpopup_->popup(toolbar_->mapToGlobal(r.topLeft() + at));
}

// Keeps the click's coordinate along the bar and replaces the one across it. At the bottom the
// menu opens upwards by 15 per entry and 5 more, separators counted: butpopup_ has 8 entries, so y
// is -125. A floating bar uses the click itself.
QPoint Tquickbar::ButtonMenuPoint(const QPoint& click, const QSize& button, int items) const {
    switch (CurrentEdge()) {
        case abeLeft: return {button.width(), click.y()};
        case abeTop: return {click.x(), button.height()};
        case abeRight: return {0, click.y()};
        case abeBottom: return {click.x(), -(15 * items + 5)};
        default: return click;
    }
}

// In screen coordinates, as popup expects. At the bottom the menu starts 15 per entry higher, 180
// for the 12 entries of popMenu_, separators counted; at the right edge or floating it starts at
// the form's origin.
QPoint Tquickbar::PopMenuPoint() const {
    QPoint p = mapToGlobal(QPoint(0, 0));
    const int items = static_cast<int>(popMenu_->actions().size());
    switch (CurrentEdge()) {
        case abeLeft: p.rx() += width(); break;
        case abeTop: p.ry() += height(); break;
        case abeBottom: p.ry() -= 15 * items; break;
        default: break;
    }
    return p;
}

// Returning true keeps the press and the double click from the label itself; all other events go
// on to TAppBar.
bool Tquickbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgmenu_) {
        if (event->type() == QEvent::MouseButtonPress) {
            popMenu_->popup(PopMenuPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (hooks_.ShowMainWindow) hooks_.ShowMainWindow();
            return true;
        }
    }
    return TAppBar::eventFilter(watched, event);
}

// ---- Layout, grip, keys, close ----------------------------------------------------------------

void Tquickbar::LayOut() {
    // An edge change can leave the size as it was, and the grip still has to be redrawn on its new
    // side.
    update();
    const int w = width();
    const int h = height();
    // The band of 18 lies above the toolbar on a side bar and to its left otherwise. At 178 x 145,
    // floating, the toolbar gets 160 x 145, room for one column and two rows.
    switch (CurrentEdge()) {
        case abeLeft:
        case abeRight:
            toolbar_->setGeometry(0, kQuickBarBand, w, h - kQuickBarBand);
            break;
        case abeTop:
        case abeBottom:
        case abeFloat:
            toolbar_->setGeometry(kQuickBarBand, 0, w - kQuickBarBand, h);
            break;
        default: return;
    }
    imgmenu_->move(0, 0);
}

void Tquickbar::resizeEvent(QResizeEvent* event) {
    TAppBar::resizeEvent(event);
    LayOut();
}

void Tquickbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QuickBarColours::Face());
    switch (CurrentEdge()) {
        case abeLeft:
        case abeRight:
            // The first 16 pixels are left to imgmenu_. The corners are inclusive, so a width of
            // 178 gives x from 16 to 177.
            DrawGrip(p, QRect(QPoint(16, 0), QPoint(width() - 1, 15)), true);
            break;
        case abeTop:
        case abeBottom:
        case abeFloat:
            DrawGrip(p, QRect(QPoint(0, 16), QPoint(15, height() - 1)), false);
            break;
        default: break;
    }
}

void Tquickbar::keyPressEvent(QKeyEvent* event) {
    const auto m = event->modifiers();
    // One bit for each key, so Shift with Ctrl gives 1 + 4 = 5.
    context_.ShiftState = (m.testFlag(Qt::ShiftModifier) ? 1 : 0) |
                          (m.testFlag(Qt::AltModifier) ? 2 : 0) |
                          (m.testFlag(Qt::ControlModifier) ? 4 : 0);
    TAppBar::keyPressEvent(event);
}

void Tquickbar::keyReleaseEvent(QKeyEvent* event) {
    // Qt's modifiers on a release are those left after it, so the same calculation takes the
    // released key's bit out again.
    keyPressEvent(event);
}

void Tquickbar::closeEvent(QCloseEvent* event) {
    // Closed from its own menu or frame: nothing is saved; the main window forgets the bar.
    event->accept();
    if (hooks_.CameraBarClosed) hooks_.CameraBarClosed();
    // Deferred, because close() can come from an action of popMenu_, a child of the bar: deleting
    // at once would destroy the menu while its click is still being handled.
    deleteLater();
}

}  // namespace vdl::ui
