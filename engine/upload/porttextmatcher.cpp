#include "engine/upload/porttextmatcher.h"

#include <algorithm>

namespace vdl::engine {

PortText PortTextMatcher::Feed(std::string_view chunk) {
    kept_.append(chunk.data(), chunk.size());
    const auto has = [this](const std::string& text) {
        return !text.empty() && kept_.find(text) != std::string::npos;
    };
    PortText found = PortText::kNone;
    if (has(start_))
        found = PortText::kStart;
    else if (has(stop_))
        found = PortText::kStop;
    if (found != PortText::kNone) {
        // Everything up to the end of the last text found has counted; what follows it may be
        // the first part of the next text, split across reads.
        std::size_t used = 0;
        for (const std::string* text : {&start_, &stop_}) {
            if (text->empty()) continue;
            const std::size_t at = kept_.rfind(*text);
            if (at != std::string::npos) used = std::max(used, at + text->size());
        }
        kept_.erase(0, used);
    }
    // Keep only what could still begin a text.
    const std::size_t need = std::max(start_.size(), stop_.size());
    const std::size_t keep = need > 0 ? std::min(kept_.size(), need - 1) : 0;
    if (kept_.size() > keep) kept_.erase(0, kept_.size() - keep);
    if (kept_.size() > kMaxKept) kept_.erase(0, kept_.size() - kMaxKept);
    return found;
}

}  // namespace vdl::engine
