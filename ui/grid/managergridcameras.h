#pragma once
// The selection rules' view of the camera manager: cells from the cameras' grid positions,
// marks in the camera objects.
#include "ui/grid/cameraselection.h"

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

class ManagerGridCameras final : public GridCameras {
  public:
    explicit ManagerGridCameras(vdl::engine::twebcammanager& manager) : manager_(manager) {}
    int Count() const override;
    int CellOf(int camera) const override;
    int CameraAtCell(int cell) const override;
    int CellCount() const override;
    bool Marked(int camera) const override;
    void SetMarked(int camera, bool marked) override;

  private:
    vdl::engine::twebcammanager& manager_;
};

}  // namespace vdl::ui
