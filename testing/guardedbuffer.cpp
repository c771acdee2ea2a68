/*
 * Places test memory directly against an inaccessible page and reports whether a function ran into
 * it. GuardedBuffer maps the pages, GuardedPicture lays a QImage over such a buffer, and
 * WithoutFault runs the code under test, with the signal handler jumping back into it on a fault.
 * The jump target is one global, so calls must not overlap or nest.
 */
#include "testing/guardedbuffer.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vdl::testing {

namespace {

std::size_t RowBytes(QSize size, QImage::Format format) {
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    // Bits round up to bytes, then to a multiple of 4: 5 pixels of 24 bits are 120 bits, 15 bytes,
    // 16 with padding.
    const std::size_t bytes = (static_cast<std::size_t>(size.width()) * bits + 7) / 8;
    return (bytes + 3) / 4 * 4;
}

sigjmp_buf fault_jump;

void OnFault(int) {
    siglongjmp(fault_jump, 1);
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t bytes) : bytes_(bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // One page more than the data needs, for the guard. With 4096-byte pages, 5000 bytes take 2 +
    // 1 pages; the guard starts at 8192 and the data at 3192.
    const std::size_t pages = (bytes + page - 1) / page + 1;
    map_bytes_ = pages * page;
    void* m = mmap(nullptr, map_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                   0);
    if (m == MAP_FAILED) return;
    map_ = static_cast<std::uint8_t*>(m);
    guard_ = map_ + (pages - 1) * page;
    mprotect(guard_, page, PROT_NONE);
    std::memset(guard_ - bytes, 0xa5, bytes);
}

GuardedBuffer::~GuardedBuffer() {
    if (map_ != nullptr) munmap(map_, map_bytes_);
}

GuardedPicture::GuardedPicture(QSize size, QImage::Format format)
    : buffer_(RowBytes(size, format) * static_cast<std::size_t>(std::max(0, size.height()))) {
    if (buffer_.Data() == nullptr || size.isEmpty()) return;
    const std::size_t row = RowBytes(size, format);
    std::uint8_t* data = buffer_.Data();
    for (std::size_t i = 0; i < row * static_cast<std::size_t>(size.height()); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    picture_ = QImage(data, size.width(), size.height(), static_cast<qsizetype>(row), format);
}

bool WithoutFault(const std::function<bool()>& f, bool& answer) {
    struct sigaction fault {};
    struct sigaction old_segv {};
    struct sigaction old_bus {};
    fault.sa_handler = OnFault;
    sigemptyset(&fault.sa_mask);
    // The handler leaves by a jump instead of returning, so the signal is not blocked while it
    // runs. The 1 given to sigsetjmp also saves the signal mask for the jump to restore.
    fault.sa_flags = SA_NODEFER;
    sigaction(SIGSEGV, &fault, &old_segv);
    sigaction(SIGBUS, &fault, &old_bus);
    bool clean = true;
    // Returns 0 when set up and 1 when OnFault jumps here, which abandons f midway.
    if (sigsetjmp(fault_jump, 1) == 0) {
        answer = f();
    } else {
        clean = false;
    }
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGBUS, &old_bus, nullptr);
    return clean;
}

}  // namespace vdl::testing
