#pragma once
// The patrol switch without questions, for remote clients and schedules: camera n's patrol on
// or off, only for a camera whose model has presets. True when it acted (the caller then sets
// the patrol button when n is the current camera).
namespace vdl::engine {

class twebcammanager;

bool SetCameraPatrol(twebcammanager& manager, int n, bool on);

}  // namespace vdl::engine
