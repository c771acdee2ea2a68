/*
 * Shows a camera grid in a stay-on-top window of its own, built from a stored layout and able to
 * give that layout back. Frames reach the grid only when this window's skip rules let them pass.
 * Layout and ApplyPlacement must measure alike, the position by the frame and the size by the
 * client area, or a window would drift with every store and restore. Closing hides the window and
 * reports its slot through Closed.
 */
#include "ui/multicam/tdispwin.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "ui/multicam/monitors.h"

namespace vdl::ui {

Tdispwin::Tdispwin(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                   DecodedFrames& decoded, int slot, const vdl::engine::DisplayWindowLayout& layout)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), slot_(slot), name_(layout.name) {
    setObjectName(QStringLiteral("dispwin%1").arg(slot));
    // The object outlives its closing, and having no parent it is deleted by its owner, not by Qt.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(QFont(QStringLiteral("Arial")));
    DrawGrid13_ = new MultiCamGrid(context, manager, decoded, MultiCamGrid::Style::Window, this);
    DrawGrid13_->SetGridSize(layout.rows, layout.cols);
    DrawGrid13_->SetCells(layout.cells);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(DrawGrid13_);
    setWindowTitle(QString::fromStdString(name_));
}

void Tdispwin::FormShow() {
    DrawGrid13_->SetGridSize(DrawGrid13_->Rows(), DrawGrid13_->Cols());
    setWindowTitle(QString::fromStdString(name_));
    DrawGrid13_->FitCells();
}

void Tdispwin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void Tdispwin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormShow();
}

void Tdispwin::ShowCameraFrame(const vdl::engine::CameraFrame& frame, bool current, int skip_count,
                               bool skip_current) {
    if (!skips_.Pass(frame.index, current, skip_count, skip_current)) return;
    DrawGrid13_->ShowCameraFrame(frame);
}

vdl::engine::DisplayWindowLayout Tdispwin::Layout() const {
    vdl::engine::DisplayWindowLayout w;
    w.name = windowTitle().toStdString();
    w.rows = DrawGrid13_->Rows();
    w.cols = DrawGrid13_->Cols();
    w.cells = DrawGrid13_->Cells();
    // Minimised is tested first: a window minimised from the maximised state carries both flags
    // and is stored as minimised.
    w.state = isMinimized()   ? vdl::engine::kWindowMinimised
              : isMaximized() ? vdl::engine::kWindowMaximised
                              : vdl::engine::kWindowNormal;
    // The normal placement even while minimised or maximised, so the window comes back to it.
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    // pos() includes the window frame and geometry() does not. With pos() at 100,100 and the
    // client area at 108,130 the offset is -8,-30, so a normal left edge of 208 is stored as 200.
    const QPoint frame_offset = pos() - geometry().topLeft();
    w.left = normal.left() + frame_offset.x();
    w.top = normal.top() + frame_offset.y();
    w.width = normal.width();
    w.height = normal.height();
    w.monitor = MonitorIndexOfWindow(*this);
    return w;
}

void Tdispwin::ApplyPlacement(const vdl::engine::DisplayWindowLayout& layout) {
    // move() places the frame, resize() sizes the client area: the way Layout() reads them.
    move(layout.left, layout.top);
    // A layout without a size keeps the size the window has.
    if (layout.width > 0 && layout.height > 0) resize(layout.width, layout.height);
    // The state comes after position and size, so those become the normal placement the window
    // returns to.
    if (layout.state == vdl::engine::kWindowMinimised)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (layout.state == vdl::engine::kWindowMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void Tdispwin::CloseWithoutGate() {
    // close() runs closeEvent() before it returns, so the flag covers this one close. The window
    // must still exist after Closed has run, as the flag is reset then.
    without_gate_ = true;
    close();
    without_gate_ = false;
}

void Tdispwin::closeEvent(QCloseEvent* event) {
    if (!without_gate_ && OperatorGate && !OperatorGate()) {
        event->ignore();
        return;
    }
    event->accept();
    hide();
    if (Closed) Closed(slot_);
}

}  // namespace vdl::ui
