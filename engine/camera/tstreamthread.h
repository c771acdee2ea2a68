#pragma once
// The acquisition thread of a camera. It runs connection attempts one after another until it
// is told to stop: an attempt creates the connection's objects (an HTTP client, a TCP
// client, the frame buffer and the watchdog), runs the driver of the camera's connection
// type until the connection ends, pauses five seconds and frees the objects. The driver cuts
// the received data into frames and hands each one to the thread's frame road.
//
// The camera owns the thread (through AcquisitionThread) and joins it; the thread never frees
// itself. Its HTTP and TCP clients and its watchdog live on the thread and are touched only
// there: a stop from another thread sets the terminate flag and wakes the thread, which then
// ends its running request itself within a few loop slices.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/camera/acquisitionthread.h"
#include "engine/camera/framepipeline.h"
#include "engine/http/driverhost.h"
#include "engine/maker/makerhost.h"
#include "engine/streams/frameslot.h"
#include "engine/streams/streamerrorlog.h"
#include "engine/streams/trawframesbuffer.h"
#include "engine/streams/tstreamgetter.h"
#include "platform/thread/td5thread.h"

namespace vdl::platform {
class HttpClient;
class TcpClient;
class WorkerTimer;
}  // namespace vdl::platform

namespace vdl::engine {

class tmaincontext;

class tstreamthread final : public vdl::platform::Td5Thread,
                            public AcquisitionThread,
                            public PipelineThread,
                            public http::DriverHost,
                            public maker::MakerHost {
  public:
    // A connection silent this long is given up.
    static constexpr int kWatchdogMs = 25000;
    // The pause between two attempts: this many steps of kReconnectStepMs.
    static constexpr int kReconnectSteps = 5;
    static constexpr int kReconnectStepMs = 1000;
    // How long a running request may go on once the thread is told to stop.
    static constexpr std::chrono::milliseconds kStopGrace{50};

    // Tests shorten the watchdog and the reconnect pause; threads made afterwards use them.
    static std::atomic<int> WatchdogIntervalMs;
    static std::atomic<int> ReconnectStepMs;

    // Main thread. Created suspended, at its final priority (PriorityFor) and named after the
    // camera and its role ("cam001 acq").
    tstreamthread(twebcam& camera, AcquisitionRole role);

    // Normal for the stream getters, one below normal for every other driver and role.
    static int PriorityFor(const twebcamsettings& settings, AcquisitionRole role);
    ~tstreamthread() override;

    // The factory the camera manager gives its cameras.
    static AcquisitionThreadFactory Factory();

    // ---- AcquisitionThread ----
    void Start() override;
    void RequestStop(bool resume_if_suspended) override;
    void Join() override;
    bool Finished() const override { return Td5Thread::Finished(); }
    bool Suspended() const override { return Td5Thread::Suspended(); }
    void Resume() override { Td5Thread::Resume(); }
    void ReportStatus(int code) override;

    // ---- PipelineThread and DriverHost ----
    bool Terminated() const override { return Td5Thread::Terminated(); }
    bool GiveUp() const override { return give_up_.load(); }
    void SuspendSelf() override;
    void WaitPumping(std::chrono::milliseconds ms) override;
    void Synchronize(const std::function<void()>& fn) override { Td5Thread::Synchronize(fn); }

    twebcam& Camera() override { return camera_; }
    const twebcamsettings& Settings() const override { return *settings_; }
    const http::RequestEnvironment& Environment() const override { return environment_; }
    // A give-up wakes the thread's loop, so a wait sees it at once from any thread.
    void SetGiveUp(bool v) override {
        give_up_ = v;
        if (v) Loop().Wake();
    }
    void MarkAlive() override;
    vdl::platform::HttpClient& Http() override;
    std::vector<std::uint8_t>& FrameStream() override { return frame_stream_; }
    std::int32_t ExpectedLength() const override { return expected_length_; }
    void SetExpectedLength(std::int32_t v) override { expected_length_ = v; }
    void EnableWatchdog(bool on) override;
    void HeaderReceived(const std::string& name, const std::string& value) override;
    void HttpConnected() override { connected_ = true; }
    void HttpDisconnected() override { connected_ = false; }
    void PaceFrame() override;
    void AnalyseJpegFrame() override;
    void PassJpegFrame() override;
    void SetConnectionLost(bool lost) override;
    void LogFetchError(const std::string& message) override;
    void Wait(std::chrono::milliseconds ms) override;
    vdl::platform::TcpClient& Port() override;
    void PumpOnce(std::chrono::milliseconds max_wait) override { PumpMessages(max_wait); }
    vdl::platform::WorkerLoop& ThreadLoop() override { return Loop(); }
    std::string& LoginCookie() override { return login_cookie_; }
    // ---- MakerHost ----
    void AnalyseBitmapFrame() override;
    void AnalyseDibFrame() override;
    void AnalyseBitmapPicture(const streams::DecodedFrame& frame) override;
    void StartBitmapConnection() override;
    void LogMakerError(const std::string& message) override;
    void LogRefusedPicture(const std::string& message) override;

    // The three lines of an error-log entry.
    // Runs on every getter's decoding thread before each packet is decoded: the tests hold
    // decoding back with it. Set before the camera starts.
    static std::function<void()> BeforeDecodeForTests;

    static std::vector<std::string> ErrorLines(const std::string& time_text,
                                               const std::string& camera_name,
                                               const std::string& message, const std::string& url);

    bool PreviewMode() const { return role_.preview; }
    bool AlarmRecordingMode() const { return role_.alarm_recording; }
    FramePipeline& Pipeline() { return *pipeline_; }

  protected:
    void Execute() override;

  private:
    struct Connection;
    enum class AfterDriver { kPause, kEndAttempt };
    using TypeDriver = AfterDriver (tstreamthread::*)();

    void RunConnection();
    void RunPreview();
    AfterDriver Dispatch();
    void ReconnectPause();
    void WatchdogTimer();
    // "HTTP end": after the driver, unless stopped, make sure its request is over.
    AfterDriver EndHttp();
    AfterDriver WithWatchdog(void (*driver)(http::DriverHost&));

    // One function per connection type; types without one here run nothing.
    static const TypeDriver* DriverOf(std::int32_t type);
    AfterDriver RunPushGet();
    AfterDriver RunPushPost();
    AfterDriver RunAcStream();
    AfterDriver RunJpegPull();
    AfterDriver RunStillPictures();
    AfterDriver RunRawTcp();
    AfterDriver RunSession();

    // The maker libraries, controls and capture devices (types 3, 6, 7, 9, 10, 11, 18, 20).
    static const TypeDriver* MakerDriverOf(std::int32_t type);
    AfterDriver RunZorDriver();
    AfterDriver RunVitaminDriver();
    AfterDriver RunUnifiedDriver();
    AfterDriver RunCaptureDevice();
    // Normal priority, the watchdog armed and the bitmap counter at 30 around driver.
    AfterDriver WithNormalPriority(void (*driver)(maker::MakerHost&));
    bool maker_error_logged_ = false;

    // The stream getters and the stream player (types 13, 21 to 27).
    static const TypeDriver* StreamDriverOf(std::int32_t type);
    AfterDriver RunAsfStream();
    AfterDriver RunSanyoGetter();
    AfterDriver RunFfmpegGetter();
    AfterDriver RunRtspGetter();
    AfterDriver RunRtspHttpGetter();
    AfterDriver RunRtspLibxGetter();
    // Runs the getter until the thread is terminated or the watchdog gives the connection up.
    AfterDriver RunGetter(std::unique_ptr<tstreamgetter> getter);
    // The getter's events. A frame (decoding thread) waits in getter_slot_ for this thread,
    // which compares, shows and keeps it; a packet (reading thread) is recorded at once.
    void GetterFrame(const streams::DecodedFrame& frame);
    // The first skip of a run of skipped decodes: one entry in the error log.
    void DecodeSkipping(const std::string& text, const std::string& camera_name,
                        const std::string& url);
    // A failure of a stream decoder (getter or player): the first of a run goes to the error
    // log, with the stream's address (without its login); a decoded frame ends the run.
    void StreamError(const std::string& text, const std::string& camera_name,
                     const std::string& url);
    // LogRefusedPicture with the camera's name fixed by the caller: any thread.
    void LogRefusedPictureOf(const std::string& camera_name, const std::string& message);
    void GetterPacket(std::span<const std::uint8_t> data, bool is_key,
                      const streams::VideoStream& stream);
    void StoreCookie(const std::string& cookie);
    // Stops the running getter, if any (its threads end and are joined).
    void StopGetters();

    // The running getter: created, stopped and freed on this thread only.
    std::unique_ptr<tstreamgetter> getter_;
    // Frames and packets the getter delivered; the adapter's loop re-arms the watchdog when it
    // grows. Packets count: a camera whose pictures are not decoded for a while (decoding fell
    // behind) is still sending, and its recording goes on.
    std::atomic<std::uint64_t> getter_arrivals_{0};
    // The newest decoded picture of the getter that this thread has not taken yet.
    streams::FrameSlot getter_slot_;
    // Packets since the last key frame while not recording (the getter's reading thread).
    trawframesbuffer raw_frames_;
    // The run of stream decoder failures, over every connection of this thread.
    StreamErrorLog stream_errors_;

    twebcam& camera_;
    const AcquisitionRole role_;
    tmaincontext* context_;
    std::string affiliate_browser_;
    const int watchdog_ms_;
    const int reconnect_step_ms_;
    std::unique_ptr<FramePipeline> pipeline_;

    // The current attempt (this thread only).
    std::shared_ptr<const twebcamsettings> settings_;
    http::RequestEnvironment environment_;
    Connection* connection_ = nullptr;
    std::vector<std::uint8_t> frame_stream_;
    std::int32_t expected_length_ = 0;
    bool connected_ = false;
    std::string login_cookie_;
    std::atomic<bool> give_up_{false};
};

}  // namespace vdl::engine
