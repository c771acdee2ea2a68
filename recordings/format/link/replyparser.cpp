/*
 * Cuts a byte stream into replies and keep-alive echoes. Fed bytes are appended to a buffer, and
 * each call for the next item moves a read offset past one whole item or leaves everything in
 * place. A bad length blocks both feeding and taking until a reset.
 */
#include "recordings/format/link/replyparser.h"

#include <algorithm>

#include "recordings/format/link/readerlink.h"

namespace vdl::rec {

ReplyParser::ReplyParser(std::size_t max_payload) : max_payload_(max_payload) {}

void ReplyParser::Feed(std::span<const std::uint8_t> bytes) {
    if (failed_) return;
    if (head_ > 0 && head_ == buf_.size()) {
        buf_.clear();
        head_ = 0;
    }
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

ReplyParser::Item ReplyParser::Next(std::int32_t& status, std::vector<std::uint8_t>& payload) {
    if (failed_) return Item::Error;
    const std::span<const std::uint8_t> rest(buf_.data() + head_, buf_.size() - head_);
    if (rest.size() < 4) return Item::None;
    // The echo cannot be mistaken for a length: read as a little-endian integer, "PING" is
    // 0x474E4950, far above kMaxReplyPayload.
    if (std::equal(kPing.begin(), kPing.end(), rest.begin())) {
        head_ += 4;
        return Item::Ping;
    }
    const std::int32_t n = GetInt32(rest, 0);
    if (n < 4 || static_cast<std::uint64_t>(n) - 4 > max_payload_) {
        failed_ = true;
        return Item::Error;
    }
    // N does not count its own four bytes: N = 6 means a 2-byte payload and 10 bytes in all.
    const auto whole = static_cast<std::size_t>(n) + 4;
    if (rest.size() < whole) return Item::None;
    status = GetInt32(rest, 4);
    payload.assign(rest.begin() + 8, rest.begin() + static_cast<std::ptrdiff_t>(whole));
    head_ += whole;
    if (head_ == buf_.size()) {
        buf_.clear();
        head_ = 0;
    }
    return Item::Reply;
}

void ReplyParser::Reset() {
    buf_.clear();
    head_ = 0;
    failed_ = false;
}

}  // namespace vdl::rec
