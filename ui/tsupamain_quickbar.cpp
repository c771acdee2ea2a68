// The main window's side of the quick bar: its tool button "Kamerapalkki", opening it at start
// when it was open at the last close, saving and releasing it at close, and the commands the
// bar reaches in the window.
#include <QPointer>

#include "engine/settings/tmaincontext.h"
#include "platform/guard.h"
#include "ui/quickbar/quickbarlist.h"
#include "ui/quickbar/tquickbar.h"
#include "ui/tsupamain.h"

namespace vdl::ui {

void Tsupamain::BuildQuickBarButton() {
    ToolButton25_ = new QToolButton(ToolBar1_);
    ToolButton25_->setObjectName(QStringLiteral("ToolButton25"));
    ToolButton25_->setText(QStringLiteral("Kamerapalkki"));
    ToolButton25_->setToolTip(QStringLiteral("Kamerapalkki"));
    ToolButton25_->setCheckable(true);
    connect(ToolButton25_, &QToolButton::clicked, this, [this] {
        station_.RunCommand([this] { ToolButton25Click(); });
        // A refused password leaves the button as the bar is.
        ToolButton25_->setChecked(station_.Context().Extra1.QuickBarOpen());
    });
    ToolBar1_->addWidget(ToolButton25_);
    // Stage two reopens the bar; the close saves and releases it.
    station_.OpenQuickBarAtStart = [this] {
        OpenQuickBar();
        ToolButton25_->setChecked(true);
    };
    station_.ReleaseQuickBarAtClose = [this] { ReleaseQuickBar(); };
}

void Tsupamain::ToolButton25Click() {
    // A second press while the first is still at work does nothing.
    if (!ToolButton25_->isEnabled()) return;
    station_.Gates().CheckOperatorPassword();
    auto& extra1 = station_.Context().Extra1;
    ToolButton25_->setEnabled(false);
    vdl::platform::GuardCommand([&] {
        if (extra1.QuickBarOpen()) {
            ReleaseQuickBar();
            extra1.SetQuickBarOpen(false);
        } else {
            extra1.SetQuickBarOpen(true);
            OpenQuickBar();
        }
    });
    ToolButton25_->setEnabled(true);
    ToolButton25_->setChecked(extra1.QuickBarOpen());
}

void Tsupamain::OpenQuickBar() {
    if (quickbar_) return;
    CameraCommands& c = station_.Commands();
    QuickBarHooks hooks;
    hooks.ShowMainWindow = [this] {
        show();
        raise();
        activateWindow();
    };
    hooks.SelectCamera = [this](int n) { SelectCamera(n); };
    hooks.StartAllCameras = [this, &c] { station_.RunCommand([&c] { c.ToolButton8Click(); }); };
    hooks.StopAllCameras = [this, &c] { station_.RunCommand([&c] { c.ToolButton9Click(); }); };
    hooks.RestoreMainWindow = [this] { RestoreMainWindow(); };
    hooks.CloseMainWindow = [this] { close(); };
    // The recording-mode command without a mode button: mode 2.
    hooks.StartCurrentCamera = [this, &c] { station_.RunCommand([&c] { c.monbtnClick(2); }); };
    hooks.StopCurrentCamera = [this, &c] { station_.RunCommand([&c] { c.stopbtnClick(); }); };
    hooks.EditCamera = [this] {
        if (EditCameraHook) station_.RunCommand(EditCameraHook);
    };
    hooks.CameraBarClosed = [this] { CameraBarClosed(); };
    hooks.SetBusyState = [this](int kind) { return station_.Busy().SetBusyState(kind); };
    hooks.RefreshStatus = [this] { RefreshStatus(); };
    hooks.OpenAddress = [this](const std::string& url) { OpenAddress(url); };
    hooks.ShowMessage = [this](const std::string& text) {
        prompter_.ShowMessage(text, MessageKind::Information);
    };
    hooks.CurrentPicture = [this] {
        return live_view_ ? live_view_->CurrentPicture().image : QImage();
    };
    quickbar_ = new Tquickbar(station_.Context(), station_.WebcamManager(), std::move(hooks));
}

void Tsupamain::ReleaseQuickBar() {
    if (!quickbar_) return;
    Tquickbar* bar = quickbar_;
    quickbar_ = nullptr;
    vdl::platform::GuardCommand([bar] { bar->SaveState(); });
    bar->hide();
    delete bar;
}

void Tsupamain::CameraBarClosed() {
    station_.Context().Extra1.SetQuickBarOpen(false);
    quickbar_ = nullptr;
    if (ToolButton25_) ToolButton25_->setChecked(false);
    show();
    raise();
    if (ShowDisplayWindows) ShowDisplayWindows(true);
    if (CameraBarClosedHook) CameraBarClosedHook();
}

void Tsupamain::ClearQuickBarList() {
    vdl::ui::ClearQuickBarList(station_.Context().RegistryRoot);
}

}  // namespace vdl::ui
