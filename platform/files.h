#pragma once
// File services as the station expects them: masks and extensions match without regard to
// case, listings sort without regard to case, recording writers hold an exclusive lock, and
// deletes go through one helper that refuses a file a writer holds (on Linux an open file can
// be unlinked, and the rest of the hour would be lost silently).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::platform {

// "*.cdf" matches "Axis.CDF". '*' any run, '?' one character; ASCII case folded.
bool MatchesMask(std::string_view name, std::string_view mask);
bool HasExtension(const std::filesystem::path& path, std::string_view ext);  // ext with dot
// Case-insensitive ASCII ordering, ties broken by the exact bytes.
bool LessNoCase(std::string_view a, std::string_view b);

// Regular files of folder whose names match mask, sorted without regard to case. Names only.
std::vector<std::string> ListFiles(const std::filesystem::path& folder, std::string_view mask);
std::vector<std::string> ListFolders(const std::filesystem::path& folder);

// An open file with an exclusive flock, held by a recording writer for its whole life.
class LockedFile {
public:
    LockedFile() = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    LockedFile(LockedFile&& o) noexcept;
    LockedFile& operator=(LockedFile&& o) noexcept;
    ~LockedFile();

    // Opens for appending (creating it when missing) and takes the lock without waiting.
    // Returns nullopt with errno set when the file cannot be opened or another writer holds it.
    static std::optional<LockedFile> OpenAppend(const std::filesystem::path& path);

    int fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Writes everything or nothing visible past the old end: on a short write the file is
    // cut back to where it was, so a record is never left half written. False on failure.
    bool AppendAll(std::span<const std::uint8_t> data);
    std::int64_t Size() const;
    void Close();

private:
    int fd_ = -1;
};

// True when some process holds a writer's lock on the file.
bool IsLockedByWriter(const std::filesystem::path& path);

enum class DeleteResult { Deleted, Missing, InUse, Failed };
// Deletes the file unless a writer holds it. Recordings are deleted, moved and pruned only
// through this.
DeleteResult SafeDelete(const std::filesystem::path& path);
// Same rule for a move (rename, or copy and delete across file systems).
DeleteResult SafeMove(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a whole file to `to` through a temporary beside it and a rename (a reader of `to`
// never sees half a file), keeping its permission bits and modification time; an existing
// `to` is replaced. False on failure, and when both names are the same file (copying a file
// onto itself would truncate it; errno EEXIST then). The one copy function: moves across file
// systems use it. It reads and writes in 64 KiB blocks, asking cancel (when set) before each:
// a cancelled copy leaves `to` as it was and fails with errno ECANCELED.
bool CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::function<bool()>& cancel = {});

// The points an atomic replace passes, in order.
enum class ReplaceStep {
    TempCreated,  // the temporary exists, empty
    Written,      // the data is in the temporary
    TempSynced,   // the temporary is whole on disk
    BackupMade,   // the backup holds the previous file (only with a backup)
};

struct ReplaceOptions {
    // The previous file is kept under this name first (replaced in one rename, so an older
    // backup only goes once the new one exists).
    std::optional<std::filesystem::path> backup_path;
    // A temporary of this fixed name instead of a fresh unique one; a stray file of that name
    // (left by a killed process) is replaced.
    std::optional<std::filesystem::path> temp_path;
    // Called at each step; an exception from it ends the replace as a failed write would (the
    // old file stays, the temporary goes) and is passed on. A test kills the process here.
    std::function<void(ReplaceStep)> step;
};

// Writes data to path through a temporary file beside it, fsync and rename, so the path holds
// either the old or the new content, never half; the replacement keeps the old file's mode.
// Throws VdlError on failure (the old file stays, the temporary is removed).
void AtomicReplace(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                   const ReplaceOptions& options);
void AtomicReplace(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                   const std::optional<std::filesystem::path>& backup_path = std::nullopt);

// Appends one line (a "\r\n" is added) in place, under an flock so several processes or
// threads never interleave. False when the write failed (e.g. disk full); never throws.
bool AppendLine(const std::filesystem::path& path, std::string_view line);

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);

}  // namespace vdl::platform
