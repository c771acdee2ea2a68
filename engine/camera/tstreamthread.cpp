#include "engine/camera/tstreamthread.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

#include "engine/http/picturedrivers.h"
#include "engine/http/pullstream.h"
#include "engine/http/pushstream.h"
#include "engine/http/sessiondrivers.h"
#include "engine/rawtcp/rawtcpdrivers.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "platform/datetime.h"
#include "platform/finnish.h"
#include "platform/net/httpclient.h"
#include "platform/net/tcpclient.h"
#include "platform/thread/mainthread.h"
#include "platform/thread/workertimer.h"

namespace vdl::engine {

using vdl::platform::HttpClient;
using vdl::platform::MainThread;
using vdl::platform::TcpClient;
using vdl::platform::ThreadPriority;
using vdl::platform::WorkerTimer;

std::atomic<int> tstreamthread::WatchdogIntervalMs{tstreamthread::kWatchdogMs};
std::atomic<int> tstreamthread::ReconnectStepMs{tstreamthread::kReconnectStepMs};

// The objects of one connection attempt; they live on the thread's stack for the attempt.
struct tstreamthread::Connection {
    explicit Connection(vdl::platform::WorkerLoop& loop) : http(loop), port(loop), watchdog(loop) {}
    HttpClient http;
    TcpClient port;
    WorkerTimer watchdog;
};

namespace {

bool IsContentLength(const std::string& name) {
    static constexpr std::string_view kName = "CONTENT-LENGTH";
    if (name.size() != kName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != kName[i]) return false;
    }
    return true;
}

// Types whose branch comes before the still-picture test: their drivers fetch pictures in
// their own way even when the source is still pictures.
bool DispatchedBeforeSourceKind(std::int32_t type) {
    switch (type) {
        case 5:
        case 14:
        case 15:
        case 16:
        case 17:
        case 19:
        case 23:
        case 25:
        case 27:
            return true;
        default:
            return false;
    }
}

constexpr std::uint8_t kSourceStillPictures = 1;

// "cam001 acq": the camera's number and the thread's role, for top -H, perf and gdb.
std::string ThreadName(int camera_index, AcquisitionRole role) {
    char name[16];
    const char* what = role.preview ? "prev" : (role.alarm_recording ? "arec" : "acq");
    std::snprintf(name, sizeof name, "cam%03d %s", (camera_index + 1) % 1000, what);
    return name;
}

}  // namespace

int tstreamthread::PriorityFor(const twebcamsettings& settings, AcquisitionRole role) {
    // The stream getters decode on this thread's watch and run at normal priority; every
    // other driver one below. Chosen before the thread starts: a thread at nice 5 may not
    // come back to 0 without a privilege the station lacks.
    if (role.preview) return ThreadPriority::kLower;
    const std::int32_t type = settings.ConnectionType();
    if (!DispatchedBeforeSourceKind(type) && settings.SourceKind() == kSourceStillPictures) {
        return ThreadPriority::kLower;
    }
    return StreamDriverOf(type) != nullptr || MakerDriverOf(type) != nullptr
               ? ThreadPriority::kNormal
               : ThreadPriority::kLower;
}

tstreamthread::tstreamthread(twebcam& camera, AcquisitionRole role)
    : camera_(camera),
      role_(role),
      context_(&camera.Host().Context()),
      affiliate_browser_(context_->AffiliateBrowser),
      watchdog_ms_(std::max(1, WatchdogIntervalMs.load())),
      reconnect_step_ms_(std::max(0, ReconnectStepMs.load())),
      pipeline_(std::make_unique<FramePipeline>(camera, *this, role.alarm_recording)) {
    SetPriority(PriorityFor(*camera.Settings(), role));
    SetName(ThreadName(camera.Index(), role));
    // The camera's counter outlives this thread: it is freed only after the join.
    pipeline_->SetTripwireCrossingSink([&camera] {
        if (auto* counter = camera.TripCounter()) counter->AddCrossing();
    });
}

void tstreamthread::SuspendSelf() {
    // Once parked, the thread asks the main loop for a kick; one request pending at a time
    // serves every thread parked by then.
    KickRequest& kick = context_->Kick;
    Td5Thread::Suspend([&kick] { kick.Post(); });
}

