#pragma once
// Which windows a delivered frame reaches. Frames arrive on the main thread for every camera,
// so the expensive updates are rationed: the multi-camera page skips frames by the skip count,
// and a camera's grid thumbnail is refreshed at most once a second.
#include <chrono>
#include <vector>

#include "platform/clock.h"

namespace vdl::ui {

// The three pages of the main area: "Kuva", "Tallenteet", "Monikam.".
enum class MainPage { Picture, Recordings, MultiCamera };

// The multi-camera page's skip counters, one per camera (zero-based index).
class FrameSkipRules {
  public:
    // True when the frame is to be shown. skip_count 0 shows every frame; the current camera is
    // skipped only when skip_current is set. Of the skipped camera's frames every
    // (skip_count + 1)th passes.
    bool Pass(int index, bool current, int skip_count, bool skip_current);
    int Counter(int index) const;

  private:
    std::vector<int> counters_;
};

class ThumbnailThrottle {
  public:
    static constexpr std::chrono::seconds kInterval{1};

    // True (and the camera's time is taken) when a second has passed since the camera's last
    // refresh, or it has none.
    bool Due(int index, vdl::platform::Clock::MonoTime now);

  private:
    struct Entry {
        bool set = false;
        vdl::platform::Clock::MonoTime at{};
    };
    std::vector<Entry> times_;
};

}  // namespace vdl::ui
