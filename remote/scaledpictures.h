#pragma once
// Pictures made smaller for clients that ask for a width (maxwidth), made once per frame and
// width: every client of the same camera, frame and width gets the same bytes, and a second
// request for them while they are being made waits for that one instead of making its own.
// Any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vdl::remote {

// Quality of a picture scaled down for a client.
inline constexpr int kScaledJpegQuality = 90;

// jpeg at most maxwidth wide (the height keeping its proportion); nullopt when it is already
// narrow enough, maxwidth is 0 or less, or it does not load as JPEG (then it goes as it is).
std::optional<std::vector<std::uint8_t>> ScaledJpeg(std::span<const std::uint8_t> jpeg,
                                                    int maxwidth);

class ScaledPictures {
  public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    // frame scaled for camera and maxwidth; frame itself when no scaling applies.
    Bytes For(int camera, int maxwidth, const Bytes& frame);

    // Widths kept at once; a client asking for ever new widths does not grow the cache.
    static constexpr std::size_t kMaxEntries = 32;

  private:
    struct Entry {
        std::mutex making;
        Bytes source;  // the frame the scaled copy was made of
        Bytes scaled;
    };
    std::mutex mu_;
    std::map<std::pair<int, int>, std::shared_ptr<Entry>> entries_;
};

}  // namespace vdl::remote
