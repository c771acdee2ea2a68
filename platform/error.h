#pragma once
// The one exception type of the station: it carries a user-visible (Finnish, UTF-8) message.
// It is caught only at boundaries: a command, a timer, a thread loop, a start-up step.
#include <stdexcept>
#include <string>

namespace vdl::platform {

class VdlError : public std::runtime_error {
  public:
    explicit VdlError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vdl::platform
