#include "platform/net/waitingline.h"

namespace vdl::platform {

void WaitingLine::Wait(Key key) {
    Leave(key);
    const std::uint64_t stamp = ++next_stamp_;
    line_.emplace(stamp, key);
    stamps_.emplace(key, stamp);
}

void WaitingLine::Leave(Key key) {
    const auto it = stamps_.find(key);
    if (it == stamps_.end()) return;
    line_.erase(it->second);
    stamps_.erase(it);
}

std::optional<WaitingLine::Key> WaitingLine::Longest() const {
    if (line_.empty()) return std::nullopt;
    return line_.begin()->second;
}

void WaitingLine::Clear() {
    line_.clear();
    stamps_.clear();
}

}  // namespace vdl::platform
