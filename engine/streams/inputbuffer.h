#pragma once
// The bytes a getter's fetch thread received from the camera and its decoder has not read
// yet. The fetch thread appends; the decoder's reading thread takes. The lock is the getter's
// input-buffer lock.
//
// Back-pressure: an append waits while the buffer holds more than kHighWater bytes, so a
// decoder that falls behind slows the camera's connection down instead of growing memory. A
// read waits, in short slices, until bytes come, the fetch ends or the getter stops: it never
// answers "nothing yet", which FFmpeg would take as the end of the input.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace vdl::engine::streams {

class InputBuffer {
  public:
    static constexpr std::size_t kHighWater = 1000000;
    static constexpr std::chrono::milliseconds kSlice{10};

    enum class ReadResult { kData, kEnd, kStopped };

    // Fetch thread. Waits while the buffer is over the high water mark; drops the chunk once
    // stopped. False when stopped.
    bool Append(std::span<const std::uint8_t> chunk);
    // The fetch is over: reads drain what is left, then see the end.
    void MarkEnded();
    // Any thread: ends every wait; later appends are dropped until Clear.
    void Stop();
    bool Stopped() const;
    // Empties the buffer for a new connection.
    void Clear();
    std::size_t Size() const;

    // Reading thread. Waits for bytes (checking stop_also every slice), then hands over at
    // most out.size() bytes through n.
    ReadResult Read(std::span<std::uint8_t> out, std::size_t& n,
                    const std::function<bool()>& stop_also = {});
    // Reading thread: waits like Read, then runs take with the whole buffer under the lock
    // (take removes what it consumes). Used by the demultiplexing getter.
    // Waits until the buffer holds more than more_than bytes (so a reader that could not use
    // what is there waits for new bytes instead of spinning).
    ReadResult WaitAndTake(const std::function<void(std::vector<std::uint8_t>&)>& take,
                           const std::function<bool()>& stop_also = {}, std::size_t more_than = 0);

  private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::uint8_t> data_;
    bool ended_ = false;
    bool stopped_ = false;
};

}  // namespace vdl::engine::streams
