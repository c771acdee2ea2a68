#include "platform/net/httpclient.h"

#include <curl/curl.h>

#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/net/curl.h"
#include "platform/thread/workerloop.h"

namespace vdl::platform {

namespace {
constexpr long kReceiveBufferBytes = 256 * 1024;
}  // namespace
namespace {

CURL* Easy(void* p) {
    return static_cast<CURL*>(p);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The caller's extra header text as lines: split at CR LF (a lone LF or CR counts too, so no
// line can smuggle a line break onto the wire), empty lines dropped.
std::vector<std::string> HeaderLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        const std::string_view line = text.substr(start, i - start);
        if (!Trim(line).empty()) lines.emplace_back(line);
        start = i + 1;
    }
    return lines;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [name](const std::string& l) {
        return StartsWithNoCase(l, name) && l.size() > name.size() &&
               (l[name.size()] == ':' || l[name.size()] == ';');
    });
}

// The reason phrase goes into the error log: printable characters only and not too long.
std::string CleanReason(std::string_view reason) {
    std::string out;
    for (const char c : reason.substr(0, 200))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    return std::string(Trim(out));
}

static_assert(HttpClient::kMaxQueuedBytes > CURL_MAX_WRITE_SIZE);

}  // namespace

HttpClient::HttpClient(WorkerLoop& loop)
    : loop_(loop), backend_([&loop]() -> CurlPollBackend& {
          CurlPollBackend* b = CurlBackendOf(loop);
          if (b == nullptr) throw VdlError("Säikeen silmukka ei tue HTTP-pyyntöjä");
          return *b;
      }()) {
    easy_ = curl_easy_init();
    if (easy_ == nullptr) throw VdlError("HTTP-kirjastoa ei voitu alustaa");
}

HttpClient::~HttpClient() {
    backend_.RemoveTransfer(easy_);
    curl_easy_cleanup(Easy(easy_));
    curl_slist_free_all(static_cast<curl_slist*>(header_list_));
}

std::string HttpClient::Config(std::string_view setting) {
    const std::size_t eq = setting.find('=');
    const std::string_view name = Trim(setting.substr(0, eq));
    if (eq != std::string_view::npos) {
        const std::string_view value = setting.substr(eq + 1);
        if (EqualsNoCase(name, "UserAgent")) {
            user_agent_ = std::string(value);
            return {};
        }
    } else {
        if (EqualsNoCase(name, "UserAgent")) return user_agent_;
        if (EqualsNoCase(name, "Authorization")) {
            if (user_.empty() || auth_scheme_ != HttpAuthScheme::kBasic) return {};
            return BasicCredentials(user_, password_);
        }
    }
    throw VdlError("Tuntematon HTTP-asetus: " + std::string(name));
}

void HttpClient::Get(std::string_view url) {
    if (!url.empty()) url_ = std::string(url);
    Run(false);
}

void HttpClient::Post(std::string_view url, std::string_view body) {
    if (!url.empty()) url_ = std::string(url);
    post_data_ = std::string(body);
    Run(true);
}

void HttpClient::Prepare(bool post) {
    CURL* e = Easy(easy_);
    curl_easy_reset(e);
    curl_slist_free_all(static_cast<curl_slist*>(header_list_));
    header_list_ = nullptr;

    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    // The address goes out as the camera's settings wrote it, "/../" and all.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(connect_timeout_.count(), 1)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(timeout_.count(), 0)));
    if (low_speed_bytes_ > 0 && low_speed_time_.count() > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, low_speed_bytes_);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(low_speed_time_.count()));
    }
    // Cameras on a local network often carry self-made certificates; an https camera
    // address is taken as the operator wrote it.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);

    // Proxy: only the one asked for. An empty string also keeps curl from taking one from
    // the environment (http_proxy).
    if (proxy_server_.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, proxy_server_.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(
            e, CURLOPT_PROXYPORT,
            static_cast<long>(proxy_port_ > 0 && proxy_port_ <= 65535 ? proxy_port_ : 80));
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }

    if (!user_.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, password_.c_str());
        curl_easy_setopt(
            e, CURLOPT_HTTPAUTH,
            auth_scheme_ == HttpAuthScheme::kDigest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
    }
    if (!referer_.empty()) curl_easy_setopt(e, CURLOPT_REFERER, referer_.c_str());
    if (!user_agent_.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, user_agent_.c_str());

    // Header lines: the client's own first, then the caller's, then the blanks that switch
    // off what curl would add by itself ("Name:" removes curl's line of that name).
    const std::vector<std::string> extra = HeaderLines(other_headers_);
    std::vector<std::string> lines;
    if (!accept_.empty()) lines.push_back("Accept: " + accept_);
    for (const std::string& l : extra) {
        const std::size_t colon = l.find(':');
        // curl takes "Name:" with nothing after it as "drop that header"; "Name;" sends
        // the empty header the caller wrote.
        if (colon != std::string::npos && Trim(std::string_view(l).substr(colon + 1)).empty())
            lines.push_back(l.substr(0, colon) + ";");
        else
            lines.push_back(l);
    }
    if (accept_.empty() && !HasHeader(extra, "Accept")) lines.emplace_back("Accept:");
    if (!HasHeader(extra, "Expect")) lines.emplace_back("Expect:");
    if (!HasHeader(extra, "Proxy-Connection")) lines.emplace_back("Proxy-Connection:");
    if (post && !HasHeader(extra, "Content-Type")) lines.emplace_back("Content-Type:");
    curl_slist* list = MakeCurlSlist(lines).release();
    header_list_ = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (post) {
        request_body_ = post_data_;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request_body_.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request_body_.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::HeaderCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::WriteCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    // A camera picture (tens of kilobytes) arrives in one or two reads, not in 16 KB pieces.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &HttpClient::PrereqCallback);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
}

