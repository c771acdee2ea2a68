/*
 * Brings the main window forward for an alarm and opens camera addresses in the desktop's browser.
 * A restore set through SetRestore replaces the window handling here; the camera is selected last
 * either way, so index 0 selects camera 1.
 */
#include "ui/mainalarmwindow.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace vdl::ui {

MainAlarmWindow::MainAlarmWindow(QWidget& window, std::function<void(int number)> select_camera)
    : window_(window), select_camera_(std::move(select_camera)) {}

void MainAlarmWindow::ShowAlarmCamera(int index) {
    if (restore_) {
        restore_();
        if (select_camera_) select_camera_(index + 1);
        return;
    }
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (window_.isMinimized()) window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
    if (select_camera_) select_camera_(index + 1);
}

void MainAlarmWindow::OpenAddress(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::TolerantMode);
    if (address.isValid()) QDesktopServices::openUrl(address);
}

}  // namespace vdl::ui
