/*
 * Plays the camera's side of HTTP for tests: it reads requests, checks Basic or Digest credentials
 * and answers with still pictures or a multipart MJPEG stream. The two script functions return
 * callables that work on one connection, reading with ReadHttpRequest, asking FakeAuth::Accepts
 * and sending Challenge on a refusal. After a request is accepted, StillPictureScript goes on
 * answering further ones, while MjpegPushScript reads no more and sends its parts. The scripts
 * hold their pictures and credentials by value, so they do not depend on the caller's objects.
 */
#include "testing/fakecamera.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace vdl::testing {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char above
               // 127 can be; hence the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return is trimmed at the end only, where a line cut at its line feed would
    // leave one.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The fields of a Digest Authorization value: name=value or name="value", comma separated.
std::map<std::string, std::string> DigestFields(std::string_view v) {
    std::map<std::string, std::string> out;
    while (!v.empty()) {
        v = Trim(v);
        const std::size_t eq = v.find('=');
        // Text without an equals sign ends the parsing, and the fields found so far are kept.
        if (eq == std::string_view::npos) break;
        std::string name(Trim(v.substr(0, eq)));
        v.remove_prefix(eq + 1);
        std::string value;
        // A quoted value runs to its closing quote, so a comma inside it does not split the field;
        // an unquoted one ends at the next comma.
        if (!v.empty() && v.front() == '"') {
            const std::size_t end = v.find('"', 1);
            if (end == std::string_view::npos) break;
            value = std::string(v.substr(1, end - 1));
            v.remove_prefix(end + 1);
        } else {
            const std::size_t end = v.find(',');
            value = std::string(Trim(v.substr(0, end)));
            v.remove_prefix(end == std::string_view::npos ? v.size() : end);
        }
        // Skips whatever stands between the value and the next comma. For a="x", b=y the rest is
        // now the comma and b=y, and the next round starts at b.
        const std::size_t comma = v.find(',');
        v.remove_prefix(comma == std::string_view::npos ? v.size() : comma + 1);
        // Names are lower-cased so that Accepts can look them up by one spelling; values keep
        // their case. A name given twice keeps its last value.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        out[name] = value;
    }
    return out;
}

}  // namespace

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    // The first match wins when a header is repeated.
    for (const auto& [n, v] : headers)
        if (EqualsNoCase(n, name)) return v;
    return std::nullopt;
}

std::optional<HttpRequest> ReadHttpRequest(FakeConnection& conn,
                                           std::chrono::milliseconds timeout) {
    // The timeout is given in full to the head and again to the body, so one call may take about
    // twice as long.
    const std::optional<std::string> head = conn.ReadUntil("\r\n\r\n", timeout);
    if (!head) return std::nullopt;
    HttpRequest r;
    r.head = *head;
    std::string_view rest(*head);
    bool first = true;
    while (!rest.empty()) {
        const std::size_t eol = rest.find("\r\n");
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 2);
        if (line.empty()) break;
        if (first) {
            first = false;
            const std::size_t a = line.find(' ');
            // The target lies between the first and the last space, so "GET /a b HTTP/1.1" gives
            // "/a b". With a single space, as in "GET /a", both searches find the same one and the
            // request is refused.
            const std::size_t b = line.rfind(' ');
            if (a == std::string_view::npos || b == a) return std::nullopt;
            r.method = std::string(line.substr(0, a));
            r.target = std::string(line.substr(a + 1, b - a - 1));
            r.version = std::string(line.substr(b + 1));
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        r.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                               std::string(Trim(line.substr(colon + 1))));
    }
    // Without this header the body stays empty and no attempt is made to read one.
    if (const auto length = r.Header("Content-Length")) {
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), n);
        // Text that does not start with a digit is refused, as is a length above 64 MiB
        // (67,108,864 bytes), before any of the body is waited for.
        if (ec != std::errc() || n > (64u << 20)) return std::nullopt;
        const std::optional<std::string> body = conn.ReadExactly(n, timeout);
        if (!body) return std::nullopt;
        r.body = *body;
    }
    return r;
}

