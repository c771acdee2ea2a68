#pragma once
// Supervision of the camera threads, on the main window's side. A camera thread suspends
// itself after every frame and posts a kick request (tmaincontext::Kick); it goes on only
// when the main loop serves the request and resumes it, so the main thread's pace bounds the
// cameras' pace, and a station whose cameras deliver nothing is never woken for them. Every 3 s the auto-tune tick measures the overall
// frame rate, shows it when the operator wants it, and moves the shared pacing delay so that
// the machine keeps its target share of idle capacity; the idle meter thread supplies that
// measurement.
//
// The kick and the auto-tune timer run on the main thread. The timer stops itself while its
// tick runs (so ticks never overlap); both swallow whatever they throw, so a failing kick or
// tick never stops supervision.
#include <functional>
#include <optional>
#include <string>

#include <QObject>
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
    static constexpr int kAutoTuneIntervalMs = 3000;

    // The auto-tune timer runs from creation (its first tick, about 3 s later, sets the pacing
    // delay to 200); the kick waits until start-up enables it. The frame-rate display starts
    // as CONFIG stored it.
    CameraSupervision(tmaincontext& context, CameraThreadsControl& cameras,
                      vdl::platform::Clock& clock = vdl::platform::SystemClock());
    ~CameraSupervision();
    CameraSupervision(const CameraSupervision&) = delete;
    CameraSupervision& operator=(const CameraSupervision&) = delete;

    // The kick of the parked camera threads: start-up enables it, the close disables it.
    void SetKickEnabled(bool on);
    bool KickEnabled() const;
    QTimer& autotunetimer() { return autotune_timer_; }

    // The handlers; public so a test can run them without waiting. kickthreads serves one
    // kick request: it resumes every parked camera thread.
    void kickthreads();
    void autotunetimerTimer();

    // The frame-rate display command: toggles the display and stores the choice in CONFIG.
    // The operator password gate is the caller's.
    void OverallFramesPerSecOFPS1Click();
    bool OverallFramesPerSecOFPS1Checked() const { return ofps_checked_; }

    // The idle meter. Start does nothing while it runs; Stop ends and joins it (within about
    // one yield round and a loop slice, beginning no further pause).
    void StartIdleMeter();
    void StopIdleMeter();
    bool IdleMeterRunning() const { return idle_meter_ != nullptr; }
    // Pauses the last stopped meter began after it was told to stop (0 or 1 when prompt).
    int IdleMeterPausesAfterStop() const { return pauses_after_stop_; }

    // Shows the overall frame-rate text (the status label ofpslabel).
    std::function<void(const std::string&)> OnOfpsText;
    // Receives the message of a tick that failed; the tick itself has been swallowed.
    vdl::platform::ErrorSink OnTickError;

  private:
    void AutoTune();

    tmaincontext& context_;
    CameraThreadsControl& cameras_;
    vdl::platform::Clock& clock_;
    // Lives on the main thread: the kick requests are queued calls to it, dropped with it.
    QObject kick_receiver_;
    QTimer autotune_timer_;
    bool ofps_checked_ = false;
    // The last tick on the monotonic clock: a wall clock set back or forward between two
    // ticks must not show a negative rate or count as a late tick.
    std::optional<vdl::platform::Clock::MonoTime> last_tick_;
    vdl::platform::OwnedThread<IdleMeterThread> idle_meter_;
    int pauses_after_stop_ = 0;
};

}  // namespace vdl::engine
