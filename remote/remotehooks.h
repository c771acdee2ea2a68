#pragma once
// What the remote commands reach of the station. The station fills these in; each runs on the
// main thread (the dispatcher makes the hand-off). An empty station command answers 810.
#include <functional>

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::remote {

struct RemoteHooks {
    // The camera manager (main thread only); nullptr while there is none.
    std::function<vdl::engine::twebcammanager*()> Manager;
    // Station commands without prompts.
    std::function<void()> StartAllCameras;
    std::function<void()> StopAllCameras;
    std::function<void(int camera)> StopCamera;
    std::function<void(int camera, int mode)> SetCameraMode;
    std::function<void(int camera, bool on)> EnableCamera;
    std::function<void(bool on)> SwitchAlarms;
    std::function<void(bool on)> SetSchedulerOn;
    std::function<void(int camera, bool on)> SetCameraPatrol;
    // The camera's preset patrol runs (camera status byte 16).
    std::function<bool(int camera)> PatrolRunning;
};

}  // namespace vdl::remote
