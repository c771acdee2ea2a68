#pragma once
// The picture loop of the session-login drivers: one GET per picture on a prepared client,
// the picture shown without a pacing wait, then the camera's interval. What differs between
// the drivers (when the loop ends, how a failed request counts) is given by the rules.
#include <chrono>
#include <functional>

#include "engine/http/driverhost.h"
#include "engine/http/requestfailure.h"

namespace vdl::engine::http {

struct SessionLoopRules {
    std::chrono::milliseconds interval{0};
    // Still-picture style (14, 17): the request is interrupted after each GET.
    bool interrupt_after_get = false;
    // Session style (15, 19): a reply we interrupted ourselves (a picture complete, the
    // watchdog) goes on with the loop, and a watchdog that gave the connection up ends it.
    bool session_style = false;
    enum class Until {
        kTerminated,         // 17
        kTerminatedOrLost,   // 14: also when the camera was marked as having no connection
        kCameraStopsOrWait,  // 15, 19: also when the camera stops; a stop in the wait is told
    } until = Until::kTerminated;
    // A failed picture request: whether it marks the camera lost and writes the error entry.
    LostPolicy lost = LostPolicy::kNever;
    bool log_failures = true;
    // After each GET, before the picture is looked at (type 19 takes its picture from the
    // push-stream cutter here).
    std::function<void()> after_get;
};

enum class SessionLoopEnd {
    kTerminated,        // the thread was told to end while a request ran
    kTerminatedInWait,  // ... during the wait between pictures, the camera still running
    kCameraStopped,
    kGaveUp,  // the watchdog gave the connection up
    kLost,    // the camera was marked as having no connection
    kFailed,  // a picture request failed
};

SessionLoopEnd RunSessionPictureLoop(DriverHost& host, const SessionLoopRules& rules);

// The interval of types 14, 15 and 19: the record's Refresh for still pictures, else none.
std::chrono::milliseconds SessionInterval(const twebcamsettings& settings);

}  // namespace vdl::engine::http
