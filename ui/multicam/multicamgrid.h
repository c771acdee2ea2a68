#pragma once
// DrawGrid13: the grid of the multi-camera page and of every display window. Each cell shows
// the camera its matrix value names. The grid keeps the last picture of each camera it shows
// until the camera's next frame comes, so a repaint never decodes: a frame is decoded once, at the
// smallest scale that covers the cell (a stream's decoded frame at the cell's own size), and
// shared with every other view of it (DecodedFrames); a caption is painted on a copy. Cameras are placed by dropping a camera dragged in this program
// onto a cell.
#include <functional>
#include <vector>

#include <QImage>
#include <QPoint>

#include "engine/camera/camerahost.h"
#include "engine/multicam/cellmatrix.h"
#include "ui/grid/tdrawgrid1.h"

namespace vdl::engine {
class tmaincontext;
class twebcammanager;
}  // namespace vdl::engine

namespace vdl::ui {

class DecodedFrames;

class MultiCamGrid : public TDrawGrid1 {
    Q_OBJECT
  public:
    // The page's cells have the thumbnail grid's bevel and name band; a display window's
    // picture fills its cell.
    enum class Style { Page, Window };

    MultiCamGrid(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                 DecodedFrames& decoded, Style style, QWidget* parent = nullptr);

    // Rows and columns, each 1..10.
    void SetGridSize(int rows, int cols);
    int Rows() const { return RowCount(); }
    int Cols() const { return ColCount(); }
    const vdl::engine::CellMatrix& Cells() const { return cells_; }
    void SetCells(const vdl::engine::CellMatrix& cells);
    // Cells in reading order get 1, 2, 3, ...; ClearCells empties them all. Both repaint.
    void FillCells();
    void ClearCells();
    // The cell size rule for the grid's present size.
    void FitCells();

    // The camera in a cell (0 for none), and the one under a viewport point.
    int CellCameraAt(int row, int col) const;
    int CameraAtPoint(QPoint point) const;
    // A frame of its camera: the cells showing it take the picture and repaint.
    void ShowCameraFrame(const vdl::engine::CameraFrame& frame);
    // Repaints the cells of camera n (its state changed).
    void InvalidateCamera(int n);
    void InvalidateAll();
    // The picture kept for camera n (null before its first frame).
    QImage CameraPicture(int n) const;

    // The cell under a viewport point gets camera n and repaints; false (nothing changes)
    // outside every cell.
    bool PlaceCamera(QPoint point, int n);

    // The main window's current camera: what a drop places.
    std::function<int()> CurrentCamera;
    // Left press on a cell showing camera n (the page selects it).
    std::function<void(int n)> CameraClicked;
    // The right-button menu at a global position.
    std::function<void(QPoint)> PopupMenu;
    // A key was released over the grid.
    std::function<void(Qt::KeyboardModifiers)> KeyUp;
    // The cells changed by a drop.
    std::function<void()> CellsChanged;

  protected:
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void DrawCamera(QPainter& painter, int n, const QImage& picture, const QRect& rect);
    QImage Captioned(QImage picture, int n) const;

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    DecodedFrames& decoded_;
    Style style_;
    vdl::engine::CellMatrix cells_{};
    std::vector<QImage> pictures_;  // by camera number
};

}  // namespace vdl::ui
