/*
 * Hands the fetched bytes to the decoder unparsed: the inherited fetch loop fills the input buffer
 * and ReadStream empties it, with neither the base's login nor its record cutting in between.
 */
#include "engine/streams/tffmpeggetter.h"

#include <utility>

namespace vdl::engine {

tffmpeggetter::tffmpeggetter(std::string host, std::string path, std::string scheme,
                             std::string user, std::string password, int tag)
    : tsanyoh264getter(std::move(host), std::move(path), std::move(scheme), std::move(user),
                       std::move(password), tag) {}

void tffmpeggetter::Start() {
    if (Stopping()) return;
    StartFetchAndDecoder();
}

std::string tffmpeggetter::FetchHeaders() const {
    return "Connection: keep-alive\r\nPragma: no-cache";
}

int tffmpeggetter::ReadStream(std::span<std::uint8_t> out) {
    std::size_t n = 0;
    // The predicate lets the wait notice a stop request; the answer is then -1, and otherwise the
    // n bytes Read stored in out.
    const auto r = Input().Read(out, n, [this] { return Stopping(); });
    if (r == streams::InputBuffer::ReadResult::kStopped) return -1;
    // A camera's stream has no end of its own: the fetch ended by breaking off.
    if (r == streams::InputBuffer::ReadResult::kEnd) return streams::StreamDecoder::kBrokenOff;
    return static_cast<int>(n);
}

}  // namespace vdl::engine
