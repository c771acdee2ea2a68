#pragma once
// Cuts a connection's byte stream into requests. TCP keeps no block boundaries: one read may
// hold part of a request or several, so each connection gathers its bytes here.
//
// Binary form: 152-byte records. At a record boundary, bytes starting "OK" end the connection,
// and so does a record whose command code is outside 700..745 (seen as soon as its first four
// bytes are in). HTTP form: the text up to and including the blank line ends a request; 8 KiB
// without a blank line end the connection.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vdl::remote {

enum class Cut {
    kNeedMore,  // no whole request yet
    kRequest,   // request holds one whole request
    kClose,     // the stream is malformed or the client said goodbye: close, send nothing
};

class BinaryReassembler {
  public:
    static constexpr std::size_t kRecordSize = 152;
    void Feed(std::span<const std::uint8_t> bytes) { buffer_.append(bytes.begin(), bytes.end()); }
    // Takes the next request off the front; call again for the one after it.
    Cut Next(std::string& request);
    std::size_t Pending() const { return buffer_.size(); }

  private:
    std::string buffer_;
};

class HttpReassembler {
  public:
    static constexpr std::size_t kMaxHead = 8192;
    void Feed(std::span<const std::uint8_t> bytes) { buffer_.append(bytes.begin(), bytes.end()); }
    Cut Next(std::string& request);
    std::size_t Pending() const { return buffer_.size(); }

  private:
    std::string buffer_;
};

// The request asks for its connection to end after the reply: HTTP/1.0 without
// "Connection: keep-alive", or any version with "Connection: close".
bool HttpWantsClose(std::string_view head);

}  // namespace vdl::remote
