/*
 * Finds the camera by index and its model by the name in the camera's settings, and refuses to
 * start or stop the patrol when either is unknown or the model has no presets.
 */
#include "engine/ptz/setcamerapatrol.h"

#include "engine/manager/twebcammanager.h"

namespace vdl::engine {

bool SetCameraPatrol(twebcammanager& manager, int n, bool on) {
    twebcam* camera = manager.CameraByIndex(n);
    if (camera == nullptr) return false;
    const auto models = manager.Models();
    const tcameradefinition* model = models ? models->Find(camera->Settings()->ModelName()) : nullptr;
    if (model == nullptr || model->PresetCount() == 0) return false;
    if (on)
        camera->StartPatrol();
    else
        camera->StopPatrol();
    return true;
}

}  // namespace vdl::engine
