// The acquisition thread's adapters for the cameras that send encoded video: the stream
// getters (types 21 to 27) and the stream player (type 13). A getter's packets are recorded on
// its reading thread as they came, or as the getter's own encoder made them from the frames
// (type 27), or kept in the raw-packet buffer while the camera is not recording, so that a
// recording starts at a key frame; nothing there waits for decoding, analysis or the window.
// The decoded pictures of getters and player alike are handed to this thread, which compares,
// shows and keeps the newest one; a picture still waiting when the next one comes is dropped.
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "engine/camera/recordingwindow.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/helpers/terrorlog.h"
#include "engine/settings/tmaincontext.h"
#include "engine/streams/parametersets.h"
#include "engine/streams/streamdecoder.h"
#include "engine/streams/streamurl.h"
#include "engine/streams/tffmpeggetter.h"
#include "engine/streams/trtspgetter.h"
#include "engine/streams/trtspgetterlibx.h"
#include "engine/streams/tsanyoh264getter.h"
#include "platform/datetime.h"
#include "platform/finnish.h"

namespace vdl::engine {

using vdl::platform::ThreadPriority;
using namespace std::chrono_literals;

namespace {

constexpr auto kAdapterSlice = 10ms;
constexpr auto kPlayerSlice = 25ms;

struct Credentials {
    std::string user;
    std::string password;
};

Credentials CameraLogin(const twebcamsettings& s) {
    if (!s.UseLogin()) return {};
    return {s.LoginUser(), s.LoginPassword()};
}

}  // namespace

const tstreamthread::TypeDriver* tstreamthread::StreamDriverOf(std::int32_t type) {
    static const TypeDriver kAsf = &tstreamthread::RunAsfStream;
    static const TypeDriver kSanyo = &tstreamthread::RunSanyoGetter;
    static const TypeDriver kFfmpeg = &tstreamthread::RunFfmpegGetter;
    static const TypeDriver kRtsp = &tstreamthread::RunRtspGetter;
    static const TypeDriver kRtspHttp = &tstreamthread::RunRtspHttpGetter;
    static const TypeDriver kRtspLibx = &tstreamthread::RunRtspLibxGetter;
    switch (type) {
        case 13:
            return &kAsf;
        case 21:
            return &kSanyo;
        case 22:
        case 24:
            return &kFfmpeg;
        case 23:
        case 25:
            return &kRtsp;
        case 26:
            return &kRtspHttp;
        case 27:
            return &kRtspLibx;
        default:
            return nullptr;
    }
}

tstreamthread::AfterDriver tstreamthread::RunSanyoGetter() {
    const auto login = CameraLogin(*settings_);
    auto getter = std::make_unique<tsanyoh264getter>(settings_->Address(), settings_->StreamPath(),
                                                     "http://", login.user, login.password,
                                                     camera_.Index() + 1, &Loop());
    getter->OnCookie = [this](const std::string& cookie) { StoreCookie(cookie); };
    return RunGetter(std::move(getter));
}

tstreamthread::AfterDriver tstreamthread::RunFfmpegGetter() {
    const auto login = CameraLogin(*settings_);
    return RunGetter(std::make_unique<tffmpeggetter>(settings_->Address(), settings_->StreamPath(),
                                                     "http://", login.user, login.password,
                                                     camera_.Index() + 1));
}

tstreamthread::AfterDriver tstreamthread::RunRtspGetter() {
    const auto login = CameraLogin(*settings_);
    return RunGetter(std::make_unique<trtspgetter>(settings_->Address(), settings_->StreamPath(),
                                                   "rtsp://", login.user, login.password,
                                                   camera_.Index() + 1));
}

tstreamthread::AfterDriver tstreamthread::RunRtspHttpGetter() {
    const auto login = CameraLogin(*settings_);
    return RunGetter(std::make_unique<trtspgetter>(settings_->Address(), settings_->StreamPath(),
                                                   "http://", login.user, login.password,
                                                   camera_.Index() + 1));
}

tstreamthread::AfterDriver tstreamthread::RunRtspLibxGetter() {
    const auto login = CameraLogin(*settings_);
    auto getter =
        std::make_unique<trtspgetterlibx>(settings_->Address(), settings_->StreamPath(), "rtsp://",
                                          login.user, login.password, camera_.Index() + 1);
    // A picture the re-encoder refuses records nothing: the log says so, once for each size.
    getter->OnRefusedPicture = [this, name = settings_->Name()](int, const std::string& text) {
        LogRefusedPictureOf(name, text);
    };
    return RunGetter(std::move(getter));
}

std::function<void()> tstreamthread::BeforeDecodeForTests;

tstreamthread::AfterDriver tstreamthread::RunGetter(std::unique_ptr<tstreamgetter> getter) {
    SetPriority(ThreadPriority::kNormal);
    EnableWatchdog(true);
    pipeline_->SetBitmapFrameCounter(FramePipeline::kBitmapLastPictureEvery);
    give_up_ = false;
    getter_slot_.Clear();
    getter->OnFrame = [this](int, const streams::DecodedFrame& frame) { GetterFrame(frame); };
    // What the decoder threads log is fixed here: this thread's settings may change later.
    const std::string url = getter->Scheme() + getter->Host() + "/" + getter->Path();
    getter->OnError = [this, name = settings_->Name(), url](int, const std::string& text) {
        StreamError(text, name, url);
    };
    getter->OnDecodeSkipping = [this, name = settings_->Name(), url](int, const std::string& text) {
        DecodeSkipping(text, name, url);
    };
    getter->BeforeDecode = BeforeDecodeForTests;
    getter->OnPacket = [this](int, std::span<const std::uint8_t> data, bool is_key,
                              const streams::VideoStream& stream) {
        GetterPacket(data, is_key, stream);
    };
    getter_ = std::move(getter);
    try {
        getter_->Start();
    } catch (...) {
        // An input that cannot start leaves the getter idle; the watchdog reconnects.
    }
    // The connection is given up by the watchdog (its flag, set on this thread), not by the
    // camera's connection-lost state, which a frame still on its way could clear again.
    std::uint64_t seen = getter_arrivals_.load();
    while (!Terminated() && !give_up_.load()) {
        WaitPumping(kAdapterSlice);
        const std::uint64_t now = getter_arrivals_.load();
        if (now != seen) {
            seen = now;
            EnableWatchdog(false);
            EnableWatchdog(true);
        }
        if (auto frame = getter_slot_.Take(); frame && !Terminated()) {
            try {
                pipeline_->AnalyseDecodedFrame(*frame, FramePipeline::DecodedRoad::kGetter);
            } catch (...) {
            }
        }
    }
    StopGetters();
    getter_.reset();
    getter_slot_.Clear();
    return AfterDriver::kPause;
}

void tstreamthread::StopGetters() {
    // Only stopped here: the watchdog may fire while the getter is still inside its Start.
    if (getter_ == nullptr) return;
    try {
        getter_->Stop();
    } catch (...) {
    }
}

void tstreamthread::StoreCookie(const std::string& cookie) {
    camera_.SetSessionCookie(cookie);
}

void tstreamthread::GetterFrame(const streams::DecodedFrame& frame) {
    MarkAlive();
    SetConnectionLost(false);
    stream_errors_.Succeeded();
    if (Terminated()) return;
    ++getter_arrivals_;
    getter_slot_.Offer(frame);
}

void tstreamthread::DecodeSkipping(const std::string& text, const std::string& camera_name,
                                   const std::string& url) {
    // Not a failure of the stream: logged for every run, whatever the decoder's failures do.
    context_->ErrorLog.AddLines(
        ErrorLines(vdl::platform::FormatLongTime(vdl::platform::ToLocal(camera_.Clock().Now())),
                   camera_name, text, url));
}

void tstreamthread::StreamError(const std::string& text, const std::string& camera_name,
                                const std::string& url) {
    stream_errors_.Failed(context_->ErrorLog, vdl::platform::ToLocal(camera_.Clock().Now()),
                          camera_name, text, url);
}

void tstreamthread::GetterPacket(std::span<const std::uint8_t> data, bool is_key,
                                 const streams::VideoStream& stream) {
    ++getter_arrivals_;
    // A key frame that needs the stream's out-of-band setup to decode gets it in front.
    std::vector<std::uint8_t> with_setup;
    if (is_key) with_setup = streams::SetupPrefix(stream, data);
    const std::span<const std::uint8_t> packet =
        with_setup.empty() ? data : std::span<const std::uint8_t>(with_setup);

    // The frames' own rule, with the motion of the last analysed frame.
    const bool record = pipeline_->RecordsNow();
    const double now = vdl::platform::ToDateTime(camera_.Clock().Now());
    if (!record) {
        raw_frames_.AddFrame(packet, is_key, now);
        return;
    }
    try {
        auto& writer = camera_.EncodedWriter();
        const std::vector<std::uint8_t> pending = raw_frames_.TakeAll();
        // The packets kept since the last key frame go first, in the same append.
        if (!pending.empty()) writer.WriteText(pending);
        writer.WritePacket(packet, is_key, now);
    } catch (...) {
        // This packet is lost; the next one tries again.
    }
}

// ---- The stream player (type 13) ----------------------------------------------------------

tstreamthread::AfterDriver tstreamthread::RunAsfStream() {
    SetPriority(ThreadPriority::kNormal);
    EnableWatchdog(true);
    pipeline_->SetBitmapFrameCounter(FramePipeline::kBitmapLastPictureEvery);
    MarkAlive();
    if (!camera_.Running || Terminated()) return AfterDriver::kPause;
    give_up_ = false;
    const auto login = CameraLogin(*settings_);
    streams::FrameSlot slot;
    streams::StreamDecoder player;
    streams::StreamDecoder::Input input;
    input.url = streams::AsfStreamUrl(settings_->Address(), settings_->StreamPath(), login.user,
                                      login.password);
    input.options.emplace_back("rw_timeout", "10000000");
    const std::string url = "http://" + settings_->Address() + "/" + settings_->StreamPath();
    input.errors = [this, url, name = settings_->Name()](const std::string& text) {
        StreamError(text, name, url);
    };
    player.Start(std::move(input),
                 [this, &slot](const streams::DecodedFrame& frame) {
                     MarkAlive();
                     SetConnectionLost(false);
                     stream_errors_.Succeeded();
                     slot.Offer(frame);
                 },
                 {});
    while (!give_up_.load() && !Terminated() && camera_.Running) {
        Wait(kPlayerSlice);
        if (auto frame = slot.Take()) {
            EnableWatchdog(false);
            try {
                pipeline_->AnalyseDecodedFrame(*frame, FramePipeline::DecodedRoad::kBitmap);
                if (!Terminated()) PaceFrame();
            } catch (...) {
            }
            EnableWatchdog(true);
        }
        PumpMessages(std::chrono::milliseconds(0));
    }
    player.Stop();
    return AfterDriver::kPause;
}

}  // namespace vdl::engine
