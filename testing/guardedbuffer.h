#pragma once
// Memory that ends where an inaccessible page begins, to catch converters that touch bytes
// past a picture: a load or a store past the end faults, and WithoutFault turns the fault
// into a false answer instead of a crash.
#include <cstddef>
#include <cstdint>
#include <functional>

#include <QImage>
#include <QSize>

namespace vdl::testing {

// A buffer whose last byte lies just before a page nobody may touch. Filled with 0xa5.
class GuardedBuffer {
  public:
    explicit GuardedBuffer(std::size_t bytes);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // Null when the memory could not be mapped.
    std::uint8_t* Data() const { return map_ == nullptr ? nullptr : guard_ - bytes_; }

  private:
    std::size_t bytes_;
    std::size_t map_bytes_ = 0;
    std::uint8_t* map_ = nullptr;
    std::uint8_t* guard_ = nullptr;
};

// A picture whose rows are exactly as long as a plain QImage makes them (padded to 4 bytes)
// and whose last row ends at the guard page: what a decoder that writes each row's own bytes
// hands on. Its pixels are a steady pattern. The picture reads the buffer in place, so it
// (and every copy of it that was not detached) is good only while this object lives.
class GuardedPicture {
  public:
    GuardedPicture(QSize size, QImage::Format format);
    const QImage& Picture() const { return picture_; }

  private:
    GuardedBuffer buffer_;
    QImage picture_;
};

// Runs f with SIGSEGV and SIGBUS caught: false when it touched a guard page (f's own answer
// is then left in `answer` unset). One thread at a time. A fault leaves f's locks and
// objects as they were when it struck: use a fresh object for the next case.
bool WithoutFault(const std::function<bool()>& f, bool& answer);

}  // namespace vdl::testing
