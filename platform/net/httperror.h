#pragma once
// The error a failed HTTP request raises. Its message is what the station shows and logs:
// "301 ..." for a request that was interrupted on purpose (the caller's own Interrupt, a
// watchdog), "<code> <reason>" for a reply with a status of 300 or more, and a Finnish text
// for a failed connection or transfer.
//
// Callers that must tell an interruption apart should ask Interrupted() rather than test
// the message for "301": a camera that answers with the HTTP status 301 (a redirect, which
// is never followed) fails with "301 Moved Permanently", a real failure worth logging.
#include <string>

#include "platform/error.h"

namespace vdl::platform {

class HttpError : public VdlError {
  public:
    enum class Kind { kInterrupted, kStatus, kTransport };

    HttpError(Kind kind, int code, const std::string& message)
        : VdlError(message), kind_(kind), code_(code) {}

    Kind GetKind() const { return kind_; }
    bool Interrupted() const { return kind_ == Kind::kInterrupted; }
    // 301 for an interruption, the HTTP status for a status failure, 0 otherwise.
    int Code() const { return code_; }

  private:
    Kind kind_;
    int code_;
};

}  // namespace vdl::platform
