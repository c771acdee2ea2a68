#pragma once
// Whether an access unit a demuxer gave out is whole. A demuxer whose input fails or times out
// inside a unit gives out the part it holds as if it were the whole unit; such a packet is
// kept only when it decodes alone, with the stream's setup and the latest key frame before
// it, into a picture with no part missing or concealed.
//
// A fresh decoder for each check, on the caller's thread: checks are rare (one for each
// failed or timed-out read), and the stream's own decoder runs behind on another thread.
#include "platform/av/avhandles.h"

struct AVCodecParameters;
struct AVPacket;

namespace vdl::engine::streams {

class UnitCheck {
  public:
    // The stream's codec and setup (copied).
    explicit UnitCheck(const AVCodecParameters& stream);
    ~UnitCheck();
    UnitCheck(const UnitCheck&) = delete;
    UnitCheck& operator=(const UnitCheck&) = delete;

    // A key frame of the stream: the unit decoded before a later non-key one.
    void KeyFrame(const AVPacket& key);
    // True when the unit decodes into a whole picture; false when its picture lacks a part,
    // it makes no picture, or the stream's codec has no decoder here.
    bool Whole(const AVPacket& unit) const;

  private:
    AVCodecParameters* stream_;
    vdl::platform::av::PacketPtr key_;
};

}  // namespace vdl::engine::streams
