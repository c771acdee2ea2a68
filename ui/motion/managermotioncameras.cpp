/*
 * Reads and replaces a camera's motion values, ordered as cell size, threshold and sensitivity in
 * both directions. An index without a camera gives nullopt or changes nothing.
 */
#include "ui/motion/managermotioncameras.h"

#include "engine/manager/twebcammanager.h"

namespace vdl::ui {

std::optional<vdl::alarms::MotionValues> ManagerMotionCameras::CameraMotionValues(
    int camera) const {
    const auto* c = manager_.CameraByIndex(camera);
    if (!c) return std::nullopt;
    const auto v = c->Settings()->MotionSettings();
    return vdl::alarms::MotionValues{v[0], v[1], v[2]};
}

void ManagerMotionCameras::ReplaceCameraMotionValues(int camera,
                                                     const vdl::alarms::MotionValues& values) {
    auto* c = manager_.CameraByIndex(camera);
    if (!c) return;
    // The edit is made on a copy, so the camera's other settings are carried over unchanged into
    // the replacement.
    auto copy = *c->Settings();
    copy.SetMotionSettings({values.cell_size, values.threshold, values.sensitivity});
    c->ReplaceSettings(copy);
    // The camera thread compares with the new values from its next frame on.
    c->RefreshMotionSettings();
}

}  // namespace vdl::ui
