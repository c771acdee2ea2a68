/*
 * Answers from the manager on each call and keeps no copy, so a changed grid order or mark shows
 * in the next answer. A camera number the manager does not know gives -1, false or no effect.
 */
#include "ui/grid/managergridcameras.h"

#include "engine/manager/twebcammanager.h"

namespace vdl::ui {

int ManagerGridCameras::Count() const {
    return manager_.Count();
}

int ManagerGridCameras::CellOf(int camera) const {
    const auto* c = manager_.CameraByIndex(camera);
    return c && c->GridPosition >= 0 ? c->GridPosition : -1;
}

int ManagerGridCameras::CameraAtCell(int cell) const {
    if (cell < 0) return -1;
    const int n = manager_.CameraAtGridPosition(cell);
    // A number with no camera object behind it counts as an empty cell.
    return n >= 1 && manager_.CameraByIndex(n) ? n : -1;
}

int ManagerGridCameras::CellCount() const {
    return manager_.GridCount();
}

bool ManagerGridCameras::Marked(int camera) const {
    const auto* c = manager_.CameraByIndex(camera);
    return c && c->Marked;
}

void ManagerGridCameras::SetMarked(int camera, bool marked) {
    if (auto* c = manager_.CameraByIndex(camera)) c->Marked = marked;
}

}  // namespace vdl::ui
