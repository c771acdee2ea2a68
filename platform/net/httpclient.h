#pragma once
// The camera threads' HTTP client, on libcurl, run by the thread's own worker loop.
//
// It is shaped like the component the drivers were written against: the request is described
// by properties (address, user and password with Basic or Digest, Accept, Referer, extra
// header lines, user agent, proxy), and Get/Post block until the reply has ended while they
// keep pumping the worker loop, so the thread's timers (its watchdog) and sockets keep
// working. The reply arrives through the events, called on the loop's thread from inside
// Get/Post: OnConnected, OnHeader for every header line of the final reply, OnTransfer for
// every received piece of the body as it came off the socket, then OnEndTransfer and
// OnDisconnected. Events run outside curl, so they may pump the loop (a pacing wait), hand
// work to the main thread or call Interrupt.
//
// What goes on the wire is what the caller asked for and nothing more: the request line, a
// Host line and the caller's lines. curl's own Accept "*/*" is left out when Accept is empty,
// as are "Expect" and a POST's form Content-Type; there is no Accept-Encoding, no Connection
// line of curl's and no user agent unless one is set. Redirects are never followed; every
// request opens a connection of its own and closes it at the end.
//
// Failures raise HttpError (httperror.h): "301 ..." when the request was interrupted,
// "<code> <reason>" when the reply's status is 300 or more (its body is then not delivered),
// a Finnish text for a connection or transfer failure. A request has a connect time-out and
// optionally an overall and a low-speed limit; a stalled stream is the caller's watchdog's
// business, and a request running when the thread is told to terminate gets a few seconds
// more, then ends as interrupted.
//
// The loop must wait with a CurlPollBackend (a WorkerLoop's default). One thread only: the
// loop's. The client must not be destroyed from inside its own events.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/curlpollbackend.h"
#include "platform/net/httperror.h"

namespace vdl::platform {

class WorkerLoop;

enum class HttpAuthScheme { kBasic, kDigest };

class HttpClient final : private CurlTransfer {
  public:
    static constexpr int kInterruptedCode = 301;
    // The body bytes held for the events at most; beyond it curl stops reading the socket
    // until the events have caught up, so a slow consumer pushes back on the camera.
    static constexpr std::size_t kMaxQueuedBytes = 1 << 20;

    // Throws VdlError when the loop does not wait through curl or curl cannot be set up.
    explicit HttpClient(WorkerLoop& loop);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const std::string& Url() const { return url_; }
    void SetUrl(std::string v) { url_ = std::move(v); }
    const std::string& User() const { return user_; }
    void SetUser(std::string v) { user_ = std::move(v); }
    const std::string& Password() const { return password_; }
    void SetPassword(std::string v) { password_ = std::move(v); }
    HttpAuthScheme AuthScheme() const { return auth_scheme_; }
    void SetAuthScheme(HttpAuthScheme v) { auth_scheme_ = v; }
    // Empty sends no Accept line.
    const std::string& Accept() const { return accept_; }
    void SetAccept(std::string v) { accept_ = std::move(v); }
    // Empty sends no Referer line.
    const std::string& Referer() const { return referer_; }
    void SetReferer(std::string v) { referer_ = std::move(v); }
    // Request header lines separated by CR LF, sent as given, in their order, after the
    // client's own lines. Empty lines are skipped; a line "Name:" with no value is sent so.
    const std::string& OtherHeaders() const { return other_headers_; }
    void SetOtherHeaders(std::string v) { other_headers_ = std::move(v); }
    // Empty sends no User-Agent line.
    const std::string& UserAgent() const { return user_agent_; }
    void SetUserAgent(std::string v) { user_agent_ = std::move(v); }
    // Empty: no proxy (the environment's proxy settings are never used). Port 0 means 80.
    const std::string& ProxyServer() const { return proxy_server_; }
    void SetProxyServer(std::string v) { proxy_server_ = std::move(v); }
    int ProxyPort() const { return proxy_port_; }
    void SetProxyPort(int v) { proxy_port_ = v; }
    // The body of a POST.
    const std::string& PostData() const { return post_data_; }
    void SetPostData(std::string v) { post_data_ = std::move(v); }