tstreamthread::~tstreamthread() {
    // The pipeline and the connection refer to this object: the thread ends first.
    Terminate();
    WaitFor();
}

AcquisitionThreadFactory tstreamthread::Factory() {
    return [](twebcam& camera, AcquisitionRole role) -> std::unique_ptr<AcquisitionThread> {
        return std::make_unique<tstreamthread>(camera, role);
    };
}

void tstreamthread::Start() {
    Td5Thread::Resume();
}

void tstreamthread::RequestStop(bool /*resume_if_suspended*/) {
    // Terminate also wakes a parked thread and ends its loop's wait; the thread's watchdog
    // no longer acts once terminated, and its running request ends within kStopGrace. A
    // parked thread is always woken: nothing else would ever end it.
    Terminate();
}

void tstreamthread::Join() {
    WaitFor();
}

void tstreamthread::ReportStatus(int code) {
    camera_.Status = static_cast<std::uint8_t>(code);
    auto fire = [this, code] { camera_.Host().CameraStatusChanged(camera_.Index(), code); };
    try {
        if (MainThread::IsMainThread()) {
            fire();
        } else {
            Td5Thread::Synchronize(fire);
        }
    } catch (...) {
        // A status event that fails changes nothing for the thread.
    }
}

void tstreamthread::MarkAlive() {
    camera_.Alive = true;
}

HttpClient& tstreamthread::Http() {
    return connection_->http;
}

TcpClient& tstreamthread::Port() {
    return connection_->port;
}

void tstreamthread::EnableWatchdog(bool on) {
    if (connection_ != nullptr) connection_->watchdog.SetEnabled(on);
}

void tstreamthread::HeaderReceived(const std::string& name, const std::string& value) {
    MarkAlive();
    if (!IsContentLength(name)) return;
    auto first = value.find_first_not_of(" \t");
    auto last = value.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    std::int32_t n = 0;
    const char* begin = value.data() + first;
    const char* end = value.data() + last + 1;
    const auto r = std::from_chars(begin, end, n);
    // A value that is no integer, or no length at all, is ignored.
    if (r.ec == std::errc() && r.ptr == end && n >= 0) expected_length_ = n;
}

void tstreamthread::PaceFrame() {
    pipeline_->PaceFrame();
}
void tstreamthread::AnalyseJpegFrame() {
    pipeline_->AnalyseJpegFrame(frame_stream_);
}
void tstreamthread::PassJpegFrame() {
    pipeline_->PassJpegFrame(frame_stream_);
}

void tstreamthread::SetConnectionLost(bool lost) {
    // The camera's state is the main thread's; a chunk that changes nothing costs no hand-off.
    if (camera_.ConnectionLost.load() == lost) return;
    try {
        Td5Thread::Synchronize([this, lost] { camera_.SetConnectionLost(lost); });
    } catch (...) {
        // At shut-down the hand-off fails; the camera is going away anyway.
    }
}

std::vector<std::string> tstreamthread::ErrorLines(const std::string& time_text,
                                                   const std::string& camera_name,
                                                   const std::string& message,
                                                   const std::string& url) {
    return {time_text + " - " + camera_name + " > " + "Virhe kuvaa haettaessa:" + message,
            "URL was " + url, " "};
}

void tstreamthread::LogFetchError(const std::string& message) {
    if (!context_->ErrorLog.Enabled.load()) return;
    const auto now = vdl::platform::ToLocal(camera_.Clock().Now());
    const auto lines =
        ErrorLines(vdl::platform::FormatLongTime(now), settings_->Name(), message, Http().Url());
    try {
        Td5Thread::Synchronize([this, &lines] { context_->ErrorLog.AddLines(lines); });
    } catch (...) {
    }
}

void tstreamthread::WaitPumping(std::chrono::milliseconds ms) {
    MarkAlive();
    if (ms.count() <= 9) {
        if (ms.count() > 0) std::this_thread::sleep_for(ms);
        return;
    }
    // A give-up and a stop wake the loop (SetGiveUp, Terminate): no short slices needed.
    Td5Thread::WaitPumping(
        ms,
        [this] {
            MarkAlive();
            return give_up_.load();
        },
        vdl::platform::WorkerLoop::kQuietSlice);
}

