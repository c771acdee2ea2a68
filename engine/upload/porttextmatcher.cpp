#include "engine/upload/porttextmatcher.h"

#include <algorithm>

namespace vdl::engine {

std::vector<PortText> PortTextMatcher::Feed(std::string_view chunk) {
    kept_.append(chunk.data(), chunk.size());
    // Where a text next ends at or after `from`, or npos.
    const auto next_end = [this](const std::string& text, std::size_t from) {
        if (text.empty()) return std::string::npos;
        const std::size_t at = kept_.find(text, from);
        return at == std::string::npos ? at : at + text.size();
    };
    std::vector<PortText> found;
    std::size_t used = 0;
    for (;;) {
        const std::size_t start_end = next_end(start_, used);
        const std::size_t stop_end = next_end(stop_, used);
        if (start_end == std::string::npos && stop_end == std::string::npos) break;
        bool start = start_end < stop_end;
        if (start_end == stop_end) start = start_.size() >= stop_.size();
        found.push_back(start ? PortText::kStart : PortText::kStop);
        used = start ? start_end : stop_end;
    }
    // Everything up to the end of the last text found has counted; what follows it may be the
    // first part of the next text, split across reads.
    kept_.erase(0, used);
    // Keep only what could still begin a text.
    const std::size_t need = std::max(start_.size(), stop_.size());
    const std::size_t keep = need > 0 ? std::min(kept_.size(), need - 1) : 0;
    if (kept_.size() > keep) kept_.erase(0, kept_.size() - keep);
    if (kept_.size() > kMaxKept) kept_.erase(0, kept_.size() - kMaxKept);
    return found;
}

std::vector<PortText> DecidingTexts(const std::vector<PortText>& texts) {
    if (texts.empty()) return {};
    if (texts.back() == PortText::kStart) return {PortText::kStart};
    const bool started = std::find(texts.begin(), texts.end(), PortText::kStart) != texts.end();
    if (started) return {PortText::kStart, PortText::kStop};
    return {PortText::kStop};
}

}  // namespace vdl::engine
