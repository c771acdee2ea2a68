/*
 * Keeps one owner per descriptor and repeats system calls that a signal interrupted or that moved
 * only part of the data. The transfer loops advance by what each call reports, so a caller sees
 * either the whole transfer, a failure or, when reading, the end of the file.
 */
#include "platform/posixfd.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vdl::platform {

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        // Without the self check above, this would close the very descriptor about to be taken
        // over.
        Reset();
        fd_ = o.Release();
    }
    return *this;
}

int Fd::Release() {
    return std::exchange(fd_, -1);
}

void Fd::Reset() {
    if (fd_ >= 0) {
        const int saved = errno;
        ::close(fd_);
        errno = saved;
        fd_ = -1;
    }
}

bool Fd::Close() {
    // Cleared before closing, so the destructor cannot close the same number again after a
    // failure, when it may already belong to another file.
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
}

int OpenRetry(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FlockRetry(int fd, int op) {
    int r;
    do {
        r = ::flock(fd, op);
    } while (r != 0 && errno == EINTR);
    return r;
}

bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of 0 sets no errno, so one is supplied for the caller.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t ReadAt(int fd, std::uint8_t* buf, std::size_t len, off_t off) {
    std::size_t done = 0;
    while (done < len) {
        const ssize_t k = ::pread(fd, buf + done, len - done, off + static_cast<off_t>(done));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return -1;
        // End of file: the count so far is returned, not an error.
        if (k == 0) break;
        done += static_cast<std::size_t>(k);
    }
    return static_cast<ssize_t>(done);
}

bool WriteAt(int fd, const std::uint8_t* buf, std::size_t len, off_t off) {
    std::size_t done = 0;
    while (done < len) {
        const ssize_t k = ::pwrite(fd, buf + done, len - done, off + static_cast<off_t>(done));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        done += static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace vdl::platform
