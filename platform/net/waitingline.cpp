#include "platform/net/waitingline.h"

#include <algorithm>

namespace vdl::platform {

void WaitingLine::Wait(Key key, std::string_view source) {
    Leave(key);
    const std::uint64_t stamp = ++next_stamp_;
    line_.emplace(stamp, Entry{key, std::string(source)});
    stamps_.emplace(key, stamp);
    ++per_source_[std::string(source)];
}

void WaitingLine::Leave(Key key) {
    const auto it = stamps_.find(key);
    if (it == stamps_.end()) return;
    const auto entry = line_.find(it->second);
    const auto count = per_source_.find(entry->second.source);
    if (--count->second == 0) per_source_.erase(count);
    line_.erase(entry);
    stamps_.erase(it);
}

std::optional<WaitingLine::Key> WaitingLine::Longest() const {
    if (line_.empty()) return std::nullopt;
    return line_.begin()->second.key;
}

std::optional<WaitingLine::Key> WaitingLine::Longest(const std::function<bool(Key)>& spared) const {
    for (const auto& [stamp, entry] : line_)
        if (!spared(entry.key)) return entry.key;
    return std::nullopt;
}

std::optional<WaitingLine::Key> WaitingLine::Crowded() const {
    std::size_t most = 0;
    for (const auto& [source, count] : per_source_) most = std::max(most, count);
    // The line runs longest waiting first: the first entry of a most crowded source is its
    // oldest, and of the sources with as many, the one that has waited longest.
    for (const auto& [stamp, entry] : line_)
        if (per_source_.at(entry.source) == most) return entry.key;
    return std::nullopt;
}

void WaitingLine::Clear() {
    line_.clear();
    stamps_.clear();
    per_source_.clear();
}

}  // namespace vdl::platform
