/*
 * Passes a camera's stream failures through its error run and writes to the log only those the run
 * lets through.
 */
#include "engine/streams/streamerrorlog.h"

#include "engine/camera/tstreamthread.h"
#include "engine/helpers/terrorlog.h"
#include "platform/finnish.h"

namespace vdl::engine {

bool StreamErrorLog::Failed(terrorlog& log, const vdl::platform::LocalDateTime& now,
                            const std::string& camera_name, const std::string& text,
                            const std::string& url) {
    // The run counts the failure before anything is written, and AddLines' result never reaches
    // it.
    if (!run_.Failed()) return false;
    return log.AddLines(
        tstreamthread::ErrorLines(vdl::platform::FormatLongTime(now), camera_name, text, url));
}

}  // namespace vdl::engine
