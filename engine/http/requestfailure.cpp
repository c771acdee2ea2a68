/*
 * Decides what a failed request leaves behind, telling interruptions from real errors by the
 * exception's type; an exception that is not an HttpError counts as real.
 */
#include "engine/http/requestfailure.h"

#include "platform/net/httperror.h"

namespace vdl::engine::http {

bool IsInterruption(const std::exception& e) {
    const auto* http_error = dynamic_cast<const vdl::platform::HttpError*>(&e);
    return http_error != nullptr && http_error->Interrupted();
}

void HandleRequestFailure(DriverHost& host, const std::exception& e, LostPolicy policy) {
    if (host.Terminated()) return;
    const bool interrupted = IsInterruption(e);
    // An interruption under kAlways marks the connection lost but is not logged.
    if (policy == LostPolicy::kAlways ||
        (policy == LostPolicy::kUnlessInterrupted && !interrupted)) {
        host.SetConnectionLost(true);
    }
    if (!interrupted) host.LogFetchError(e.what());
}

}  // namespace vdl::engine::http