std::string HttpReply(int code, std::string_view reason,
                      const std::vector<std::string>& header_lines, std::string_view body,
                      bool with_length) {
    std::string out = "HTTP/1.1 " + std::to_string(code) + " " + std::string(reason) + "\r\n";
    bool has_length = false;
    for (const std::string& l : header_lines) {
        out += l + "\r\n";
        // The name and its colon are 15 characters. A length given by the caller, in any case,
        // suppresses the computed one, so a test can announce a length of its own without sending
        // two.
        if (l.size() >= 15 && EqualsNoCase(std::string_view(l).substr(0, 15), "Content-Length:"))
            has_length = true;
    }
    if (with_length && !has_length)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

std::string TestJpeg(int seed, int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    // Gives each seed its own plain colour: seed 1 is (53, 137, 121) and seed 5 wraps to (9, 13,
    // 245). Seeds must not be negative, as the remainder would be too. JPEG is lossy, so decoded
    // pixels may differ slightly from these values.
    image.fill(QColor((seed * 53) % 256, (seed * 97 + 40) % 256, (seed * 31 + 90) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes.toStdString();
}

// The boundary is announced without the two dashes that Part puts before it. There is no
// Content-Length, since the length of the stream is not announced.
std::string MjpegStream::ReplyHead() const {
    return "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=" + boundary +
           "\r\n\r\n";
}

std::string MjpegStream::Part(std::string_view picture) const {
    // The line break after the picture belongs to the framing, not to the Content-Length, and puts
    // the next boundary at the start of a line.
    return "--" + boundary +
           "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(picture.size()) +
           "\r\n\r\n" + std::string(picture) + "\r\n";
}

std::string MjpegStream::Body() const {
    std::string out;
    // No closing boundary follows the last part, so the result reads as a stream that could go on.
    for (const std::string& p : pictures) out += Part(p);
    return out;
}

FakeAuth FakeAuth::Basic(std::string user, std::string password, std::string realm) {
    FakeAuth a;
    a.kind_ = Kind::kBasic;
    a.user_ = std::move(user);
    a.password_ = std::move(password);
    a.realm_ = std::move(realm);
    return a;
}

FakeAuth FakeAuth::Digest(std::string user, std::string password, std::string realm,
                          std::string nonce) {
    FakeAuth a;
    a.kind_ = Kind::kDigest;
    a.user_ = std::move(user);
    a.password_ = std::move(password);
    a.realm_ = std::move(realm);
    // The nonce stays the same for the life of the object, so Accepts can compare an answer with
    // what Challenge sent without keeping state per connection.
    a.nonce_ = std::move(nonce);
    return a;
}

std::string Md5Hex(std::string_view text) {
    // toHex gives 32 lower-case digits; Accepts compares the response exactly, so a client must
    // send lower case too.
    return QCryptographicHash::hash(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

bool FakeAuth::Accepts(const HttpRequest& request) const {
    if (kind_ == Kind::kNone) return true;
    const std::optional<std::string> value = request.Header("Authorization");
    if (!value) return false;
    if (kind_ == Kind::kBasic) {
        // For user a and password b the text a:b is encoded, and the header must read "Basic
        // YTpi".
        const std::string expected =
            "Basic " + QByteArray::fromStdString(user_ + ":" + password_).toBase64().toStdString();
        return *value == expected;
    }
    if (value->size() < 7 || !EqualsNoCase(std::string_view(*value).substr(0, 7), "Digest "))
        return false;
    auto f = DigestFields(std::string_view(*value).substr(7));
    // Looking up a missing field yields an empty string, so an absent nc or cnonce is refused
    // here. The uri must repeat the request line's target exactly, query included, because the
    // hash below is made from that target.
    if (f["username"] != user_ || f["realm"] != realm_ || f["nonce"] != nonce_ ||
        f["uri"] != request.target || f["qop"] != "auth" || f["nc"].empty() || f["cnonce"].empty())
        return false;
    // The algorithm may be left out. count has to come before the lookup, which would itself add
    // the field.
    if (f.count("algorithm") && !EqualsNoCase(f["algorithm"], "MD5")) return false;
    const std::string ha1 = Md5Hex(user_ + ":" + realm_ + ":" + password_);
    const std::string ha2 = Md5Hex(request.method + ":" + request.target);
    // The joined order is fixed by Digest with qop=auth: the hash of user, realm and password,
    // then nonce, nc, cnonce, the word auth, and the hash of method and target. The client's own
    // nc and cnonce go in, as it chose them.
    const std::string expected =
        Md5Hex(ha1 + ":" + nonce_ + ":" + f["nc"] + ":" + f["cnonce"] + ":auth:" + ha2);
    return f["response"] == expected;
}

std::string FakeAuth::Challenge() const {
    // An object without credentials would get the Basic form, but the scripts never ask for it
    // because Accepts then takes every request.
    std::string header = kind_ == Kind::kDigest
                             ? "WWW-Authenticate: Digest realm=\"" + realm_ +
                                   "\", qop=\"auth\", nonce=\"" + nonce_ + "\", algorithm=MD5"
                             : "WWW-Authenticate: Basic realm=\"" + realm_ + "\"";
    // HttpReply adds the length, which lets the client find the end of the refusal and try again
    // on the same connection.
    return HttpReply(401, "Unauthorized", {header, "Content-Type: text/html"}, "<html>401</html>");
}

FakeServer::Script StillPictureScript(std::string picture, FakeAuth auth) {
    return [picture = std::move(picture), auth = std::move(auth)](FakeConnection& conn) {
        // Each request must carry credentials that Accepts takes, even after an earlier one was
        // accepted. The script ends when no valid request comes in time or a send fails.
        while (const std::optional<HttpRequest> r = ReadHttpRequest(conn)) {
            if (!auth.Accepts(*r)) {
                if (!conn.Send(auth.Challenge())) return;
                continue;
            }
            if (!conn.Send(HttpReply(200, "OK", {"Content-Type: image/jpeg"}, picture))) return;
        }
    };
}

FakeServer::Script MjpegPushScript(MjpegStream stream, PushOptions options) {
    return [stream = std::move(stream), options = std::move(options)](FakeConnection& conn) {
        // Refused requests are answered and the next one awaited; only an accepted one leaves this
        // loop for the stream.
        for (;;) {
            const std::optional<HttpRequest> r = ReadHttpRequest(conn);
            if (!r) return;
            if (options.auth.Accepts(*r)) break;
            if (!conn.Send(options.auth.Challenge())) return;
        }
        if (!conn.Send(stream.ReplyHead())) return;
        std::size_t sent = 0;
        // At least 1, since a group of 0 would never move i forward. With 7 pictures and a group
        // of 3 the sends hold 3, 3 and 1 parts.
        const std::size_t group = std::max<std::size_t>(options.parts_per_send, 1);
        for (std::size_t i = 0; i < stream.pictures.size(); i += group) {
            std::string bytes;
            for (std::size_t j = i; j < std::min(i + group, stream.pictures.size()); ++j)
                bytes += stream.Part(stream.pictures[j]);
            // Counts the bytes of the parts, not the reply head. With a limit of 1000 and parts of
            // 400 bytes sent singly, two go out whole, then 200 bytes of the third. sent is still
            // below the limit here, so the subtraction cannot wrap. A limit beyond the whole
            // stream never causes a reset.
            if (options.reset_after > 0 && sent + bytes.size() >= options.reset_after) {
                conn.Send(std::string_view(bytes).substr(0, options.reset_after - sent),
                          options.piece);
                // Gives the last bytes time to reach the client, because a reset can discard data
                // still on its way.
                conn.Pause(std::chrono::milliseconds(20));
                conn.Reset();
                return;
            }
            if (!conn.Send(bytes, options.piece)) return;
            sent += bytes.size();
        }
        // A stalled stream stays open but silent, so the client has to notice by its own timeout;
        // the wait is bounded at 30 s. Otherwise the client sees the connection end after the last
        // part.
        if (options.stall)
            conn.WaitForPeerClose(std::chrono::seconds(30));
        else
            conn.Close();
    };
}

}  // namespace vdl::testing
