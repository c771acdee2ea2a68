#pragma once
// The arithmetic of camera pacing, kept free of timers and threads so it can be checked case
// by case: the wait of a camera thread after each frame, and one step of the auto-tune that
// every 3 s moves the shared pacing delay towards the idle-capacity target.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vdl::engine {

// The wait of a camera thread once the kick has resumed it after a frame. The shared
// pacing delay counts only while auto-tune is on: then the greater of it and the camera's own
// frame pause plus the program-wide extra pause; with auto-tune off only the frame pause plus
// the extra pause. Never negative (0 means no wait). Computed in 64 bits: a frame pause near
// the int32 limit plus the extra pause must not wrap into a negative, i.e. zero, wait.
std::chrono::milliseconds PacingWait(bool auto_tune_off, std::int32_t pacing_delay,
                                     std::int32_t frame_pause, std::int32_t extra_pause);

// What one auto-tune tick sees.
struct AutoTuneInput {
    bool first_tick = false;     // no tick yet since start
    double elapsed_seconds = 0;  // since the last tick, measured on the monotonic clock
    std::int32_t frame_count = 0;
    bool show_ofps = false;  // the frame-rate display is on
    bool auto_tune_off = false;
    std::int32_t idle_count = 0;
    std::int32_t idle_max = 0;
    std::uint8_t idle_target = 0;  // as stored; outside 40..90 it is repaired to 44
    int running_count = 0;         // cameras running
    std::int32_t pacing_delay = 0;
};

// What the tick does with it.
struct AutoTuneResult {
    std::int32_t pacing_delay = 0;             // unchanged unless the tick adjusted it
    bool measured = false;                     // the frame count was used up: clear it
    bool stamp = false;                        // the tick counts: store now as the last tick time
    std::optional<std::uint8_t> store_target;  // a repaired idle target to store
    std::optional<std::string> label;          // new text of the frame-rate label
};

// The first tick only starts the clock and sets the delay to 200. Later ticks show the rate
// and, with auto-tune on, an idle measurement and a camera running, add the shortfall of idle
// capacity in percentage points (rounded, halves to even) plus 15 ms per second of a late tick
// (10..200) to the delay, which stays within 10..500.
//
// Two cases end the tick without a change: no elapsed time (nothing to divide the frames by;
// the frames stay counted for the next tick), and no idle measurement yet (greatest idle count
// 0: no division by it, and the idle target is left as stored).
AutoTuneResult AutoTuneStep(const AutoTuneInput& in);

// Delphi's general number format (FloatToStrF with ffGeneral) with the Finnish decimal comma:
// precision significant digits, rounded half away from zero; trailing zeros and a bare comma
// dropped; fixed notation while the integer part has at most precision digits and the value
// is at least 0.0001, else scientific with an unpadded exponent that carries a sign only when
// negative: 50 "50", 12.333 "12,3", 0.6667 "0,667", 1234 "1,23E3", 999.7 "1E3", 0.00001234
// "1,23E-5".
std::string FormatGeneral(double value, int precision);

// The text of the overall frame-rate label: the rate with 3 significant digits and "FPS"
// right after it ("50FPS", "12,3FPS").
std::string OfpsText(double frames_per_second);

}  // namespace vdl::engine
