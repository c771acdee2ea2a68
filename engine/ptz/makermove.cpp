/*
 * The result comes back through moved, which the lambda sets by reference and which stays false
 * when no camera is found.
 */
#include "engine/ptz/makermove.h"

#include "engine/manager/twebcammanager.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

bool MoveMakerCamera(twebcammanager& manager, int n, const std::string& key) {
    bool moved = false;
    vdl::platform::Synchronize([&] {
        if (auto* camera = manager.CameraByIndex(n)) moved = camera->ZorPtzMove(key);
    });
    return moved;
}

}  // namespace vdl::engine
