/*
 * Builds the address and options with which FFmpeg opens the camera itself, then starts only the
 * decoder, so the base's fetch thread and ReadStream stay out of use.
 */
#include "engine/streams/trtspgetter.h"

#include <cstdint>
#include <utility>

#include "engine/streams/streamurl.h"

namespace vdl::engine {

std::atomic<int> trtspgetter::ReadTimeoutMs{10000};

trtspgetter::trtspgetter(std::string host, std::string path, std::string scheme, std::string user,
                         std::string password, int tag)
    : tsanyoh264getter(std::move(host), std::move(path), std::move(scheme), std::move(user),
                       std::move(password), tag) {}

std::string trtspgetter::Url() const {
    return streams::StreamUrl(Scheme(), Host(), Path(), User(), User().empty() ? "" : Password());
}

streams::StreamDecoder::Input trtspgetter::DecoderInput() const {
    streams::StreamDecoder::Input input;
    input.url = Url();
    // FFmpeg takes both timeouts in microseconds: 10000 ms becomes "10000000". The product is
    // formed in 64 bits, since an int would overflow above 2147483 ms.
    const std::string timeout = std::to_string(std::int64_t{ReadTimeoutMs.load()} * 1000);
    // A prefix test: the search may match only at position 0.
    if (Scheme().rfind("rtsp", 0) == 0) {
        input.options.emplace_back("rtsp_transport", "tcp");
        // A server that stops answering ends the read instead of holding it for ever.
        input.options.emplace_back("timeout", timeout);
    } else {
        input.options.emplace_back("rw_timeout", timeout);
    }
    return input;
}

void trtspgetter::Start() {
    if (Stopping()) return;
    Input().Clear();
    StartDecoder(DecoderInput());
}

}  // namespace vdl::engine
