#pragma once
// The one way recordings are copied: streamed in blocks (hour files pass 1 GB, so never whole
// in memory), into a temporary beside the target and renamed over it at the end. A copy that
// fails for any reason (a full disk, a cancel, a read error) leaves the source and any old
// target exactly as they were.
#include <filesystem>
#include <functional>

namespace vdl::rec {

enum class CopyResult {
    Copied,
    SameFile,       // source and target are one file: copying would destroy it
    SourceMissing,  // the source could not be opened
    DiskFull,       // no room (or over the file size limit) for the copy
    Cancelled,      // cancel() answered true before the copy was whole
    Failed,         // any other failure (target folder missing, read error...)
};

// Copies from over to, keeping the permission bits and modification time. cancel (when set)
// is asked between blocks, from the calling thread.
CopyResult StreamCopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::function<bool()>& cancel = {});

}  // namespace vdl::rec
