#pragma once
// The camera HTTP commands of remote requests (pan-tilt-zoom, presets, extra functions). They
// run on the request worker with a snapshot the main thread made, so no camera object is held
// off the main thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/camera/camerahost.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/thread/workerloop.h"

namespace vdl::remote {

// Limits of a camera command: a camera that does not answer must not hold a request worker.
inline constexpr std::chrono::seconds kCameraCommandConnectTimeout{5};
inline constexpr std::chrono::seconds kCameraCommandTimeout{10};
// Between the two halves of an "a@b" command.
inline constexpr std::chrono::milliseconds kCommandSplitPause{250};

// What one command needs of its camera, taken in one main-thread hand-off.
struct CameraCommandTarget {
    int number = 0;
    std::shared_ptr<const vdl::engine::twebcamsettings> settings;
    std::string preset_code;  // the camera's code for the preset asked, when one was
    std::string cookie;       // the login cookie header its acquisition keeps
    vdl::engine::ProxySettings proxy;
    // Hands a command to the maker library's own protocol (connection type 3); empty while
    // that library is not in the station.
    std::function<void(const std::string&)> maker_move;
};

// Sends template (expanded with channel, preset and code) to the camera. An "a@b" text sends
// a, pauses, then b. HTTP failures are swallowed. False when the command could not be sent
// because the maker library is missing.
bool SendCameraCommand(vdl::platform::WorkerLoop& loop, const CameraCommandTarget& target,
                       const std::string& templ, int preset);

// GETs an extra function's address (absolute): the proxy applies, no cookie; the camera's
// login when the stored address was relative.
void SendExtraFunction(vdl::platform::WorkerLoop& loop, const CameraCommandTarget& target,
                       const std::string& url, bool relative);

// The address a command text goes to: the text itself when it starts "http:", else
// "http://" + the camera's address + "/" + text (prefix and address at most 134 characters).
std::string CameraCommandUrl(const std::string& camera_address, const std::string& text,
                             bool& relative);

}  // namespace vdl::remote
