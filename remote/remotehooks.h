#pragma once
// What the remote commands reach of the station. The station fills these in; each runs on the
// main thread (the dispatcher makes the hand-off), but for the two said to run elsewhere. An
// empty station command answers 810.
#include <functional>
#include <string>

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
    // A pan-tilt-zoom text for a camera of the maker library's own protocol (connection type
    // 3); called on the request worker. Empty: such commands answer 810.
    std::function<void(int camera, const std::string& text)> ZorPtzMove;
    // The camera's preset patrol runs (camera status byte 16).
    std::function<bool(int camera)> PatrolRunning;
    // Adds one line to the events log; called on the network thread. Empty: not logged.
    std::function<void(const std::string& line)> EventLog;
};

}  // namespace vdl::remote
