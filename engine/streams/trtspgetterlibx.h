#pragma once
// The RTSP getter that records its own H.264 instead of the camera's: it opens and decodes the
// camera's stream as trtspgetter does and hands every frame on, but the packets it hands on
// are those frames re-encoded with libx264. For cameras whose stream a reader cannot play back
// from the recording as it came (odd profiles, streams that need their session to decode).
//
// Each decoded frame goes first to OnFrame (the frame road decides on motion), then through
// the encoder to OnPacket, both on the decoder thread. Every key packet carries the parameter
// sets in front of it.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include <QSize>

#include "engine/streams/h264encoder.h"
#include "engine/streams/trtspgetter.h"

namespace vdl::engine {

class trtspgetterlibx : public trtspgetter {
  public:
    trtspgetterlibx(std::string host, std::string path, std::string scheme, std::string user,
                    std::string password, int tag, streams::H264EncoderSettings encoding = {});
    // Stops the decoder thread before the encoder it calls into goes.
    ~trtspgetterlibx() override;

    // Frames that could not be encoded (too small, no encoder); the decoder thread counts.
    std::uint64_t EncodeFailures() const { return encode_failures_.load(); }

    // A size of picture the encoder refuses (a side below 2: 4:2:0 has no odd sizes): once for
    // each such size in a row, not for every frame, on the decoder thread. Set before Start.
    ErrorEvent OnRefusedPicture;

  protected:
    void FrameDecoded(const streams::DecodedFrame& frame) override;
    // The camera's own packets are not recorded.
    void PacketRead(std::span<const std::uint8_t>, bool, const streams::VideoStream&) override {}

  private:
    streams::H264Encoder encoder_;  // decoder thread only
    QSize refused_;                 // decoder thread only: the size last refused
    std::atomic<std::uint64_t> encode_failures_{0};
};

}  // namespace vdl::engine
