#include "recordings/files/streamcopy.h"

#include <cerrno>
#include <system_error>

#include "platform/files.h"

namespace vdl::rec {

namespace fs = std::filesystem;

CopyResult StreamCopyFile(const fs::path& from, const fs::path& to,
                          const std::function<bool()>& cancel) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return CopyResult::SourceMissing;
    if (fs::equivalent(from, to, ec)) return CopyResult::SameFile;
    if (platform::CopyWholeFile(from, to, cancel)) return CopyResult::Copied;
    switch (errno) {
        case ECANCELED:
            return CopyResult::Cancelled;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return CopyResult::DiskFull;
        case ENOENT:
            // The source vanished between the check and the open, or the target folder is
            // missing: tell them apart by the source.
            return fs::exists(from, ec) ? CopyResult::Failed : CopyResult::SourceMissing;
        case EEXIST:
            return CopyResult::SameFile;
        default:
            return CopyResult::Failed;
    }
}

}  // namespace vdl::rec
