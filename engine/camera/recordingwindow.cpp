/*
 * Decides what starting a camera sets going, and keeps the open or closed state that tells whether
 * a frame is recorded. PlanStart only fills in a plan; the caller acts on it. Holding the
 * recording or arming the timer opens the window, and firing closes it. The mode and open flag are
 * atomic for per-frame reads, but the deadline is not, so timer calls need a single thread.
 */
#include "engine/camera/recordingwindow.h"

#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

std::uint8_t NormalRecordMode(int mode) {
    switch (mode) {
        case kModeRecordAll:
        case kModeNoMotion:
        case kModeMotion:
        case kModeMonitor:
            return static_cast<std::uint8_t>(mode);
        default:
            return kModeMonitor;
    }
}

std::uint8_t EffectiveStartMode(int mode, std::uint8_t record_mode, bool running,
                                std::uint8_t current_mode) {
    // Codes 1 and 2 are resolved first; NormalRecordMode would turn both into 255.
    if (mode == kStartRecordMode) return NormalRecordMode(record_mode);
    if (mode == kStartModeKeep) return running ? current_mode : NormalRecordMode(record_mode);
    return NormalRecordMode(mode);
}

StartPlan PlanStart(const twebcamsettings& settings, int mode, bool running,
                    std::uint8_t current_mode) {
    StartPlan plan;
    plan.enabled = settings.Enabled();
    if (!plan.enabled) {
        plan.effective_mode = current_mode;
        return plan;
    }
    plan.effective_mode = EffectiveStartMode(mode, settings.RecordMode(), running, current_mode);
    plan.first_start = !running;
    // A running camera gets only its mode; the thread and buffer flags stay false.
    if (!plan.first_start) return plan;
    // Motion mode asks for the buffer even with zero pre-alarm seconds.
    plan.prebuffer = plan.effective_mode == kModeMotion ||
                     (plan.effective_mode == kModeNoMotion && settings.PreAlarmSeconds() > 0);
    plan.port_listener = settings.PortMode() != 0 && plan.effective_mode == kModeMotion;
    plan.preview_thread = plan.port_listener && settings.MonitorWithoutMotion();
    plan.acquisition_thread = !plan.port_listener;
    plan.ftp_thread = settings.PeriodicFtp();
    return plan;
}

std::optional<RecordingWindow::Ms> RecordingWindow::StartPostAlarmTimer(
    std::int32_t post_alarm_seconds) {
    if (post_alarm_seconds <= 0) {
        // Nothing to wait for; with no post-alarm time there is no alarm recording to end.
        PostAlarmTimerFired(post_alarm_seconds, 0);
        return std::nullopt;
    }
    // Widened before multiplying: 3,000,000 seconds make 3,000,000,000 ms, too many for 32 bits.
    const Ms interval(static_cast<std::int64_t>(post_alarm_seconds) * 1000);
    deadline_ = clock_.Monotonic() + interval;
    open_ = true;
    return interval;
}

void RecordingWindow::HoldRecording() {
    deadline_.reset();
    open_ = true;
}

bool RecordingWindow::PostAlarmTimerFired(std::int32_t post_alarm_seconds, std::int32_t port_mode) {
    // Closes the window whatever the arguments; they only shape the result: 10 seconds with port
    // mode 1 gives true, with port mode 0 false.
    deadline_.reset();
    open_ = false;
    return post_alarm_seconds > 0 && port_mode != 0;
}

bool RecordingWindow::ShouldRecordFrame() const {
    switch (mode_.load()) {
        case kModeRecordAll:
            return true;
        case kModeNoMotion:
        case kModeMotion:
            return open_.load();
        default:
            return false;
    }
}

}  // namespace vdl::engine
