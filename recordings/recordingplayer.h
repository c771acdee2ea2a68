#pragma once
// What the rest of the station asks of the recording player: play a file on its own (the
// window is modal and the call returns when it closes), or play a recordings-browser entry of
// a camera, walking hour by hour through that browser.
#include <string>

namespace vdl::rec {

class RecordingPlayer {
  public:
    virtual ~RecordingPlayer() = default;
    // File mode: plays `path` from its start; returns when the window closes.
    virtual void PlayFile(const std::string& path) = 0;
    // Camera mode: plays `path`, entry `browser_index` of the recordings browser, from
    // `start_time` (0: the file's start; otherwise a date-time as days since 1899-12-30) for
    // camera `camera` (by number, never by pointer), turned when `flip`. Returns when the window
    // closes; a call while camera mode is open does nothing.
    virtual void PlayCameraFile(const std::string& path, bool autoplay, int browser_index,
                                int camera, bool flip, double start_time) = 0;
};

}  // namespace vdl::rec
