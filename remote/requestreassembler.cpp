/*
 * Finds where a request ends in the bytes gathered so far and cuts it off the front. Whatever
 * follows stays buffered, so Next can be called again until it answers something other than
 * kRequest. HttpWantsClose reads a finished head to tell whether the connection ends after the
 * reply.
 */
#include "remote/requestreassembler.h"

#include <cstring>

#include "remote/parseremoterequest.h"
#include "remote/tremoterequestrec.h"

namespace vdl::remote {

Cut BinaryReassembler::Next(std::string& request) {
    if (buffer_.empty()) return Cut::kNeedMore;
    if (buffer_[0] == 'O') {
        // A lone "O" may be the first half of "OK", so the decision waits for the second byte.
        if (buffer_.size() == 1) return Cut::kNeedMore;
        if (buffer_[1] == 'K') return Cut::kClose;
    }
    if (buffer_.size() >= 4) {
        // Copied because the buffer need not be aligned for a 32-bit integer; the bytes are read
        // in the machine's own order.
        std::int32_t code = 0;
        std::memcpy(&code, buffer_.data(), 4);
        if (!IsRemoteCommand(code)) return Cut::kClose;
    }
    if (buffer_.size() < kRecordSize) return Cut::kNeedMore;
    request.assign(buffer_, 0, kRecordSize);
    buffer_.erase(0, kRecordSize);
    return Cut::kRequest;
}

Cut HttpReassembler::Next(std::string& request) {
    std::size_t end = buffer_.find("\r\n\r\n");
    std::size_t len = end == std::string::npos ? end : end + 4;
    const std::size_t bare = buffer_.find("\n\n");
    // Bare line feeds are accepted too, and the earlier ending wins: "GET /\n\n" gives a length of
    // 5 + 2 = 7.
    if (bare != std::string::npos && (len == std::string::npos || bare + 2 < len)) len = bare + 2;
    // A head of exactly 8192 bytes still passes.
    if (len == std::string::npos || len > kMaxHead)
        return buffer_.size() >= kMaxHead ? Cut::kClose : Cut::kNeedMore;
    request.assign(buffer_, 0, len);
    buffer_.erase(0, len);
    return Cut::kRequest;
}

namespace {

// The value of a header line (lower-cased, trimmed), or "" when absent.
std::string HeaderValue(const std::string& lower, std::string_view name) {
    std::size_t pos = 0;
    while ((pos = lower.find('\n', pos)) != std::string::npos) {
        // The search starts behind the first line feed, so the request line is not taken for a
        // header.
        ++pos;
        if (lower.compare(pos, name.size(), name) != 0) continue;
        std::size_t v = pos + name.size();
        if (v >= lower.size() || lower[v] != ':') continue;
        ++v;
        std::size_t e = lower.find('\n', v);
        if (e == std::string::npos) e = lower.size();
        std::string value = lower.substr(v, e - v);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        return value;
    }
    return {};
}

}  // namespace

bool HttpWantsClose(std::string_view head) {
    const std::string lower = AsciiLower(head);
    const std::string connection = HeaderValue(lower, "connection");
    if (connection.find("close") != std::string::npos) return true;
    const std::size_t line_end = lower.find('\n');
    const std::string_view first = std::string_view(lower).substr(0, line_end);
    const bool http10 = first.find("http/1.0") != std::string_view::npos;
    return http10 && connection.find("keep-alive") == std::string::npos;
}

}  // namespace vdl::remote
