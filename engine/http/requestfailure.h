#pragma once
// What a driver does when its request failed: mark the camera as having no connection and
// write the error-log entry, each as the driver's kind wants it. An interruption (our own
// Interrupt: a stop, the watchdog, a completed pull frame) is never logged; a camera that
// answers with the status 301 is, since that is a real failure.
#include <exception>

#include "engine/http/driverhost.h"

namespace vdl::engine::http {

enum class LostPolicy {
    kAlways,             // the plain push stream
    kNever,              // the other push streams and the pull stream
    kUnlessInterrupted,  // still pictures and port mode
};

// Returns true when the failure was an interruption.
bool IsInterruption(const std::exception& e);

// Call from the driver's catch block, with the watchdog already off. Does nothing once the
// thread is terminated.
void HandleRequestFailure(DriverHost& host, const std::exception& e, LostPolicy policy);

}  // namespace vdl::engine::http
