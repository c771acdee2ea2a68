#pragma once
// A camera's stream failures (its decoders cannot open, read or decode the stream) in the
// error log: the failure that begins a run is logged as the camera's fetch errors are (time,
// camera name, the decoder's text, the stream's address without its login); the failures
// after it are not, however many connections they span, until a decoded picture ends the run.
// Any thread.
#include <string>

#include "engine/helpers/errorrun.h"
#include "platform/datetime.h"

namespace vdl::engine {

class terrorlog;

class StreamErrorLog {
  public:
    // True when the failure was logged.
    bool Failed(terrorlog& log, const vdl::platform::LocalDateTime& now,
                const std::string& camera_name, const std::string& text, const std::string& url);
    void Succeeded() { run_.Succeeded(); }

  private:
    ErrorRun run_;
};

}  // namespace vdl::engine
