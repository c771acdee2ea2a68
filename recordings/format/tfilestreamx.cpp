/*
 * Reads a regular file through a POSIX descriptor held from construction to destruction.
 * Sequential reads and seeks share one stored position, while positioned reads go straight to
 * pread and leave that position alone.
 */
#include "recordings/format/tfilestreamx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/error.h"

namespace vdl::rec {

std::string OpenErrorText(const std::filesystem::path& path) {
    return "Et voi avata tiedostoa " + path.string();
}

std::string CreateErrorText(const std::filesystem::path& path) {
    return "Et voi luoda tiedostoa " + path.string();
}

TFileStreamx::TFileStreamx(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A folder opens read-only too, but it is no recording.
    struct stat st {};
    // The descriptor is closed here because a constructor that throws does not get its destructor
    // run.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) throw platform::VdlError(OpenErrorText(path));
}

TFileStreamx::~TFileStreamx() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStreamx::ReadAt(std::int64_t offset, std::span<std::uint8_t> buf) const {
    if (offset < 0) return 0;
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n = ::pread(fd_, buf.data() + done, buf.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        // An error after a partial read discards the count too: with 4096 bytes in and then a
        // failure the caller gets 0, and Read leaves pos_ where it was.
        if (n < 0) return 0;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t TFileStreamx::Read(std::span<std::uint8_t> buf) {
    const std::size_t n = ReadAt(pos_, buf);
    pos_ += static_cast<std::int64_t>(n);
    return n;
}

std::int64_t TFileStreamx::Seek64(std::int64_t offset, int origin) {
    std::int64_t base = 0;
    if (origin == 1) base = pos_;
    if (origin == 2) base = GetSize64();
    // Seeking -500 from the end of a 300-byte file gives -200 and so 0. The upper side has no cap:
    // a position past the end is kept, and reads there return 0.
    pos_ = base + offset < 0 ? 0 : base + offset;
    return pos_;
}

std::int64_t TFileStreamx::GetSize64() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace vdl::rec
