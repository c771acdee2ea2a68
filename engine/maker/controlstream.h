#pragma once
// The picture source behind the station's own Vivotek and ACTi controls: the camera's plain
// stream (RTSP or HTTP) opened with FFmpeg on a thread of its own, keeping the latest decoded
// picture and telling the owner when a new one has arrived. The makers' own control protocols
// are not spoken: a camera that offers a plain stream works through these controls.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "engine/streams/decodedframe.h"
#include "engine/streams/streamdecoder.h"

namespace vdl::engine::maker {

using ControlValue = std::variant<std::int32_t, std::string>;

// The address a control opens: the path itself when it names its scheme ("rtsp://",
// "http://"), the login put in after the scheme; else "rtsp://" + host + "/" + path. The login
// is percent-encoded. An empty path gives "" (no connection).
std::string ControlStreamUrl(std::string_view host, std::string_view path, std::string_view user,
                             std::string_view password);

class ControlStream {
  public:
    ControlStream() = default;
    ~ControlStream() { Close(); }
    ControlStream(const ControlStream&) = delete;
    ControlStream& operator=(const ControlStream&) = delete;

    // Starts reading url; on_new runs on the reader thread after each new picture. Raises
    // when url is empty.
    void Open(const std::string& url, std::function<void()> on_new);
    void Close();
    // The latest picture; a null frame before the first.
    streams::DecodedFrame Latest() const;
    bool Ended() const { return decoder_.Ended(); }

  private:
    streams::StreamDecoder decoder_;
    mutable std::mutex mu_;
    streams::DecodedFrame latest_;
};

}  // namespace vdl::engine::maker
