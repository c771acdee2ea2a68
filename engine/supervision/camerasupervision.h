#pragma once
// Supervision of the camera threads, on the main window's side. A camera thread suspends
// itself after every frame and goes on only when the kick timer resumes it, so the main
// thread's pace bounds the cameras' pace. Every 3 s the auto-tune tick measures the overall
// frame rate, shows it when the operator wants it, and moves the shared pacing delay so that
// the machine keeps its target share of idle capacity; the idle meter thread supplies that
// measurement.
//
// Both timers run on the main thread. Each stops itself while its tick runs (so ticks never
// overlap), swallows whatever the tick throws, and starts again on every way out, so a failing
// tick never stops supervision.
#include <functional>
#include <optional>
#include <string>

#include <QTimer>

#include "engine/supervision/idlemeter.h"
#include "engine/settings/tmaincontext.h"
#include "platform/clock.h"
#include "platform/guard.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

// What supervision needs of the camera manager.
struct CameraThreadsControl {
    virtual ~CameraThreadsControl() = default;
    // Resumes every running camera's suspended acquisition thread (the manager itself skips
    // the types that pace themselves and does nothing while a start-all or stop-all runs).
    virtual void ResumeSuspendedThreads() = 0;
    virtual int RunningCount() const = 0;
};

class CameraSupervision {
  public:
    static constexpr int kKickIntervalMs = 1;
    static constexpr int kAutoTuneIntervalMs = 3000;

    // The auto-tune timer runs from creation (its first tick, about 3 s later, sets the pacing
    // delay to 200); the kick timer waits until start-up enables it. The frame-rate display
    // starts as CONFIG stored it.
    CameraSupervision(tmaincontext& context, CameraThreadsControl& cameras,
                      vdl::platform::Clock& clock = vdl::platform::SystemClock());
    ~CameraSupervision();
    CameraSupervision(const CameraSupervision&) = delete;
    CameraSupervision& operator=(const CameraSupervision&) = delete;

    QTimer& kickthreadstimer() { return kick_timer_; }
    QTimer& autotunetimer() { return autotune_timer_; }

    // The timer handlers; public so a test can tick them without waiting.
    void kickthreadstimerTimer();
    void autotunetimerTimer();

    // The frame-rate display command: toggles the display and stores the choice in CONFIG.
    // The operator password gate is the caller's.
    void OverallFramesPerSecOFPS1Click();
    bool OverallFramesPerSecOFPS1Checked() const { return ofps_checked_; }

    // The idle meter. Start does nothing while it runs; Stop ends and joins it (within about
    // one yield round and a loop slice).
    void StartIdleMeter();
    void StopIdleMeter();
    bool IdleMeterRunning() const { return idle_meter_ != nullptr; }

    // Shows the overall frame-rate text (the status label ofpslabel).
    std::function<void(const std::string&)> OnOfpsText;
    // Receives the message of a tick that failed; the tick itself has been swallowed.
    vdl::platform::ErrorSink OnTickError;

  private:
    void AutoTune();

    tmaincontext& context_;
    CameraThreadsControl& cameras_;
    vdl::platform::Clock& clock_;
    QTimer kick_timer_;
    QTimer autotune_timer_;
    bool ofps_checked_ = false;
    // The last tick on the monotonic clock: a wall clock set back or forward between two
    // ticks must not show a negative rate or count as a late tick.
    std::optional<vdl::platform::Clock::MonoTime> last_tick_;
    vdl::platform::OwnedThread<IdleMeterThread> idle_meter_;
};

}  // namespace vdl::engine
