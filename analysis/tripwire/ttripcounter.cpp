#include "analysis/tripwire/ttripcounter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vdl::analysis {

namespace {

// Appends the records after the last whole record of the file. A part record left by an
// earlier short write is cut off first, and a write that stops short (a full disk, a size
// limit) is cut back, so every record of the file stays on a 32-byte boundary.
bool AppendWhole(const std::filesystem::path& file, const void* data, std::size_t size) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0;
    const off_t whole = ok ? st.st_size - st.st_size % 32 : 0;
    if (ok && whole != st.st_size) ok = ::ftruncate(fd, whole) == 0;
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::pwrite(fd, static_cast<const char*>(data) + done, size - done,
                                   whole + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (!ok && done % 32 != 0) {
        // Whole records that did land stay; the part record goes.
        if (::ftruncate(fd, whole + static_cast<off_t>(done - done % 32)) != 0) {
            // Nothing more can be done; the next append cuts it.
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

ttripcounter::ttripcounter(std::filesystem::path folder, Options options)
    : folder_(std::move(folder)),
      clock_(options.clock ? *options.clock : vdl::platform::SystemClock()),
      report_(std::move(options.report)) {
    timer_.setInterval(kFlushIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Flush(); });
    if (options.timer) timer_.start();
}

ttripcounter::~ttripcounter() {
    timer_.stop();
    AddAliveEntry();
    std::lock_guard lock(lock_);
    try {
        FlushLocked(false);
    } catch (...) {
        // A destructor reports nothing; the records of the last minute are lost.
    }
}

void ttripcounter::AddCrossing() {
    const auto now = clock_.Monotonic();
    std::lock_guard lock(lock_);
    // Both tests under the lock: a flush clearing the buffer cannot slip between them.
    if (count_ >= kBufferRecords) return;
    if (last_crossing_ && now - *last_crossing_ < kDebounce) return;
    last_crossing_ = now;
    buffer_[static_cast<std::size_t>(count_++)] =
        ttripeventrec::Make(vdl::platform::ToDateTime(clock_.Now()), kTripCrossing);
}

void ttripcounter::AddAliveEntry() {
    std::lock_guard lock(lock_);
    if (count_ >= kBufferRecords) return;
    buffer_[static_cast<std::size_t>(count_++)] =
        ttripeventrec::Make(vdl::platform::ToDateTime(clock_.Now()), kTripAlive);
}

void ttripcounter::Flush() {
    AddAliveEntry();
    std::lock_guard lock(lock_);
    FlushLocked(true);
}

void ttripcounter::FlushLocked(bool report) {
    if (count_ == 0) return;
    const auto file = DayFileName();
    const bool ok = AppendWhole(file, buffer_.data(), static_cast<std::size_t>(count_) * 32);
    buffer_.fill(ttripeventrec{});
    count_ = 0;
    if (ok) {
        reported_.clear();
    } else if (report && reported_ != file) {
        reported_ = file;
        Report(file);
    }
}

void ttripcounter::Report(const std::filesystem::path& file) {
    if (report_) report_(std::string(kTripFileCreateFailed) + file.string());
}

std::filesystem::path ttripcounter::DayFileName() const {
    return TripCounterFileName(folder_, vdl::platform::ToLocal(clock_.Now()));
}

std::filesystem::path ttripcounter::TripCounterFileName(const std::filesystem::path& folder,
                                                        const vdl::platform::LocalDateTime& d) {
    char name[32];
    std::snprintf(name, sizeof name, "TW_%02d%02d%04d.dat", d.day, d.month, d.year);
    return folder / name;
}

int ttripcounter::Buffered() const {
    std::lock_guard lock(lock_);
    return count_;
}

}  // namespace vdl::analysis