void HttpClient::Run(bool post) {
    if (busy_) throw VdlError("HTTP-pyyntö on jo käynnissä");
    if (url_.empty()) throw HttpError(HttpError::Kind::kTransport, 0, "HTTP-osoite puuttuu");
    Prepare(post);
    busy_ = true;
    done_ = interrupted_ = paused_ = connect_queued_ = connected_ = false;
    curl_code_ = CURLE_OK;
    status_ = 0;
    reason_.clear();
    queue_.clear();
    queued_bytes_ = 0;
    error_buffer_[0] = '\0';
    try {
        backend_.AddTransfer(easy_, this);
    } catch (...) {
        busy_ = false;
        throw;
    }
    try {
        Clock::MonoTime stop_seen{};
        for (;;) {
            DispatchQueued();
            if (interrupted_ || (done_ && queue_.empty())) break;
            if (loop_.Stopped()) {
                // A terminated thread's watchdog no longer acts; the request still gets a
                // little time (a closing request of a session), then it ends.
                const auto now = loop_.Now();
                if (stop_seen == Clock::MonoTime{}) stop_seen = now;
                if (now - stop_seen >= terminate_grace_) {
                    Interrupt();
                    break;
                }
                // A stopped loop does not wait; wait on the transfers here instead of spinning.
                loop_.PumpMessages();
                backend_.Wait({}, WorkerLoop::kMaxSlice);
                continue;
            }
            // Every way out of this loop (data, the end of the transfer, an interrupt from a
            // timer of this loop, a terminate) wakes the wait: no short slices while the
            // camera is quiet.
            loop_.PumpMessages(WorkerLoop::kQuietSlice);
        }
    } catch (...) {
        // An event handler threw: the request ends and the error goes to the caller.
        backend_.RemoveTransfer(easy_);
        queue_.clear();
        queued_bytes_ = 0;
        busy_ = false;
        throw;
    }
    Finish();
}

void HttpClient::Finish() {
    backend_.RemoveTransfer(easy_);
    queue_.clear();
    queued_bytes_ = 0;
    busy_ = false;
    const bool was_connected = connected_;
    connected_ = false;

    std::optional<HttpError> error;
    if (interrupted_) {
        error.emplace(HttpError::Kind::kInterrupted, kInterruptedCode, "301 Pyyntö keskeytettiin");
    } else if (status_ >= 300) {
        const std::string reason = CleanReason(reason_);
        error.emplace(
            HttpError::Kind::kStatus, status_,
            reason.empty() ? std::to_string(status_) : std::to_string(status_) + " " + reason);
    } else if (curl_code_ != CURLE_OK) {
        const auto code = static_cast<CURLcode>(curl_code_);
        std::string detail =
            error_buffer_[0] != '\0' ? std::string(error_buffer_) : curl_easy_strerror(code);
        std::string text;
        switch (code) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
                text = "Palvelimen nimeä ei löytynyt";
                break;
            case CURLE_COULDNT_CONNECT:
                text = "Yhteyttä ei saatu";
                break;
            case CURLE_OPERATION_TIMEDOUT:
                text = "Aikakatkaisu";
                break;
            case CURLE_URL_MALFORMAT:
                text = "Virheellinen osoite";
                break;
            default:
                text = "HTTP-virhe";
                break;
        }
        // The same code stands for an address of another protocol and for a reply that was
        // no HTTP; only the first fails before any connection.
        if (code == CURLE_UNSUPPORTED_PROTOCOL && !was_connected) text = "Virheellinen osoite";
        error.emplace(HttpError::Kind::kTransport, 0, text + ": " + detail);
    } else if (status_ == 0) {
        error.emplace(HttpError::Kind::kTransport, 0, "HTTP-virhe: palvelin ei vastannut");
    }

    if (!error && OnEndTransfer) OnEndTransfer();
    if (was_connected && OnDisconnected) OnDisconnected();
    if (error) throw *error;
}

