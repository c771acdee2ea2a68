#pragma once
// The motion settings' view of the cameras: a camera's three motion values from its settings
// record, and their replacement through the camera's replace-settings operation.
#include "alarms/tmotionsettings.h"

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

class ManagerMotionCameras final : public vdl::alarms::MotionCameraAccess {
  public:
    explicit ManagerMotionCameras(vdl::engine::twebcammanager& manager) : manager_(manager) {}
    std::optional<vdl::alarms::MotionValues> CameraMotionValues(int camera) const override;
    void ReplaceCameraMotionValues(int camera, const vdl::alarms::MotionValues& values) override;

  private:
    vdl::engine::twebcammanager& manager_;
};

}  // namespace vdl::ui
