#include "engine/ptz/tpatrolcmdthread.h"

#include "engine/ptz/ptzhttp.h"
#include "platform/net/httpclient.h"
#include "platform/thread/workertimer.h"

namespace vdl::engine {

namespace {
// How often a request looks for an interruption asked by another thread.
constexpr unsigned kInterruptPollMs = 20;
}  // namespace

tpatrolcmdthread::tpatrolcmdthread(PatrolMoveJob job, std::function<void()> dwell_done)
    : job_(std::move(job)), dwell_done_(std::move(dwell_done)) {
    SetName("vdl-patrol");
}

tpatrolcmdthread::~tpatrolcmdthread() {
    Terminate();
    WaitFor();
}

void tpatrolcmdthread::Execute() {
    if (job_.send) {
        vdl::platform::HttpClient http(Loop());
        http.SetTerminateGrace(std::chrono::milliseconds(0));
        http.SetTimeout(std::chrono::milliseconds(kAbortMs));
        SetHttpProxy(http, job_.proxy);
        http.SetUser(job_.user);
        http.SetPassword(job_.password);
        vdl::platform::WorkerTimer poll(Loop());
        poll.SetInterval(kInterruptPollMs);
        poll.OnTimer = [&] {
            if (interrupt_.load()) http.Interrupt();
        };
        try {
            if (job_.request.post)
                http.Post(job_.request.url, job_.request.body);
            else
                http.Get(job_.request.url);
        } catch (const std::exception&) {
            // A failed or hanging move is abandoned; the dwell and the restore still follow.
        }
        sent_ = true;
    }
    if (job_.dwell.count() > 0 && !WaitPumping(job_.dwell)) return;
    try {
        Synchronize(dwell_done_);
    } catch (const std::exception&) {
        // The station is closing: the owner ends the move.
    }
}

}  // namespace vdl::engine
