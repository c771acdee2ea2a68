/*
 * Rations frames with per-camera state that grows when a new index first needs it; negative
 * indices never pass.
 */
#include "ui/liveview/framerules.h"

#include <cstddef>

namespace vdl::ui {

bool FrameSkipRules::Pass(int index, bool current, int skip_count, bool skip_current) {
    if (index < 0) return false;
    if (skip_count == 0 || (current && !skip_current)) return true;
    const auto i = static_cast<std::size_t>(index);
    if (counters_.size() <= i) counters_.resize(i + 1, 0);
    // With skip_count 2 the counter refuses frames at 1 and 2; the third passes and restarts it.
    if (++counters_[i] <= skip_count) return false;
    counters_[i] = 0;
    return true;
}

int FrameSkipRules::Counter(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return index >= 0 && i < counters_.size() ? counters_[i] : 0;
}

bool ThumbnailThrottle::Due(int index, vdl::platform::Clock::MonoTime now) {
    if (index < 0) return false;
    const auto i = static_cast<std::size_t>(index);
    if (times_.size() <= i) times_.resize(i + 1);
    Entry& e = times_[i];
    // A refused call leaves the time alone, so steady frames cannot postpone the next refresh.
    if (e.set && now - e.at < kInterval) return false;
    e.set = true;
    e.at = now;
    return true;
}

}  // namespace vdl::ui
