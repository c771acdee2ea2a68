/*
 * Fetches pictures one GET at a time until termination, a failed request or the chosen rule ends
 * the loop. The host's frame stream carries each picture from the request to the analysis and is
 * emptied before the next round, so leftovers cannot reach the following picture. The watchdog is
 * switched off once a request returns, whether it succeeded or threw.
 */
#include "engine/http/sessionloop.h"

#include <exception>

#include "engine/http/requestsetup.h"
#include "engine/camera/twebcam.h"

namespace vdl::engine::http {

namespace {
constexpr std::uint8_t kSourceStillPictures = 1;
}  // namespace

std::chrono::milliseconds SessionInterval(const twebcamsettings& settings) {
    if (settings.SourceKind() != kSourceStillPictures) return std::chrono::milliseconds(0);
    return RefreshInterval(settings.Refresh());
}

SessionLoopEnd RunSessionPictureLoop(DriverHost& host, const SessionLoopRules& rules) {
    auto& http = host.Http();
    for (;;) {
        StartPictureRequest(host);
        try {
            http.Get();
        } catch (const std::exception& e) {
            host.EnableWatchdog(false);
            const bool ours = IsInterruption(e);
            // An interruption of our own counts as a finished reply in session style only; control
            // then drops to the checks below. In the other style it ends the loop like a failed
            // request.
            if (!(rules.session_style && ours)) {
                host.FrameStream().clear();
                if (rules.log_failures) {
                    HandleRequestFailure(host, e, rules.lost);
                } else if (!host.Terminated() && rules.lost == LostPolicy::kAlways) {
                    host.SetConnectionLost(true);
                }
                // A camera whose picture requests fail is not asked again at once; the
                // caller decides how long to wait.
                return host.Terminated() ? SessionLoopEnd::kTerminated : SessionLoopEnd::kFailed;
            }
        }
        if (rules.interrupt_after_get) http.Interrupt();
        host.EnableWatchdog(false);
        // Must run before the stream is tested for content, since the hook may be what fills it.
        if (rules.after_get) rules.after_get();
        // A watchdog interruption arrives here looking like a completed picture; the give-up flag
        // tells the two apart.
        if (rules.session_style && host.GiveUp()) return SessionLoopEnd::kGaveUp;
        if (host.Terminated()) return SessionLoopEnd::kTerminated;
        if (!host.FrameStream().empty()) {
            host.Camera().Status = kStatusReceiving;
            try {
                host.AnalyseJpegFrame();
            } catch (...) {
            }
            host.FrameStream().clear();
        }
        if (host.Terminated()) return SessionLoopEnd::kTerminated;
        // These cameras are paced by their interval alone.
        host.Wait(rules.interval);
        switch (rules.until) {
            case SessionLoopRules::Until::kTerminated:
                if (host.Terminated()) return SessionLoopEnd::kTerminated;
                break;
            case SessionLoopRules::Until::kTerminatedOrLost:
                if (host.Terminated()) return SessionLoopEnd::kTerminated;
                if (host.Camera().ConnectionLost.load()) return SessionLoopEnd::kLost;
                break;
            case SessionLoopRules::Until::kCameraStopsOrWait:
                // The camera is tested first, so if it has stopped and the thread is terminated
                // too, the result is kCameraStopped.
                if (!host.Camera().Running) return SessionLoopEnd::kCameraStopped;
                if (host.Terminated()) return SessionLoopEnd::kTerminatedInWait;
                break;
        }
    }
}

}  // namespace vdl::engine::http
