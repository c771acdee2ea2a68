#pragma once
// Finds a port-mode camera's motion texts in what it sends: bytes searched as bytes (NULs or a
// multipart picture before the text do not hide it), a text split across reads still found,
// and only a bounded tail kept between reads.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::engine {

enum class PortText { kStart, kStop };

class PortTextMatcher {
  public:
    // Bytes kept between reads besides what a text needs.
    static constexpr std::size_t kMaxKept = 4096;

    PortTextMatcher(std::string start, std::string stop)
        : start_(std::move(start)), stop_(std::move(stop)) {}

    // The texts this read completes, in the order their last bytes came. Where two texts end
    // at the same byte the longer one counts (the start text when they are the same); a text
    // counts once, and the search goes on after it, so a text begun after it is still found
    // when its rest comes. An empty text never occurs.
    std::vector<PortText> Feed(std::string_view chunk);
    std::size_t Kept() const { return kept_.size(); }

  private:
    std::string start_;
    std::string stop_;
    std::string kept_;
};

// What a run of texts read together does, in order: the last text decides. A start text
// before a closing stop text still begins the recording that the stop then ends after its
// post-alarm time, as the two would one after the other; the repeats in between change nothing
// and are left out (with no post-alarm time each would end one recording and begin another).
std::vector<PortText> DecidingTexts(const std::vector<PortText>& texts);

}  // namespace vdl::engine
