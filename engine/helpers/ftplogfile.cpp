/*
 * Appends one line while holding the caller's mutex, which must outlive this object.
 */
#include "engine/helpers/ftplogfile.h"

#include "platform/files.h"

namespace vdl::engine {

bool FtpLogFile::Append(std::string_view line) {
    std::lock_guard lk(lock_);
    return vdl::platform::AppendLine(file_, line);
}

}  // namespace vdl::engine
