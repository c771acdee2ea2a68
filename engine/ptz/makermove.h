#pragma once
// A pan-tilt key for a camera that moves through the maker library's own session (connection
// type 3), from any thread: the camera is looked up on the main thread, where the manager
// lives, and the move holds the camera's session lock, so a session closing meanwhile is never
// used. False when there is no such camera or the key moves nothing.
#include <string>

namespace vdl::engine {

class twebcammanager;

bool MoveMakerCamera(twebcammanager& manager, int n, const std::string& key);

}  // namespace vdl::engine