void HttpClient::DispatchQueued() {
    while (!queue_.empty() && !interrupted_) {
        Event ev = std::move(queue_.front());
        queue_.pop_front();
        switch (ev.kind) {
            case Event::kConnected:
                connected_ = true;
                if (OnConnected) OnConnected();
                break;
            case Event::kHeader:
                if (OnHeader) OnHeader(ev.name, ev.data);
                break;
            case Event::kBody:
                queued_bytes_ -= ev.data.size();
                if (OnTransfer) OnTransfer(ev.data);
                break;
        }
        if (paused_ && !interrupted_ && !done_ && queued_bytes_ < kMaxQueuedBytes / 2) {
            paused_ = false;
            // curl may hand over the bytes it kept at once, through WriteCallback.
            curl_easy_pause(Easy(easy_), CURLPAUSE_CONT);
        }
    }
}

void HttpClient::Interrupt() {
    if (!busy_ || interrupted_) return;
    interrupted_ = true;
    backend_.RemoveTransfer(easy_);
    queue_.clear();
    queued_bytes_ = 0;
}

void HttpClient::Reset() {
    Interrupt();
    url_.clear();
    user_.clear();
    password_.clear();
    auth_scheme_ = HttpAuthScheme::kBasic;
    accept_.clear();
    referer_.clear();
    other_headers_.clear();
    user_agent_.clear();
    proxy_server_.clear();
    proxy_port_ = 0;
    post_data_.clear();
    connect_timeout_ = std::chrono::milliseconds(20000);
    timeout_ = std::chrono::milliseconds(0);
    low_speed_bytes_ = 0;
    low_speed_time_ = std::chrono::seconds(0);
    terminate_grace_ = std::chrono::milliseconds(5000);
}

void HttpClient::TransferDone(int curl_code) {
    done_ = true;
    curl_code_ = curl_code;
}

std::size_t HttpClient::HeaderCallback(char* p, std::size_t size, std::size_t n, void* self) {
    auto* c = static_cast<HttpClient*>(self);
    const std::size_t total = size * n;
    const std::string_view line = Trim(std::string_view(p, total));
    if (line.starts_with("HTTP/")) {
        // A new reply: an interim one (100 Continue) or the challenge before an
        // authenticated retry is followed by another status line.
        c->status_ = 0;
        c->reason_.clear();
        const std::size_t sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view rest = line.substr(sp + 1);
            int code = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
            if (ec == std::errc() && end == rest.data() + std::min<std::size_t>(rest.size(), 3)) {
                c->status_ = code;
                rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
                c->reason_ = std::string(Trim(rest));
            }
        }
        return total;
    }
    // Interim replies and authentication challenges are not the reply the caller waits
    // for: their lines (a Content-Length among them) would mislead it.
    if (line.empty() || (c->status_ >= 100 && c->status_ < 200) || c->status_ == 401 ||
        c->status_ == 407)
        return total;
    if ((p[0] == ' ' || p[0] == '\t') && !c->queue_.empty() &&
        c->queue_.back().kind == Event::kHeader) {
        c->queue_.back().data += ' ';
        c->queue_.back().data += line;
        return total;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return total;
    c->queue_.push_back(Event{Event::kHeader, std::string(Trim(line.substr(0, colon))),
                              std::string(Trim(line.substr(colon + 1)))});
    return total;
}

std::size_t HttpClient::WriteCallback(char* p, std::size_t size, std::size_t n, void* self) {
    auto* c = static_cast<HttpClient*>(self);
    const std::size_t total = size * n;
    if (c->status_ >= 300) {
        // The body of a failure is no picture; stop here and report the status.
        return 0;
    }
    if (c->queued_bytes_ >= kMaxQueuedBytes) {
        c->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    c->queue_.push_back(Event{Event::kBody, {}, std::string(p, total)});
    c->queued_bytes_ += total;
    return total;
}

int HttpClient::PrereqCallback(void* self, char*, char*, int, int) {
    auto* c = static_cast<HttpClient*>(self);
    if (!c->connect_queued_) {
        c->connect_queued_ = true;
        c->queue_.push_back(Event{Event::kConnected, {}, {}});
    }
    return CURL_PREREQFUNC_OK;
}

std::string BasicCredentials(std::string_view user, std::string_view password) {
    std::string pair(user);
    pair += ':';
    pair += password;
    return "Basic " +
           QByteArray(pair.data(), static_cast<qsizetype>(pair.size())).toBase64().toStdString();
}

void AddProxyLogin(HttpClient& http, std::string_view user, std::string_view password) {
    if (user.empty()) return;
    std::string headers = http.OtherHeaders();
    if (!headers.empty()) headers += "\r\n";
    headers += "Proxy-Authorization: " + BasicCredentials(user, password);
    http.SetOtherHeaders(std::move(headers));
}

}  // namespace vdl::platform
