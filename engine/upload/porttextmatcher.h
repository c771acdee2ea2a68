#pragma once
// Finds a port-mode camera's motion texts in what it sends: bytes searched as bytes (NULs or a
// multipart picture before the text do not hide it), a text split across reads still found,
// and only a bounded tail kept between reads.
#include <cstddef>
#include <string>
#include <string_view>

namespace vdl::engine {

enum class PortText { kNone, kStart, kStop };

class PortTextMatcher {
  public:
    // Bytes kept between reads besides what a text needs.
    static constexpr std::size_t kMaxKept = 4096;

    PortTextMatcher(std::string start, std::string stop)
        : start_(std::move(start)), stop_(std::move(stop)) {}

    // The text this read completes: the start text wins when both occur. An empty text never
    // occurs. After a match the bytes up to the end of the last text found are dropped, so
    // one text counts once, while a text begun after it is still found when its rest comes.
    PortText Feed(std::string_view chunk);
    std::size_t Kept() const { return kept_.size(); }

  private:
    std::string start_;
    std::string stop_;
    std::string kept_;
};

}  // namespace vdl::engine