void tstreamthread::Wait(std::chrono::milliseconds ms) {
    MarkAlive();
    const auto until = std::chrono::steady_clock::now() + ms;
    for (;;) {
        if (Terminated()) return;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            until - now, std::chrono::milliseconds(10)));
        MarkAlive();
    }
}

void tstreamthread::Execute() {
    if (Terminated()) return;
    SetConnectionLost(false);
    camera_.Status = kStatusReceiving;
    while (!Terminated()) {
        MarkAlive();
        try {
            RunConnection();
        } catch (...) {
            // A failing camera only loops through attempts and pauses.
        }
        MarkAlive();
        // A stopped camera terminates its thread soon; do not spin until it does.
        if (!camera_.Running && !Terminated()) Wait(std::chrono::milliseconds(10));
    }
}

void tstreamthread::RunConnection() {
    if (Terminated() || !camera_.Running) return;
    MarkAlive();
    settings_ = camera_.Settings();
    environment_ = {camera_.Host().Proxy(), affiliate_browser_};

    Connection connection(Loop());
    connection.http.SetTerminateGrace(kStopGrace);
    connection.port.SetLinger(false);
    connection.watchdog.SetEnabled(false);
    connection.watchdog.SetInterval(static_cast<unsigned>(watchdog_ms_));
    connection.watchdog.OnTimer = [this] { WatchdogTimer(); };
    connection_ = &connection;
    connected_ = false;
    frame_stream_.clear();
    expected_length_ = 0;

    struct FreeConnection {
        tstreamthread& self;
        ~FreeConnection() {
            auto& c = *self.connection_;
            c.http.OnHeader = nullptr;
            c.http.OnConnected = nullptr;
            c.http.OnDisconnected = nullptr;
            c.http.OnEndTransfer = nullptr;
            c.http.OnTransfer = nullptr;
            try {
                c.http.Interrupt();
            } catch (...) {
            }
            c.watchdog.SetEnabled(false);
            c.watchdog.OnTimer = nullptr;
            self.frame_stream_.clear();
            self.frame_stream_.shrink_to_fit();
            self.connection_ = nullptr;
        }
    } free_connection{*this};

    if (role_.preview) {
        RunPreview();
        if (Terminated() || !camera_.Running) return;
    } else {
        const AfterDriver after = Dispatch();
        EnableWatchdog(false);
        if (after == AfterDriver::kEndAttempt || Terminated() || !camera_.Running) return;
    }
    ReconnectPause();
}

void tstreamthread::RunPreview() {
    EnableWatchdog(true);
    try {
        http::FetchPortModeImages(*this);
    } catch (...) {
    }
    EnableWatchdog(false);
    if (Terminated()) return;
    Http().Interrupt();
    if (!camera_.Running) return;
    if (connected_) Http().Interrupt();
    // A preview thread only ever shows pictures: after a failed picture it waits for the
    // next attempt instead of falling into the camera's full driver.
}

void tstreamthread::ReconnectPause() {
    for (int i = 0; i < kReconnectSteps; ++i) {
        give_up_ = false;
        WaitPumping(std::chrono::milliseconds(reconnect_step_ms_));
        MarkAlive();
        if (Terminated()) return;
        PumpMessages(std::chrono::milliseconds(0));
    }
}

void tstreamthread::WatchdogTimer() {
    if (connection_ == nullptr) return;
    connection_->watchdog.SetEnabled(false);
    if (Terminated() || !camera_.Running) return;
    try {
        connection_->http.Interrupt();
    } catch (...) {
    }
    give_up_ = true;
    try {
        connection_->port.Disconnect();
    } catch (...) {
    }
    StopGetters();
    SetConnectionLost(true);
}

tstreamthread::AfterDriver tstreamthread::Dispatch() {
    const std::int32_t type = settings_->ConnectionType();
    if (!DispatchedBeforeSourceKind(type) && settings_->SourceKind() == kSourceStillPictures) {
        return RunStillPictures();
    }
    const TypeDriver* driver = DriverOf(type);
    if (driver == nullptr) return AfterDriver::kPause;
    return (this->**driver)();
}

