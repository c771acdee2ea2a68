#pragma once
// The getter of a camera that streams H.264 or MPEG-4 over plain HTTP: the fetch thread's
// keep-alive GET fills the input buffer, which FFmpeg reads from memory and probes itself.
#include "engine/streams/tsanyoh264getter.h"

namespace vdl::engine {

class tffmpeggetter : public tsanyoh264getter {
  public:
    tffmpeggetter(std::string host, std::string path, std::string scheme, std::string user,
                  std::string password, int tag);

    // No login: the fetch thread and the decoder start at once.
    void Start() override;

  protected:
    std::string FetchHeaders() const override;
    // The input buffer's bytes as they came.
    int ReadStream(std::span<std::uint8_t> out) override;
};

}  // namespace vdl::engine
