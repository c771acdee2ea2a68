#pragma once
// Tquickbar "Kamerapalkki": the quick bar, a docking tool window with one button per chosen
// camera. Pressing a button makes its camera the current one; the bar and button menus give
// the common camera commands; cameras come by dragging them from the grid. The camera list
// lives in the registry under the configured root, the docking state in CAMBARDATA.
#include <QLabel>
#include <QMenu>

#include "ui/appbar/tappbar.h"
#include "ui/quickbar/quickbarbuttons.h"
#include "ui/quickbar/quickbarcameras.h"
#include "ui/quickbar/quickbarhooks.h"
#include "ui/quickbar/quickbartoolbar.h"

namespace vdl::engine {
class tmaincontext;
}

namespace vdl::ui {

inline constexpr const char* kNoWebPageLink =
    "Sopivaa linkkiä ei määritelty -- Käytä \"Muokkaa kameraa\" -välilehteä linkin "
    "määrittämiseen.";

class Tquickbar final : public TAppBar {
    Q_OBJECT
  public:
    // Loads the list and the docking state and shows the bar.
    Tquickbar(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager* manager,
              QuickBarHooks hooks, QWidget* parent = nullptr,
              vdl::platform::Clock& clock = vdl::platform::SystemClock(),
              const DesktopHostFactory& make_host = {});
    ~Tquickbar() override;

    bool LoadState() override;
    bool SaveState() override;
    void Reload();
    void RemoveAllButtons();
    void UpdateCamera(int camera);

    void AddCameraButton(int camera);
    void AppendCameraButton(int camera);
    void MoveButton(int from, int to);
    void RemoveButton(int index);
    const QuickBarButtons& Buttons() const { return buttons_; }
    int PressedButton() const { return pressed_; }

    // The menus' commands.
    void ClearAllCams1Click() { RemoveAllButtons(); }
    void StartCamsonCambar1Click();
    void StopCamsonCambar1Click();
    void Remove1Click();
    void CopyPicture1Click();
    void BrowseHomepage1Click();
    // "&Sulje kamerapalkki": closes without saving.
    void miExitClick();
    // Links from other programs: "http:" lines are offered here; the bar adds nothing.
    void AddAddressText(const std::string& text);
    void AddCameraByAddress(const std::string&) {}

    QMenu& popMenu() { return *popMenu_; }
    QMenu& butpopup() { return *butpopup_; }
    QuickBarToolbar& tbrQuickBar() { return *toolbar_; }
    QWidget& imgmenu() { return *imgmenu_; }

    // Where a menu opens for the edge: the bar menu from the form's origin, the button menu
    // from a click on the button (local to it, size of the button, items in the menu).
    QPoint PopMenuPoint() const;
    QPoint ButtonMenuPoint(const QPoint& click, const QSize& button, int items) const;

  protected:
    void EdgeApplied() override { LayOut(); }
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void LayOut();
    void ButtonPressed(int index, Qt::MouseButton button, QPoint local);
    void CameraDropped(int camera, int target);
    void ButtonDropped(int source, int target);
    std::vector<int> DroppedCameras(int camera) const;
    void RefreshAfterCameras();
    void ShowMessage(const std::string& text);

    vdl::engine::tmaincontext& context_;
    QuickBarCameras cameras_;
    QuickBarHooks hooks_;
    QuickBarButtons buttons_;
    QuickBarToolbar* toolbar_ = nullptr;
    QLabel* imgmenu_ = nullptr;
    QMenu* popMenu_ = nullptr;
    QMenu* butpopup_ = nullptr;
    int pressed_ = -1;
    bool closing_from_menu_ = false;
};

}  // namespace vdl::ui
