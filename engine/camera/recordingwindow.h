#pragma once
// A camera's recording mode and recording window, without its timers: the camera wires the
// post-alarm timer to this state and asks it, for every frame, whether to record.
//
// Modes: 0 record every frame, 253 record while there is no motion, 254 record on motion,
// 255 monitor only. Start also takes 1 (the record's mode) and 2 (the record's mode unless
// the camera already runs, which keeps its mode).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace vdl::engine {

class twebcamsettings;

inline constexpr std::uint8_t kModeRecordAll = 0;
inline constexpr std::uint8_t kModeNoMotion = 253;
inline constexpr std::uint8_t kModeMotion = 254;
inline constexpr std::uint8_t kModeMonitor = 255;
// What Start also takes: the record's mode, or the record's mode unless the camera runs.
inline constexpr int kStartRecordMode = 1;
inline constexpr int kStartModeKeep = 2;

// A recording mode the camera can be in. Any other value (a damaged record, a mode number
// from a client that no part of the station knows) becomes monitor only: it shows pictures
// and records nothing, rather than leaving a mode in force that nothing understands.
std::uint8_t NormalRecordMode(int mode);

// The mode Start puts in force: 1 the record's mode; 2 the record's mode for a stopped
// camera, the current mode for a running one; 0, 253, 254, 255 as given.
std::uint8_t EffectiveStartMode(int mode, std::uint8_t record_mode, bool running,
                                std::uint8_t current_mode);

// What Start does once the mode is known.
struct StartPlan {
    bool enabled = false;  // false: Start stops before the mode step, nothing changes
    std::uint8_t effective_mode = kModeMonitor;
    bool first_start = false;     // false for a running camera: only bitmaps, status and mode
    bool prebuffer = false;       // a pre-alarm buffer of PreAlarmSeconds
    bool port_listener = false;   // port mode on motion: listen, no acquisition thread
    bool preview_thread = false;  // with a port listener, when MonitorWithoutMotion is set
    bool acquisition_thread = false;
    bool ftp_thread = false;
};
StartPlan PlanStart(const twebcamsettings& settings, int mode, bool running,
                    std::uint8_t current_mode);

class RecordingWindow {
  public:
    using Ms = std::chrono::milliseconds;

    RecordingWindow(const vdl::platform::Clock& clock, std::uint8_t mode)
        : clock_(clock), mode_(NormalRecordMode(mode)) {}

    std::uint8_t EffectiveMode() const { return mode_.load(); }
    // Sets the mode as given (the patrol saves and restores it); unknown values as above.
    void SetEffectiveMode(int mode) { mode_ = NormalRecordMode(mode); }

    bool Open() const { return open_.load(); }

    // Motion has ended: keep recording for the post-alarm time. With no post-alarm time the
    // window closes at once. Returns the interval to (re)start the post-alarm timer with, or
    // nullopt when the timer is to stay off.
    std::optional<Ms> StartPostAlarmTimer(std::int32_t post_alarm_seconds);
    // Motion goes on: the window stays open and the post-alarm timer stops.
    void HoldRecording();
    // The post-alarm time has passed: the window closes. True when the camera must also end
    // its port-triggered alarm recording (a post-alarm time was set and port mode is on).
    bool PostAlarmTimerFired(std::int32_t post_alarm_seconds, std::int32_t port_mode);

    bool TimerArmed() const { return deadline_.has_value(); }
    // True once the armed post-alarm time has passed on the monotonic clock.
    bool TimerDue() const { return deadline_ && clock_.Monotonic() >= *deadline_; }

    // Whether the current frame belongs in the recording.
    bool ShouldRecordFrame() const;

  private:
    const vdl::platform::Clock& clock_;
    // Read for every frame; written on the main thread.
    std::atomic<std::uint8_t> mode_;
    std::atomic<bool> open_{false};
    std::optional<vdl::platform::Clock::MonoTime> deadline_;
};

}  // namespace vdl::engine
