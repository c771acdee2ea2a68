#pragma once
// The reader program's side of the link's byte stream: "PING" keep-alives and requests
// (int32 code, payload). A request has no length field; the station sends each one as a single
// block and waits for its reply before it sends anything else, keep-alives included, so the
// bytes that follow the station's keep-alives up to the reply are one request.
#include <cstdint>
#include <span>
#include <vector>

namespace vdl::rec {

class RequestParser {
  public:
    enum class Item { None, Ping, Request, Error };

    void Feed(std::span<const std::uint8_t> bytes);
    // Request fills code and payload; the four characters "9999" give the code 9999. Error:
    // more than kMaxRequest bytes came without a reply in between (a peer that is not the
    // station); it lasts until Reset.
    Item Next(std::int32_t& code, std::vector<std::uint8_t>& payload);
    void Reset();

  private:
    std::vector<std::uint8_t> buf_;
    bool failed_ = false;
};

}  // namespace vdl::rec
