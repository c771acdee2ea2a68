/*
 * Computes how long a camera thread waits after a frame and how the shared delay behind that wait
 * is adjusted, and formats the measured frame rate. Nothing is kept between calls: AutoTuneStep
 * reads one set of counters and answers with new values plus flags that tell what to store or
 * clear. The delay therefore carries from one tick to the next only through pacing_delay, which is
 * an input of both AutoTuneStep and PacingWait. The rate goes through OfpsText to FormatGeneral,
 * which works on decimal digits instead of the binary value.
 */
#include "engine/supervision/pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/settings/tconfigrec.h"

namespace vdl::engine {

namespace {

constexpr std::int32_t kFirstTickDelay = 200;
constexpr std::int32_t kMinDelay = 10;
constexpr std::int32_t kMaxDelay = 500;
// A tick later than this shows an overloaded main thread: 15 ms of delay per elapsed second.
constexpr double kLateAfterSeconds = 3.05;
constexpr double kLateMsPerSecond = 15;
constexpr std::int64_t kMinLate = 10;
constexpr std::int64_t kMaxLate = 200;

// Round to nearest, halves to the even neighbour, whatever the FPU's rounding mode.
std::int64_t RoundHalfEven(double x) {
    const double lower = std::floor(x);
    // 2.5 has the even floor 2 and stays 2, while 3.5 becomes 4. For -2.5 the floor is -3 and fmod
    // gives -1, so the test must be against 0, not for 1; the result is -2.
    const double diff = x - lower;
    double r = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0)) r = lower + 1;
    // Casting a double outside the int64 range is undefined, so the value is first held inside
    // 2^63, about 9.22e18.
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(r, -kLimit, kLimit));
}

}  // namespace

std::chrono::milliseconds PacingWait(bool auto_tune_off, std::int32_t pacing_delay,
                                     std::int32_t frame_pause, std::int32_t extra_pause) {
    std::int64_t wait = std::int64_t{frame_pause} + extra_pause;
    if (!auto_tune_off) wait = std::max<std::int64_t>(wait, pacing_delay);
    wait = std::clamp<std::int64_t>(wait, 0, std::numeric_limits<std::int32_t>::max());
    return std::chrono::milliseconds(wait);
}

AutoTuneResult AutoTuneStep(const AutoTuneInput& in) {
    AutoTuneResult out;
    out.pacing_delay = in.pacing_delay;
    // There is no earlier tick to measure from, so elapsed_seconds is not read; measured stays
    // false and the frames counted so far are kept.
    if (in.first_tick) {
        out.stamp = true;
        out.pacing_delay = kFirstTickDelay;
        return out;
    }
    // Written as a negated comparison so that NaN is caught too. stamp stays false, so the next
    // tick still measures from the earlier time.
    if (!(in.elapsed_seconds > 0) || !std::isfinite(in.elapsed_seconds)) return out;

    std::int64_t late = 0;
    if (in.elapsed_seconds > kLateAfterSeconds) {
        // A tick after 4 s adds 60 ms; from about 13.3 s on the cap of 200 holds.
        late = std::clamp(RoundHalfEven(kLateMsPerSecond * in.elapsed_seconds), kMinLate, kMaxLate);
    }
    const double rate = in.frame_count / in.elapsed_seconds;
    out.measured = true;
    if (in.show_ofps) out.label = OfpsText(rate);
    out.stamp = true;

    if (in.auto_tune_off) return out;
    if (in.idle_max <= 0) return out;
    const double idle_percent = in.idle_count * 100.0 / in.idle_max;

    const std::uint8_t target = tconfigrec::EffectiveCpuTarget(in.idle_target);
    // Comes before the test for running cameras, so a bad target is repaired even when none runs.
    if (target != in.idle_target) out.store_target = target;

    if (in.running_count == 0) return out;
    // With a delay of 200, target 60, 45 % idle and a tick after 4 s: 200 + 15 + 60 = 275. At 80 %
    // idle and on time it falls to 180.
    const std::int64_t delay =
        std::int64_t{in.pacing_delay} + RoundHalfEven(target - idle_percent) + late;
    out.pacing_delay = static_cast<std::int32_t>(
        delay < kMinDelay ? kMinDelay : (delay >= kMaxDelay ? kMaxDelay : delay));
    return out;
}

std::string FormatGeneral(double value, int precision) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, 15);
    if (value == 0) return "0";

    // 15 significant digits first, then rounded to the precision on those decimal digits, so
    // 1.125 shows "1,13" with 3 digits as it reads, not as its binary neighbour would round.
    char buf[40];
    // The text has a fixed shape: one digit, the point, 14 digits, "e", then the signed exponent
    // from index 17.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    int exponent = std::atoi(buf + 17);  // weight of digits[0] is 10^exponent

    // With precision 15 this reads the string's terminating null, which is below '5', so nothing
    // is rounded.
    const bool round_up = digits[static_cast<std::size_t>(precision)] >= '5';
    digits.resize(static_cast<std::size_t>(precision));
    if (round_up) {
        // Carries through nines: 999.7 at 3 digits turns 999 into 000, then 100 with the exponent
        // raised from 2 to 3.
        int i = precision - 1;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) {
            digits[static_cast<std::size_t>(i)] = '0';
        }
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string s = value < 0 ? "-" : "";
    const int point = exponent + 1;  // digits before the decimal comma
    if (point > precision || point < -3) {
        s += digits[0];
        if (digits.size() > 1) s += "," + digits.substr(1);
        s += 'E';
        if (exponent < 0) s += '-';
        s += std::to_string(std::abs(exponent));
    } else if (point <= 0) {
        s += "0," + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(point);
        // Zeros dropped above but standing before the comma are put back: 50 has the digits "5"
        // and point 2.
        if (digits.size() <= whole) {
            s += digits + std::string(whole - digits.size(), '0');
        } else {
            s += digits.substr(0, whole) + "," + digits.substr(whole);
        }
    }
    return s;
}

std::string OfpsText(double frames_per_second) {
    return FormatGeneral(frames_per_second, 3) + "FPS";
}

}  // namespace vdl::engine
