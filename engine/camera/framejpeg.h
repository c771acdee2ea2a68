#pragma once
// The JPEG bytes of a frame that arrived decoded (a stream getter's or player's picture): the
// picture is compressed the first time something needs the bytes (lastpic.jpg, a recording,
// a remote client, the clipboard), once, and every later caller shares that result. Any
// thread may ask; a second caller waits for the first one's compression.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/streams/decodedframe.h"

namespace vdl::engine {

class FrameJpeg {
  public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    FrameJpeg(streams::DecodedFrame frame, int quality);
    FrameJpeg(const FrameJpeg&) = delete;
    FrameJpeg& operator=(const FrameJpeg&) = delete;

    const streams::DecodedFrame& Frame() const { return frame_; }
    // The compressed picture; empty bytes when the picture cannot be compressed.
    Bytes Get() const;
    // Whether Get has compressed the picture yet.
    bool Compressed() const;

  private:
    const streams::DecodedFrame frame_;
    const int quality_;
    mutable std::mutex mu_;
    mutable Bytes bytes_;
};

}  // namespace vdl::engine
