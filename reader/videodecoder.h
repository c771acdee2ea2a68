#pragma once
// The packets of an encoded-video recording through FFmpeg's decoder. The files carry no
// header, so the codec is told by the first key-frame packet: MPEG-4 part 2 has a picture
// start code (00 00 01 B6) in every picture, which H.264 cannot have (its NAL header's top bit
// is always 0); anything else is taken as H.264.
#include <cstdint>
#include <span>

#include "platform/av/avhandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vdl::reader {

AVCodecID DetectCodec(std::span<const std::uint8_t> key_packet);

class VideoDecoder {
  public:
    enum class Result { Frame, NeedInput, End, Error };

    VideoDecoder() = default;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool Open(AVCodecID codec);
    bool IsOpen() const { return ctx_ != nullptr; }
    // The packet goes in with pts, which comes back on the frame made from it. False when the
    // decoder refused it (damaged data); decoding goes on with the next packet.
    bool Send(std::span<const std::uint8_t> packet, std::int64_t pts);
    // No more packets: the frames the decoder still holds come out, then End.
    void Drain();
    Result Receive(AVFrame* frame);
    // Forgets every packet and frame held, for a jump; packets may be sent again.
    void Flush();

  private:
    vdl::platform::av::CodecContextPtr ctx_;
    vdl::platform::av::PacketPtr pkt_;
    bool draining_ = false;
};

}  // namespace vdl::reader
