/*
 * Runs one connection as login, fetch and decode. Start gets a cookie, the fetch thread's GET
 * appends chunks to the input buffer, and the decoder pulls them through ReadStream, which cuts
 * them into es_. Derived getters replace parts of this path by overriding Start, FetchHeaders,
 * ReadStream, FrameDecoded or PacketRead. Stop raises stopping_, which nothing here lowers again,
 * so an object serves a single run.
 */
#include "engine/streams/tsanyoh264getter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <utility>

#include "engine/streams/hncvdemux.h"
#include "engine/streams/streamurl.h"
#include "platform/net/httpclient.h"

namespace vdl::engine {

using vdl::platform::HttpClient;

namespace {

// A fetch or login still running when the getter stops is given this long to end.
constexpr std::chrono::milliseconds kStopGrace{50};
constexpr std::chrono::milliseconds kLoginTimeout{10000};

// The sizes are compared first because std::equal reads as much of b as a is long. The casts
// matter since tolower is undefined for negative char values.
bool SameNoCase(const std::string& a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

tsanyoh264getter::tsanyoh264getter(std::string host, std::string path, std::string scheme,
                                   std::string user, std::string password, int tag,
                                   vdl::platform::WorkerLoop* login_loop)
    : tstreamgetter(std::move(host), std::move(path), std::move(scheme), std::move(user),
                    std::move(password), tag),
      login_loop_(login_loop) {}

tsanyoh264getter::~tsanyoh264getter() {
    try {
        Stop();
    } catch (...) {
    }
}

// "id=7; path=/" gives "Cookie: id=7". Without a ";" find returns npos and substr keeps the whole
// value; only blanks before the ";" count as no cookie.
std::string tsanyoh264getter::CookieFromHeader(const std::string& value) {
    const std::string session = value.substr(0, value.find(';'));
    if (session.find_first_not_of(" \t") == std::string::npos) return {};
    return "Cookie: " + session;
}

void tsanyoh264getter::Login() {
    if (login_loop_ == nullptr) return;
    login_ = std::make_unique<HttpClient>(*login_loop_);
    login_->SetTerminateGrace(kStopGrace);
    login_->SetTimeout(kLoginTimeout);
    login_->SetUser(User());
    login_->SetPassword(Password());
    // With several Set-Cookie headers the last one that yields a cookie wins.
    login_->OnHeader = [this](const std::string& name, const std::string& value) {
        if (SameNoCase(name, "Set-Cookie")) {
            std::string cookie = CookieFromHeader(value);
            if (!cookie.empty()) cookie_ = std::move(cookie);
        }
    };
    try {
        if (!stopping_) login_->Get(Scheme() + Host() + "/index.html");
    } catch (...) {
        // A failed login leaves the cookie as the headers left it (usually empty).
    }
    login_->OnHeader = nullptr;
}

void tsanyoh264getter::Start() {
    cookie_.clear();
    Login();
    // Returning here leaves started_ false, so Ended answers true for a getter whose login gave
    // nothing.
    if (cookie_.empty() || stopping_) return;
    if (OnCookie) OnCookie(cookie_);
    StartFetchAndDecoder();
}

void tsanyoh264getter::StartFetchAndDecoder() {
    // Both buffers are emptied before either thread exists; es_ has no lock, so later only the
    // reading thread may touch it.
    input_.Clear();
    es_.clear();
    fetch_ = std::make_unique<tstdthread>([this](tstdthread& self) {
        try {
            FetchLoop(self);
        } catch (...) {
        }
        // Reached however the fetch ended; without it ReadStream would go on waiting for bytes
        // that no longer come.
        input_.MarkEnded();
    });
    fetch_->Resume();
    streams::StreamDecoder::Input input;
    input.read = [this](std::span<std::uint8_t> out) { return ReadStream(out); };
    StartDecoder(std::move(input));
}

void tsanyoh264getter::StartDecoder(streams::StreamDecoder::Input input) {
    started_ = true;
    input.errors = [this](const std::string& text) {
        if (OnError) OnError(Tag(), text);
    };
    input.skipping = [this](const std::string& text) {
        if (OnDecodeSkipping) OnDecodeSkipping(Tag(), text);
    };
    input.before_decode = BeforeDecode;
    // The lambdas call virtual methods, which is how a derived getter gets hold of the frames and
    // packets.
    decoder_.Start(
        std::move(input), [this](const streams::DecodedFrame& frame) { FrameDecoded(frame); },
        [this](std::span<const std::uint8_t> data, bool key, const streams::VideoStream& s) {
            PacketRead(data, key, s);
        });
}

void tsanyoh264getter::FrameDecoded(const streams::DecodedFrame& frame) {
    if (OnFrame) OnFrame(Tag(), frame);
}

void tsanyoh264getter::PacketRead(std::span<const std::uint8_t> data, bool key,
                                  const streams::VideoStream& stream) {
    if (OnPacket) OnPacket(Tag(), data, key, stream);
}

void tsanyoh264getter::Stop() {
    // The flag goes up first, so that whatever the following calls wake finds it set. The fetch is
    // told to end before the decoder is stopped and is joined after it; resetting fetch_ lets a
    // second Stop skip the join.
    stopping_ = true;
    input_.Stop();
    if (login_) login_->Interrupt();
    if (fetch_) fetch_->Terminate();
    decoder_.Stop();
    if (fetch_) {
        fetch_->WaitFor();
        fetch_.reset();
    }
}

bool tsanyoh264getter::Ended() const {
    return !started_.load() || decoder_.Ended();
}

std::string tsanyoh264getter::FetchUrl() const {
    // The credentials stay out of this address; FetchLoop gives them to the HTTP client instead.
    return streams::StreamUrl(Scheme(), Host(), Path(), {}, {});
}

std::string tsanyoh264getter::FetchHeaders() const {
    // cookie_ is already a whole "Cookie: ..." line. It is not empty here, as Start goes no
    // further without one; an empty one would put a blank line among the headers.
    return "Connection: keep-alive\r\n" + cookie_ + "\r\nPragma: no-cache";
}

void tsanyoh264getter::FetchLoop(tstdthread& self) {
    HttpClient http(self.Loop());
    http.SetTerminateGrace(kStopGrace);
    http.SetUser(User());
    http.SetPassword(Password());
    http.SetAccept("*/*");
    http.SetOtherHeaders(FetchHeaders());
    http.OnTransfer = [this, &http](std::string_view chunk) {
        if (stopping_) {
            http.Interrupt();
            return;
        }
        DataReceived(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()));
    };
    try {
        http.Get(FetchUrl());
    } catch (...) {
        // The stream ended or failed; there is no retry inside the getter.
    }
    http.OnTransfer = nullptr;
}

void tsanyoh264getter::DataReceived(std::span<const std::uint8_t> chunk) {
    input_.Append(chunk);
}

void tsanyoh264getter::Demux(std::vector<std::uint8_t>& input) {
    streams::DemuxHncv(input, es_, streams::InputBuffer::kHighWater);
}

int tsanyoh264getter::ReadStream(std::span<std::uint8_t> out) {
    std::size_t waiting = 0;  // input bytes that did not make a whole record yet
    // A chunk may end inside a record: Demux then adds nothing to es_, and the loop waits again,
    // passing on the size of what was left over.
    while (es_.empty()) {
        const auto r = input_.WaitAndTake(
            [&](std::vector<std::uint8_t>& input) {
                Demux(input);
                waiting = input.size();
            },
            [this] { return stopping_.load(); }, waiting);
        if (r == streams::InputBuffer::ReadResult::kStopped) return -1;
        // A camera's stream has no end of its own: the fetch ended by breaking off.
        if (r == streams::InputBuffer::ReadResult::kEnd && es_.empty()) {
            return streams::StreamDecoder::kBrokenOff;
        }
    }
    // Whatever does not fit stays for the next call: 10000 bytes read through a 4096-byte out go
    // as 4096, 4096 and 1808. Bytes cut in the last pass before the end are thus delivered before
    // kBrokenOff is answered.
    const std::size_t n = std::min(out.size(), es_.size());
    std::memcpy(out.data(), es_.data(), n);
    es_.erase(es_.begin(), es_.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}

}  // namespace vdl::engine
