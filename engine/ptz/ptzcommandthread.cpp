/*
 * Works through the job's steps in order on one HTTP client and adds one result for each step it
 * completes. Termination or a broken wait ends the loop early, so there can be fewer results than
 * steps.
 */
#include "engine/ptz/ptzcommandthread.h"

#include "engine/ptz/ptzhttp.h"
#include "platform/net/httpclient.h"
#include "platform/thread/workertimer.h"

namespace vdl::engine {

using vdl::platform::HttpClient;
using vdl::platform::HttpError;

PtzCommandThread::~PtzCommandThread() {
    // Joined here, while job_ and results_, which Execute uses, still exist.
    Terminate();
    WaitFor();
}

void PtzCommandThread::Execute() {
    HttpClient http(Loop());
    vdl::platform::WorkerTimer abort_timer(Loop());
    abort_timer.SetEnabled(false);
    abort_timer.SetInterval(job_.abort_ms);
    abort_timer.OnTimer = [&] {
        // Switches itself off so that it fires once per request.
        abort_timer.SetEnabled(false);
        http.Interrupt();
    };
    for (std::size_t i = 0; i < job_.steps.size(); ++i) {
        if (Terminated()) break;
        if (i > 0 && !WaitPumping(kGap)) break;
        const PtzStep& step = job_.steps[i];
        std::optional<PtzFailure> failure;
        if (step.maker) {
            if (job_.maker_move) {
                try {
                    Synchronize([&] { job_.maker_move(step.maker_key); });
                } catch (...) {
                    // The maker library reports its own failures.
                }
            }
            // Keeps results_ in line with the steps: the sender finds a failure's shown text by
            // its index.
            results_.push_back(std::nullopt);
            continue;
        }
        // The client is shared by the steps, so each request sets proxy, limit and login afresh.
        http.Reset();
        SetHttpProxy(http, job_.proxy);
        http.SetTerminateGrace(std::chrono::milliseconds(0));
        if (job_.limit.count() > 0) http.SetTimeout(job_.limit);
        const PtzRequest& r = step.request;
        // Header lines already present are kept and the cookie is added on a new line.
        if (!r.post && !job_.cookie.empty()) http.SetOtherHeaders(http.OtherHeaders().empty()
                                                                      ? job_.cookie
                                                                      : http.OtherHeaders() + "\r\n" + job_.cookie);
        if (r.relative) {
            http.SetUser(job_.user);
            http.SetPassword(job_.password);
        }
        abort_timer.SetEnabled(job_.abort_ms != 0);
        try {
            if (r.post)
                http.Post(r.url, r.body);
            else
                http.Get(r.url);
        } catch (const HttpError& e) {
            failure = PtzFailure{e.GetKind(), e.what()};
        } catch (const std::exception& e) {
            failure = PtzFailure{HttpError::Kind::kTransport, e.what()};
        }
        // Left on, it could interrupt the next step.
        abort_timer.SetEnabled(false);
        results_.push_back(std::move(failure));
    }
    http.Interrupt();
}

}  // namespace vdl::engine
