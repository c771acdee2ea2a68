#pragma once
// HTTP cameras on top of FakeServer: request parsing, replies, small JPEG pictures, a
// motion-JPEG push stream, a still-picture server and the Basic and Digest (RFC 2617, qop
// "auth", MD5) challenges that the cameras send. Everything here runs on the fake server's
// connection threads.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/fakeserver.h"

namespace vdl::testing {

struct HttpRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;
    std::string head;  // the request line and header lines exactly as received

    // The value of the first header of that name (any case), or nullopt.
    std::optional<std::string> Header(std::string_view name) const;
};

// Reads one request: its head and, when it has a Content-Length, that many body bytes.
std::optional<HttpRequest> ReadHttpRequest(
    FakeConnection& conn, std::chrono::milliseconds timeout = FakeConnection::kDefaultTimeout);

// The bytes of a reply: status line, the given header lines, a Content-Length line unless
// with_length is false or the headers already have one, an empty line and the body.
std::string HttpReply(int code, std::string_view reason,
                      const std::vector<std::string>& header_lines = {}, std::string_view body = {},
                      bool with_length = true);

// A small, decodable JPEG picture of w x h pixels; seed changes its colour, so pictures differ.
std::string TestJpeg(int seed = 0, int w = 32, int h = 24);

// A motion-JPEG push stream (multipart/x-mixed-replace).
struct MjpegStream {
    std::string boundary = "vdlframe";
    std::vector<std::string> pictures;
    // The head of the reply.
    std::string ReplyHead() const;
    // One part: boundary line, part headers, picture, CR LF.
    std::string Part(std::string_view picture) const;
    // The whole body: every part in order.
    std::string Body() const;
};

// Authentication a fake camera asks for.
class FakeAuth {
  public:
    static FakeAuth None() { return FakeAuth(); }
    static FakeAuth Basic(std::string user, std::string password, std::string realm = "camera");
    static FakeAuth Digest(std::string user, std::string password, std::string realm = "camera",
                           std::string nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093");

    bool Required() const { return kind_ != Kind::kNone; }
    // True when the request carries valid credentials (always without authentication).
    bool Accepts(const HttpRequest& request) const;
    // The 401 reply that asks for them.
    std::string Challenge() const;

  private:
    enum class Kind { kNone, kBasic, kDigest };
    Kind kind_ = Kind::kNone;
    std::string user_, password_, realm_, nonce_;
};

// Scripts for FakeServer. Each answers the requests of one connection until the client
// closes it.
//
// A still-picture camera: every authorised GET gets `picture` with its Content-Length;
// anything else gets the challenge (keeping the connection open, as cameras do).
FakeServer::Script StillPictureScript(std::string picture, FakeAuth auth = FakeAuth::None());

// A push camera: after an authorised request, sends the stream's head and then its parts,
// `parts_per_send` of them in one send (2: two pictures arrive in one piece), each send cut
// into pieces of `piece` bytes (0: whole), then closes or, with stall, keeps the connection
// open and silent until the client leaves. With reset_after, the body stops after that many
// bytes and the connection is reset (a camera dying mid-picture).
struct PushOptions {
    std::size_t piece = 0;
    std::size_t parts_per_send = 1;
    bool stall = false;
    std::size_t reset_after = 0;
    FakeAuth auth = FakeAuth::None();
};
FakeServer::Script MjpegPushScript(MjpegStream stream, PushOptions options = {});

// Lower-case hex MD5 of text, for Digest checks.
std::string Md5Hex(std::string_view text);

}  // namespace vdl::testing
