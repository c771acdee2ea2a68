#pragma once
// The station's side of the reader link's byte stream: replies framed as
// int32 N (= payload length + 4), int32 status, payload, with the reader's "PING" echoes
// between them. TCP may cut a reply anywhere or glue an echo to it, so bytes are gathered
// as a stream and items are taken out only when whole.
//
// The stream is outside data: a length below 4 or beyond kMaxReplyPayload cannot be
// resynchronised (there is no marker to find the next reply by), so it puts the parser into
// a lasting error state and the link is to be dropped.
#include <cstdint>
#include <span>
#include <vector>

namespace vdl::rec {

class ReplyParser {
  public:
    enum class Item { None, Ping, Reply, Error };

    explicit ReplyParser(std::size_t max_payload);

    void Feed(std::span<const std::uint8_t> bytes);
    // Takes the next whole item from the bytes fed. Reply fills status and payload. None: more
    // bytes are needed. Error stays until Reset.
    Item Next(std::int32_t& status, std::vector<std::uint8_t>& payload);
    void Reset();

    std::size_t Buffered() const { return buf_.size() - head_; }
    bool Failed() const { return failed_; }

  private:
    std::size_t max_payload_;
    std::vector<std::uint8_t> buf_;
    std::size_t head_ = 0;  // bytes before head_ have been taken
    bool failed_ = false;
};

}  // namespace vdl::rec
