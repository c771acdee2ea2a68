/*
 * Builds the address a control reads from and keeps its newest decoded picture. Open hands the
 * address to the decoder, whose callback stores each frame under mu_ and then tells the owner.
 * Latest copies the frame under the same lock, so it can be called from another thread while the
 * stream runs.
 */
#include "engine/maker/controlstream.h"

#include <utility>

#include "engine/streams/streamurl.h"
#include "platform/error.h"

namespace vdl::engine::maker {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ControlStreamUrl(std::string_view host, std::string_view path, std::string_view user,
                             std::string_view password) {
    if (path.empty()) return {};
    for (std::string_view scheme : {"rtsp://", "http://"}) {
        if (!StartsWith(path, scheme)) continue;
        std::string url(scheme);
        if (!user.empty() || !password.empty()) {
            url += streams::PercentEncode(user) + ":" + streams::PercentEncode(password) + "@";
        }
        url += path.substr(scheme.size());
        return url;
    }
    return streams::StreamUrl("rtsp://", host, path, user, password);
}

void ControlStream::Open(const std::string& url, std::function<void()> on_new) {
    if (url.empty()) throw vdl::platform::VdlError("Kameran streamin polku puuttuu");
    streams::StreamDecoder::Input input;
    input.url = url;
    if (StartsWith(url, "rtsp://")) input.options.emplace_back("rtsp_transport", "tcp");
    // FFmpeg counts this timeout in microseconds, so the value is 10 seconds.
    input.options.emplace_back("rw_timeout", "10000000");
    decoder_.Start(
        std::move(input),
        [this, on_new = std::move(on_new)](const streams::DecodedFrame& frame) {
            if (frame.IsNull()) return;
            {
                // The lock ends before on_new runs, so the callback may call Latest without
                // blocking on mu_.
                std::lock_guard lock(mu_);
                latest_ = frame;
            }
            if (on_new) on_new();
        },
        {});
}

void ControlStream::Close() {
    // Stopping comes before clearing, or a late frame could fill latest_ again; mu_ is not held
    // here because the reader's callback needs it.
    decoder_.Stop();
    std::lock_guard lock(mu_);
    latest_ = {};
}

streams::DecodedFrame ControlStream::Latest() const {
    std::lock_guard lock(mu_);
    return latest_;
}

}  // namespace vdl::engine::maker
