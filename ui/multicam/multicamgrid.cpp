/*
 * Draws a grid of camera cells for the multi-camera page or a display window. cells_ holds
 * one-based camera numbers, and CellCameraAt turns a cell into the camera to show, 0 for none.
 * ShowCameraFrame scales and captions a new frame, keeps it in pictures_ under the camera's number
 * and invalidates the cells showing it; DrawCell and DrawCamera later paint from that stored
 * picture. Dropping a dragged camera changes a cell through PlaceCamera, which reports it through
 * CellsChanged.
 */
#include "ui/multicam/multicamgrid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "engine/helpers/captions.h"
#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "ui/grid/tdraggedwebcam.h"
#include "ui/grid/thumbnailcell.h"
#include "ui/liveview/decodedframes.h"

namespace vdl::ui {

using vdl::engine::CellIndex;
using vdl::engine::CellMatrix;

namespace {

// A camera dragged out of this program's thumbnail grid or live picture. Qt names the source
// only for drags started in this process; drops from other programs carry none.
bool OurCameraDrag(const QDropEvent& event) {
    return event.source() != nullptr && tdraggedwebcam::FromMime(event.mimeData()).has_value();
}

}  // namespace

MultiCamGrid::MultiCamGrid(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                           DecodedFrames& decoded, Style style, QWidget* parent)
    : TDrawGrid1(parent), context_(context), manager_(manager), decoded_(decoded), style_(style) {
    setObjectName(QStringLiteral("DrawGrid13"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAcceptDrops(true);
    SetGridSize(2, 2);
}

// cells_ is left alone, and a cell's place in it does not depend on the grid's size. Cameras in
// cells cut off by a smaller grid therefore show again when it grows.
void MultiCamGrid::SetGridSize(int rows, int cols) {
    SetRowCount(vdl::engine::ClampGridSide(rows));
    SetColCount(vdl::engine::ClampGridSide(cols));
    FitCells();
}

void MultiCamGrid::SetCells(const CellMatrix& cells) {
    cells_ = cells;
    viewport()->update();
}

void MultiCamGrid::FillCells() {
    vdl::engine::FillCells(cells_, Rows(), Cols());
    viewport()->update();
}

void MultiCamGrid::ClearCells() {
    cells_.fill(0);
    viewport()->update();
}

void MultiCamGrid::FitCells() {
    const QSize area = viewport()->size();
    const auto size = vdl::engine::MultiCamCellSize(area.width(), area.height(), Rows(), Cols());
    // A viewport too small for the grid still gets cells of at least one pixel.
    SetDefaultColWidth(std::max(1, size.width));
    SetDefaultRowHeight(std::max(1, size.height));
    viewport()->update();
}

int MultiCamGrid::CellCameraAt(int row, int col) const {
    if (row >= Rows() || col >= Cols()) return 0;
    return vdl::engine::CellCamera(cells_, row, col, manager_.Count());
}

int MultiCamGrid::CameraAtPoint(QPoint point) const {
    int col = 0, row = 0;
    if (!CellAt(point, col, row)) return 0;
    return CellCameraAt(row, col);
}

QImage MultiCamGrid::CameraPicture(int n) const {
    // Position 0 is unused because camera numbers start at 1. A camera without a frame so far
    // gives a null image.
    return n >= 1 && static_cast<std::size_t>(n) < pictures_.size()
               ? pictures_[static_cast<std::size_t>(n)]
               : QImage();
}

QImage MultiCamGrid::Captioned(QImage picture, int n) const {
    // One settings snapshot serves the whole caption, so the on/off test, the template and the
    // drawing agree even if the settings are replaced meanwhile.
    const auto settings = context_.CaptionSettings.Get();
    if (!settings->CaptionOn()) return picture;
    const auto* camera = manager_.CameraByIndex(n);
    if (!camera) return picture;
    const auto record = camera->Settings();
    // The picture is shared with the other views of the frame: the caption goes on a copy.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    vdl::engine::drawcaption(
        picture,
        vdl::engine::expandcaption(settings->Template(), record->Name(), record->Address(),
                                   camera->LastFrameTime.load()),
        *settings);
    return picture;
}

void MultiCamGrid::ShowCameraFrame(const vdl::engine::CameraFrame& frame) {
    // The frame's index is zero-based, the numbers in cells_ one-based: index 0 is camera 1.
    const int n = frame.index + 1;
    if (n < 1 || n > manager_.Count()) return;
    std::vector<QPoint> shown;
    // The cells are collected first, so a camera not shown here costs no decoding. One camera may
    // fill several cells, and they share one picture.
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (CellCameraAt(r, c) == n) shown.emplace_back(c, r);
    if (shown.empty()) return;
    const auto full = DecodedFrames::FullSize(frame);
    if (!full) return;
    // A page cell leaves 12 pixels of width and 28 of height outside the picture, so a 200 by 150
    // cell asks for 188 by 122. Cells smaller than that margin would go negative, hence the
    // minimum of 1 by 1 below.
    const QSize cell = style_ == Style::Page
                           ? QSize(DefaultColWidth() - 12, DefaultRowHeight() - 28)
                           : QSize(DefaultColWidth(), DefaultRowHeight());
    QImage picture = decoded_.ForShown(frame, cell.expandedTo({1, 1}));
    // Grown only as needed: camera 3 needs four entries, 0 to 3.
    if (static_cast<std::size_t>(n) >= pictures_.size())
        pictures_.resize(static_cast<std::size_t>(n) + 1);
    pictures_[static_cast<std::size_t>(n)] = Captioned(std::move(picture), n);
    for (const QPoint& p : shown) InvalidateCell(p.x(), p.y());
}

void MultiCamGrid::InvalidateCamera(int n) {
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (CellCameraAt(r, c) == n) InvalidateCell(c, r);
}

void MultiCamGrid::InvalidateAll() {
    viewport()->update();
}

bool MultiCamGrid::PlaceCamera(QPoint point, int n) {
    int col = 0, row = 0;
    if (!CellAt(point, col, row) || row >= Rows() || col >= Cols()) return false;
    // The number is stored unchecked; 0 leaves the cell blank when drawn.
    cells_[static_cast<std::size_t>(CellIndex(row, col))] = n;
    InvalidateCell(col, row);
    // Called after the cell has changed, so the listener reads the new arrangement.
    if (CellsChanged) CellsChanged();
    return true;
}

void MultiCamGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect) {
    const QColor window = palette().color(QPalette::Base);
    // A display window's cells are parted by one-pixel grid lines on their right and bottom.
    const QRect inner = style_ == Style::Window ? rect.adjusted(0, 0, -1, -1) : rect;
    // Qt does not support exceptions leaving a paint handler, so a cell that fails is painted
    // blank and the others still get drawn.
    try {
        const int n = CellCameraAt(row, col);
        if (n < 1)
            painter.fillRect(inner, window);
        else
            DrawCamera(painter, n, CameraPicture(n), inner);
    } catch (...) {
        painter.fillRect(inner, window);
    }
    if (style_ == Style::Window) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void MultiCamGrid::DrawCamera(QPainter& painter, int n, const QImage& picture, const QRect& rect) {
    const auto* camera = manager_.CameraByIndex(n);
    // The camera may be gone although its number is still in the cell.
    if (!camera) {
        painter.fillRect(rect, palette().color(QPalette::Base));
        return;
    }
    if (style_ == Style::Page) {
        ThumbnailCellState state;
        const auto record = camera->Settings();
        state.name = record->Name();
        state.enabled = record->Enabled();
        state.marked = camera->Marked;
        state.connection_lost = camera->ConnectionLost.load();
        state.thumbnail = picture;
        DrawThumbnailCell(painter, rect, state, manager_.OfflineBitmap());
        return;
    }
    // A display window's cell is the picture alone; without one the cell stays blank.
    if (picture.isNull())
        painter.fillRect(rect, palette().color(QPalette::Base));
    else
        painter.drawImage(rect, picture);
    if (camera->ConnectionLost.load() && !manager_.OfflineBitmap().isNull()) {
        // The offline image covers a strip from the cell's middle down. QRect counts both corner
        // points, so m to m + 15 is 16 pixels high, with 5 pixels left free at each side.
        const int m = rect.top() + rect.height() / 2;
        painter.drawImage(QRect(QPoint(rect.left() + 5, m), QPoint(rect.right() - 5, m + 15)),
                          manager_.OfflineBitmap());
    }
}

void MultiCamGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (PopupMenu) PopupMenu(event->globalPosition().toPoint());
        // A right press opens the menu wherever it falls, without selecting a camera.
        return;
    }
    int col = 0, row = 0;
    if (event->button() != Qt::LeftButton || !CellAt(at, col, row)) return;
    const int n = CellCameraAt(row, col);
    // An empty cell reports no click.
    if (n >= 1 && CameraClicked) CameraClicked(n);
}

void MultiCamGrid::keyReleaseEvent(QKeyEvent* event) {
    // The listener gets the modifiers still held after the release; the base grid then handles the
    // key as usual.
    if (KeyUp) KeyUp(event->modifiers());
    TDrawGrid1::keyReleaseEvent(event);
}

void MultiCamGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (OurCameraDrag(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MultiCamGrid::dragMoveEvent(QDragMoveEvent* event) {
    // Qt asks again on each move, so the answer given on entering has to be repeated here.
    if (OurCameraDrag(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MultiCamGrid::dropEvent(QDropEvent* event) {
    // Without a CurrentCamera function there is no number to place, so the drop is refused.
    if (!OurCameraDrag(*event) || !CurrentCamera) {
        event->ignore();
        return;
    }
    // The drag's source made its camera current when the drag began.
    if (PlaceCamera(event->position().toPoint(), CurrentCamera())) event->acceptProposedAction();
}

}  // namespace vdl::ui
