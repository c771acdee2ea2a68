/*
 * Splits the incoming bytes into keep-alives and requests. Since a request carries no length,
 * everything buffered behind its code becomes its payload, so the caller must feed all of it
 * before asking for the next item. Too many buffered bytes cause a lasting error.
 */
#include "recordings/format/link/requestparser.h"

#include <algorithm>

#include "recordings/format/link/readerlink.h"

namespace vdl::rec {

void RequestParser::Feed(std::span<const std::uint8_t> bytes) {
    if (failed_) return;
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    if (buf_.size() > kMaxRequest) {
        failed_ = true;
        buf_.clear();
    }
}

RequestParser::Item RequestParser::Next(std::int32_t& code, std::vector<std::uint8_t>& payload) {
    if (failed_) return Item::Error;
    if (buf_.size() < 4) return Item::None;
    if (std::equal(kPing.begin(), kPing.end(), buf_.begin())) {
        buf_.erase(buf_.begin(), buf_.begin() + 4);
        return Item::Ping;
    }
    // The text form is tested first, as read as an integer it would give 0x39393939, not 9999.
    if (std::equal(kTerminateText.begin(), kTerminateText.end(), buf_.begin())) {
        code = cscmd_terminate;
    } else {
        code = GetInt32(buf_, 0);
    }
    payload.assign(buf_.begin() + 4, buf_.end());
    buf_.clear();
    return Item::Request;
}

void RequestParser::Reset() {
    buf_.clear();
    failed_ = false;
}

}  // namespace vdl::rec
