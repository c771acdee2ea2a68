#pragma once
// Small helpers over POSIX descriptors that every file-handling piece of the station needs:
// a descriptor closed on every way out, and calls that go round EINTR and partial transfers.
#include <cstddef>
#include <cstdint>

#include <sys/types.h>

namespace vdl::platform {

// Closes a descriptor on every way out; errno of the failure that ended the caller is kept.
// One object owns the descriptor; it can be handed on by moving.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.Release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int Release();
    void Reset();
    // Closes now and reports the result; close can be where a delayed write error shows.
    bool Close();

  private:
    int fd_;
};

int OpenRetry(const char* path, int flags, mode_t mode = 0);
int FlockRetry(int fd, int op);

// Writes every byte, going round partial writes and interrupted calls. False on the first
// real error (ENOSPC, EFBIG when the process ignores SIGXFSZ, EIO, ...).
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size);
// Reads up to len bytes at off; how many were read (short only at the end of the file), or
// -1 on an error.
ssize_t ReadAt(int fd, std::uint8_t* buf, std::size_t len, off_t off);
bool WriteAt(int fd, const std::uint8_t* buf, std::size_t len, off_t off);

}  // namespace vdl::platform