const tstreamthread::TypeDriver* tstreamthread::DriverOf(std::int32_t type) {
    // Indexed by connection type. The stream getters (13, 21 to 27) and the maker libraries
    // (3, 6, 7, 9, 10, 11, 18, 20) come from their own tables.
    static const TypeDriver kDrivers[] = {
        &tstreamthread::RunPushGet,   // 0
        &tstreamthread::RunJpegPull,  // 1
        &tstreamthread::RunRawTcp,    // 2
        nullptr,                      // 3
        &tstreamthread::RunRawTcp,    // 4
        &tstreamthread::RunAcStream,  // 5
        nullptr,                      // 6
        nullptr,                      // 7
        &tstreamthread::RunRawTcp,    // 8
        nullptr,                      // 9
        nullptr,                      // 10
        nullptr,                      // 11
        &tstreamthread::RunPushPost,  // 12
        nullptr,                      // 13
        &tstreamthread::RunSession,   // 14
        &tstreamthread::RunSession,   // 15
        &tstreamthread::RunSession,   // 16
        &tstreamthread::RunSession,   // 17
        nullptr,                      // 18
        &tstreamthread::RunSession,   // 19
    };
    constexpr auto kCount = static_cast<std::int32_t>(sizeof kDrivers / sizeof kDrivers[0]);
    if (const TypeDriver* stream = StreamDriverOf(type)) return stream;
    if (const TypeDriver* maker = MakerDriverOf(type)) return maker;
    if (type < 0 || type >= kCount || kDrivers[type] == nullptr) return nullptr;
    return &kDrivers[type];
}

tstreamthread::AfterDriver tstreamthread::EndHttp() {
    if (Terminated() || !camera_.Running) return AfterDriver::kEndAttempt;
    Http().Interrupt();
    if (connected_) Http().Interrupt();
    return AfterDriver::kPause;
}

tstreamthread::AfterDriver tstreamthread::WithWatchdog(void (*driver)(http::DriverHost&)) {
    EnableWatchdog(true);
    try {
        driver(*this);
    } catch (...) {
    }
    EnableWatchdog(false);
    return EndHttp();
}

tstreamthread::AfterDriver tstreamthread::RunPushGet() {
    return WithWatchdog(
        [](http::DriverHost& h) { http::FetchPushStream(h, http::PushKind::kGet); });
}

tstreamthread::AfterDriver tstreamthread::RunPushPost() {
    return WithWatchdog(
        [](http::DriverHost& h) { http::FetchPushStream(h, http::PushKind::kPost); });
}

tstreamthread::AfterDriver tstreamthread::RunAcStream() {
    return WithWatchdog(
        [](http::DriverHost& h) { http::FetchPushStream(h, http::PushKind::kAcStream); });
}

tstreamthread::AfterDriver tstreamthread::RunJpegPull() {
    while (!Terminated() && camera_.Running) {
        EnableWatchdog(true);
        bool again = false;
        try {
            again = http::FetchJpegPull(*this);
        } catch (...) {
        }
        EnableWatchdog(false);
        // A pull that brought no picture waits for the next attempt rather than asking again
        // at once (a refused connection would otherwise be asked thousands of times a second).
        if (!again) break;
    }
    return EndHttp();
}

tstreamthread::AfterDriver tstreamthread::RunStillPictures() {
    return WithWatchdog(&http::FetchImageUrl);
}

tstreamthread::AfterDriver tstreamthread::RunRawTcp() {
    EnableWatchdog(true);
    try {
        rawtcp::RunRawTcpType(*this, settings_->ConnectionType());
    } catch (...) {
    }
    EnableWatchdog(false);
    try {
        connection_->port.Disconnect();
    } catch (...) {
    }
    return AfterDriver::kPause;
}

tstreamthread::AfterDriver tstreamthread::RunSession() {
    // The session types arm the watchdog themselves, around each of their runs.
    try {
        http::RunSessionType(*this, settings_->ConnectionType());
    } catch (...) {
    }
    EnableWatchdog(false);
    return EndHttp();
}

}  // namespace vdl::engine
