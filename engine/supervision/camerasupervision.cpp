#include "engine/supervision/camerasupervision.h"

#include <chrono>

#include "engine/supervision/pacing.h"
#include "platform/datetime.h"

namespace vdl::engine {

namespace {

// Stops a timer for the length of a tick and starts it again however the tick ends.
class PausedTimer {
  public:
    explicit PausedTimer(QTimer& timer) : timer_(timer) { timer_.stop(); }
    ~PausedTimer() { timer_.start(); }
    PausedTimer(const PausedTimer&) = delete;
    PausedTimer& operator=(const PausedTimer&) = delete;

  private:
    QTimer& timer_;
};

}  // namespace

CameraSupervision::CameraSupervision(tmaincontext& context, CameraThreadsControl& cameras,
                                     vdl::platform::Clock& clock)
    : context_(context), cameras_(cameras), clock_(clock) {
    ofps_checked_ = context_.Config.ShowOfps();

    // A parked camera thread queues the kick on the main loop; the loop runs it as soon as
    // it gets to it, without a timer's polling.
    context_.Kick.Connect([this] {
        QMetaObject::invokeMethod(&kick_receiver_, [this] { kickthreads(); },
                                  Qt::QueuedConnection);
    });

    autotune_timer_.setInterval(kAutoTuneIntervalMs);
    QObject::connect(&autotune_timer_, &QTimer::timeout, &autotune_timer_,
                     [this] { autotunetimerTimer(); });
    autotune_timer_.start();
}

CameraSupervision::~CameraSupervision() {
    context_.Kick.SetEnabled(false);
    context_.Kick.Connect({});
    autotune_timer_.stop();
    StopIdleMeter();
}

void CameraSupervision::SetKickEnabled(bool on) {
    context_.Kick.SetEnabled(on);
}

bool CameraSupervision::KickEnabled() const {
    return context_.Kick.Enabled();
}

void CameraSupervision::kickthreads() {
    // Cleared first: a thread that parks from here on posts a request of its own.
    context_.Kick.Served();
    // Held by a start-all or stop-all: its release posts a request of its own.
    if (!context_.Kick.SweepsFree()) return;
    vdl::platform::GuardTimer([this] { cameras_.ResumeSuspendedThreads(); }, OnTickError);
}

void CameraSupervision::autotunetimerTimer() {
    PausedTimer paused(autotune_timer_);
    vdl::platform::GuardTimer([this] { AutoTune(); }, OnTickError);
}

void CameraSupervision::AutoTune() {
    const auto now = clock_.Monotonic();
    AutoTuneInput in;
    in.first_tick = context_.LastTuneTime == 0 || !last_tick_;
    if (!in.first_tick) {
        in.elapsed_seconds = std::chrono::duration<double>(now - *last_tick_).count();
        in.frame_count = context_.FrameCount.load();
        in.show_ofps = ofps_checked_;
        in.auto_tune_off = context_.Config.NoAutoTune() != 0;
        in.idle_count = context_.IdleCount.load(std::memory_order_relaxed);
        in.idle_max = context_.IdleMax.load(std::memory_order_relaxed);
        in.idle_target = context_.Config.StoredCpuTarget();
        // Asked only when the answer can matter, as the tick has always done.
        if (!in.auto_tune_off && in.idle_max > 0) in.running_count = cameras_.RunningCount();
    }
    in.pacing_delay = context_.PacingDelay.load();

    const AutoTuneResult out = AutoTuneStep(in);
    // Frames that arrived while the tick ran belong to the next one: take away only those
    // measured.
    if (out.measured) context_.FrameCount.fetch_sub(in.frame_count);
    if (out.label && OnOfpsText) OnOfpsText(*out.label);
    if (out.stamp) {
        last_tick_ = now;
        context_.LastTuneTime = vdl::platform::ToDateTime(clock_.Now());
    }
    if (out.store_target) context_.Config.SetCpuTarget(*out.store_target);
    if (out.pacing_delay != in.pacing_delay) context_.PacingDelay.store(out.pacing_delay);
}

void CameraSupervision::OverallFramesPerSecOFPS1Click() {
    ofps_checked_ = !ofps_checked_;
    context_.Config.SetShowOfps(ofps_checked_);
}

void CameraSupervision::StartIdleMeter() {
    if (idle_meter_) return;
    auto meter =
        vdl::platform::MakeOwnedThread<IdleMeterThread>(context_.IdleCount, context_.IdleMax);
    meter->Resume();
    idle_meter_ = std::move(meter);
}

void CameraSupervision::StopIdleMeter() {
    if (!idle_meter_) return;
    idle_meter_->Terminate();
    const int begun = idle_meter_->PausesBegun();
    idle_meter_->WaitFor();
    pauses_after_stop_ = idle_meter_->PausesBegun() - begun;
    idle_meter_.reset();
}

}  // namespace vdl::engine
