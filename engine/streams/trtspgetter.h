#pragma once
// The getter of a camera FFmpeg opens by its address: RTSP ("rtsp://", interleaved over the
// RTSP connection so no packet is lost on the way) or a stream over HTTP ("http://"). No fetch
// thread: FFmpeg's own input reads the camera.
#include <atomic>
#include <string>

#include "engine/streams/tsanyoh264getter.h"

namespace vdl::engine {

class trtspgetter : public tsanyoh264getter {
  public:
    trtspgetter(std::string host, std::string path, std::string scheme, std::string user,
                std::string password, int tag);

    void Start() override;

    // The camera's address with its credentials percent-encoded.
    std::string Url() const;
    // The input as FFmpeg is asked to open it.
    streams::StreamDecoder::Input DecoderInput() const;

    // How long a read of the camera may wait for data (10 s; the tests shorten it).
    static std::atomic<int> ReadTimeoutMs;
};

}  // namespace vdl::engine
