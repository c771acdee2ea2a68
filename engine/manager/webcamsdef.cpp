/*
 * Reads and updates single camera records in place through positioned reads and writes, with the
 * record number times the record size giving the byte offset. Each operation opens its own
 * descriptor, so an object holds nothing but the path between calls. Write and Append both open
 * through OpenForWrite and then go through WriteRecord, which checks the number, saves the old
 * bytes and undoes a failed write. Nothing here locks the file, so callers must keep two writers
 * from overlapping.
 */
#include "engine/manager/webcamsdef.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <system_error>

#include "platform/posixfd.h"

namespace vdl::engine {

using vdl::platform::Fd;
using vdl::platform::OpenRetry;
using vdl::platform::ReadAt;
using vdl::platform::WriteAt;

namespace {

constexpr std::int64_t kR = WebcamsDef::kRecordSize;
// Record numbers beyond this would overflow the byte offset; no real file comes near it.
constexpr std::int64_t kMaxRecord = std::numeric_limits<off_t>::max() / kR - 1;

// Returns -1 when fstat fails, which callers must test before dividing: -1 / kR would round to 0
// and look like an empty file.
std::int64_t FileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Opens the existing file for writing without truncating it; creates it only when it does not
// exist (O_EXCL, so a file that appeared meanwhile is opened, not replaced).
int OpenForWrite(const std::filesystem::path& path, bool& created) {
    created = false;
    int fd = OpenRetry(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = OpenRetry(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        created = true;
        return fd;
    }
    // Another opener created the file between the two attempts, so open that one; created stays
    // false and a failed write will not delete it.
    if (errno == EEXIST) return OpenRetry(path.c_str(), O_RDWR | O_CLOEXEC);
    return -1;
}

// Writes record n over the open file, restoring the old bytes when the write fails.
bool WriteRecord(int fd, std::int64_t n, const twebcamsettings& settings) {
    const std::int64_t size = FileSize(fd);
    // n equal to size / kR is let through because that is an append; anything higher would leave a
    // gap of zero bytes before the record.
    if (size < 0 || n < 0 || n > size / kR || n > kMaxRecord) return false;
    const auto off = static_cast<off_t>(n * kR);

    std::array<std::uint8_t, twebcamsettings::kSize> old{};
    // A short count is normal at the end of the file. With 39,572 bytes, record 2 starts at
    // 39,472, so old_len is 100; a plain append gives 0.
    const ssize_t old_len = ReadAt(fd, old.data(), old.size(), off);
    if (old_len < 0) return false;

    // Success needs the sync too, so a true result means the system has reported the record's data
    // as flushed.
    if (WriteAt(fd, settings.bytes.data(), settings.bytes.size(), off) && ::fdatasync(fd) == 0)
        return true;

    // Put back what was there (a record, or the cut-short tail) and the old length.
    WriteAt(fd, old.data(), static_cast<std::size_t>(old_len), off);
    // Only a write that reached past the old end needs cutting back; in the example above the
    // length returns to 39,572.
    if (FileSize(fd) > size) {
        while (::ftruncate(fd, static_cast<off_t>(size)) != 0 && errno == EINTR) {
        }
    }
    return false;
}

}  // namespace

bool WebcamsDef::Exists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_, ec);
}

std::int64_t WebcamsDef::Count() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec) return 0;
    // The division drops a cut-short tail: 39,572 / 19,736 gives 2.
    return static_cast<std::int64_t>(size / static_cast<std::uintmax_t>(kR));
}

bool WebcamsDef::HasPartialRecord() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    return !ec && size % static_cast<std::uintmax_t>(kR) != 0;
}

std::optional<twebcamsettings> WebcamsDef::Read(std::int64_t n) const {
    if (n < 0 || n > kMaxRecord) return std::nullopt;
    Fd fd(OpenRetry(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return std::nullopt;
    twebcamsettings r;
    const ssize_t got =
        ReadAt(fd.get(), r.bytes.data(), r.bytes.size(), static_cast<off_t>(n * kR));
    // A short read means the file ends inside or before record n, so the partly filled record is
    // discarded.
    if (got != static_cast<ssize_t>(r.bytes.size())) return std::nullopt;
    return r;
}

std::vector<StoredCameraRecord> WebcamsDef::LoadCameras() const {
    std::vector<StoredCameraRecord> out;
    Fd fd(OpenRetry(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return out;
    StoredCameraRecord entry;
    for (std::int64_t n = 0; n <= kMaxRecord; ++n) {
        const ssize_t got = ReadAt(fd.get(), entry.settings.bytes.data(),
                                   entry.settings.bytes.size(), static_cast<off_t>(n * kR));
        if (got != static_cast<ssize_t>(entry.settings.bytes.size())) break;
        // The number n still advances past a nameless record: if record 1 has no name, the second
        // entry returned carries record_number 2.
        if (entry.settings.Name().empty()) continue;
        entry.record_number = n;
        out.push_back(entry);
    }
    return out;
}

bool WebcamsDef::Write(std::int64_t n, const twebcamsettings& settings) const {
    bool created = false;
    Fd fd(OpenForWrite(path_, created));
    if (!fd.ok()) return false;
    const bool ok = WriteRecord(fd.get(), n, settings);
    if (!ok && created) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);  // leave no empty file behind a failed first write
    }
    return ok;
}

std::optional<std::int64_t> WebcamsDef::Append(const twebcamsettings& settings) const {
    bool created = false;
    Fd fd(OpenForWrite(path_, created));
    if (!fd.ok()) return std::nullopt;
    const std::int64_t size = FileSize(fd.get());
    // The -1 stands for an unknown size and skips the write, so a failed fstat cannot lead to
    // overwriting record 0.
    const std::int64_t n = size < 0 ? -1 : size / kR;
    if (n >= 0 && WriteRecord(fd.get(), n, settings)) return n;
    if (created) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    return std::nullopt;
}

}  // namespace vdl::engine
