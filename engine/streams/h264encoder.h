#pragma once
// Re-encodes decoded 24-bit pictures as H.264 with FFmpeg's libx264 encoder, for cameras whose
// own stream is not to be recorded as it came. Every packet is a whole picture; a key packet
// carries the sequence and picture parameter sets in front of it, so a recording can be read
// from any key frame with nothing else to go on.
//
// Low latency by design: no B-frames, no look-ahead, one thread, so each picture in gives its
// packet out at once and nothing is held back when the stream ends. Key frames come by time
// (a camera's frame rate is not known in advance and may vary), with a frame count as a cap.
//
// Not thread-safe: one encoder belongs to one thread (the getter's decoder thread).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <QImage>

#include "platform/av/avhandles.h"

namespace vdl::engine::streams {

struct H264EncoderSettings {
    std::string preset = "ultrafast";
    std::string tune = "zerolatency";
    int crf = 23;
    // A key frame when this much time has passed since the last one...
    std::chrono::milliseconds key_interval{2000};
    // ...or after this many pictures, whichever comes first.
    int max_key_distance = 60;
};

class H264Encoder {
  public:
    using Clock = std::chrono::steady_clock;
    using PacketSink = std::function<void(std::span<const std::uint8_t> data, bool key)>;

    explicit H264Encoder(H264EncoderSettings settings = {});
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Encodes one picture taken at `at` and hands the packet it gives to sink. The picture is
    // encoded at its size rounded down to even numbers (4:2:0 needs them); a picture of
    // another size than the last starts the encoder afresh with a key frame. Returns false
    // when the picture could not be encoded (too small, no encoder); Error() says why.
    bool Encode(const QImage& picture, Clock::time_point at, const PacketSink& sink);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Error() const { return error_; }

  private:
    bool Open(int width, int height);
    void Close();
    bool Drain(const PacketSink& sink);

    H264EncoderSettings settings_;
    vdl::platform::av::CodecContextPtr codec_;
    vdl::platform::av::FramePtr frame_;
    vdl::platform::av::PacketPtr packet_;
    vdl::platform::av::SwsPtr sws_;
    int width_ = 0;
    int height_ = 0;
    std::int64_t next_pts_ = 0;
    Clock::time_point first_at_{};
    Clock::time_point last_key_at_{};
    Clock::time_point current_at_{};
    std::string error_;
};

}  // namespace vdl::engine::streams