    // Limits: connecting (default 20 s); the whole request and a low-speed floor (bytes per
    // second over a number of seconds) are off by default, since a camera stream never ends.
    std::chrono::milliseconds ConnectTimeout() const { return connect_timeout_; }
    void SetConnectTimeout(std::chrono::milliseconds v) { connect_timeout_ = v; }
    std::chrono::milliseconds Timeout() const { return timeout_; }
    void SetTimeout(std::chrono::milliseconds v) { timeout_ = v; }
    // How long a request may still run once the loop's thread is told to terminate (its
    // watchdog then no longer acts); it then ends as interrupted.
    std::chrono::milliseconds TerminateGrace() const { return terminate_grace_; }
    void SetTerminateGrace(std::chrono::milliseconds v) { terminate_grace_ = v; }
    void SetLowSpeedLimit(long bytes_per_second, std::chrono::seconds over) {
        low_speed_bytes_ = bytes_per_second;
        low_speed_time_ = over;
    }

    // The component's configuration call. "Name=value" sets a setting and returns "";
    // "Name" returns its value. Settings: "UserAgent"; "Authorization" (read only) is the
    // value the client sends for User and Password: "Basic " and the base-64 of
    // "user:password" (their bytes as given), empty with no user or with Digest, whose value
    // depends on the server's challenge. Throws VdlError for an unknown name.
    std::string Config(std::string_view setting);

    // Blocking requests (see above). A non-empty url replaces Url first; Post also replaces
    // PostData. Throws HttpError on failure and VdlError when a request is already running
    // on this client (from inside its own events).
    void Get(std::string_view url = {});
    void Post(std::string_view url, std::string_view body);

    // Ends the running request: the Get/Post fails with a message beginning "301" and no
    // further event of that reply arrives except OnDisconnected. Callable from the events
    // and from the loop's timers; does nothing when no request runs.
    void Interrupt();
    // Interrupts a running request and puts every property back to its default.
    void Reset();
    bool Busy() const { return busy_; }

    std::function<void()> OnConnected;
    std::function<void(const std::string& name, const std::string& value)> OnHeader;
    std::function<void(std::string_view chunk)> OnTransfer;
    std::function<void()> OnEndTransfer;
    std::function<void()> OnDisconnected;

  private:
    struct Event {
        enum Kind { kConnected, kHeader, kBody } kind;
        std::string name;
        std::string data;
    };

    void Run(bool post);
    void Prepare(bool post);
    void DispatchQueued();
    void Finish();
    void TransferDone(int curl_code) override;

    static std::size_t HeaderCallback(char* p, std::size_t size, std::size_t n, void* self);
    static std::size_t WriteCallback(char* p, std::size_t size, std::size_t n, void* self);
    static int PrereqCallback(void* self, char*, char*, int, int);

    WorkerLoop& loop_;
    CurlPollBackend& backend_;
    void* easy_ = nullptr;
    void* header_list_ = nullptr;

    std::string url_;
    std::string user_;
    std::string password_;
    HttpAuthScheme auth_scheme_ = HttpAuthScheme::kBasic;
    std::string accept_;
    std::string referer_;
    std::string other_headers_;
    std::string user_agent_;
    std::string proxy_server_;
    int proxy_port_ = 0;
    std::string post_data_;
    std::chrono::milliseconds connect_timeout_{20000};
    std::chrono::milliseconds timeout_{0};
    long low_speed_bytes_ = 0;
    std::chrono::seconds low_speed_time_{0};
    std::chrono::milliseconds terminate_grace_{5000};

    // State of the running request.
    bool busy_ = false;
    bool done_ = false;
    bool interrupted_ = false;
    bool paused_ = false;
    bool connect_queued_ = false;
    bool connected_ = false;
    int curl_code_ = 0;
    int status_ = 0;
    std::string reason_;
    std::deque<Event> queue_;
    std::size_t queued_bytes_ = 0;
    std::string request_body_;
    char error_buffer_[256] = {};
};

// "Basic " and the base-64 of "user:password", their UTF-8 bytes as given: the value of the
// Authorization line for a camera's login and of the Proxy-Authorization line for the proxy's.
std::string BasicCredentials(std::string_view user, std::string_view password);

// Logs the client on to its proxy: a Proxy-Authorization line with the Basic value of user and
// password is added to OtherHeaders. No user: nothing is added. Every request through the
// station's proxy (camera and alarm alike) goes through here, so the bytes are the same.
void AddProxyLogin(HttpClient& http, std::string_view user, std::string_view password);

}  // namespace vdl::platform
