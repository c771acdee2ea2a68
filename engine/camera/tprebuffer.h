#pragma once
// The pre-alarm buffer of one camera: the recent frames, oldest first, that go into a recording
// ahead of the frame that starts it. A frame is kept while it is younger than the camera's
// pre-alarm time plus one second (its age is counted in whole seconds, truncated).
//
// Ages come from the monotonic clock, so setting the wall clock back or forward neither keeps
// frames for an hour nor drops them all; the capture time handed out with a frame is still
// the wall-clock date-time of its capture, because the recording stamps the frame with it.
//
// The buffer is also capped in bytes: a long pre-alarm time on a busy camera must not eat the
// machine's memory. On overflow the oldest frames go first, and one line per overflow episode
// goes to the overflow sink, not one per dropped frame. An episode ends once the buffer has
// been emptied or has fallen to half its cap, so a buffer that sits at the cap reports once.
//
// A port-mode camera feeds the buffer from its preview thread while its alarm-recording
// thread's delivery empties it on the main thread, so every operation takes the buffer's lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vdl::engine {

// One buffered frame.
struct tframe {
    // Takes its own copy of the whole of data.
    tframe(std::span<const std::uint8_t> data, double capture_time,
           vdl::platform::Clock::MonoTime added)
        : Data(data.begin(), data.end()), CaptureTime(capture_time), Added(added) {}

    std::vector<std::uint8_t> Data;
    double CaptureTime = 0;                // wall-clock date-time of the capture
    vdl::platform::Clock::MonoTime Added;  // when it was added, for its age
};

class tprebuffer {
  public:
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{256} << 20;
    using OverflowSink = std::function<void(const std::string&)>;

    // max_age_seconds: the camera's pre-alarm time.
    explicit tprebuffer(std::int32_t max_age_seconds,
                        vdl::platform::Clock& clock = vdl::platform::SystemClock());
    tprebuffer(const tprebuffer&) = delete;
    tprebuffer& operator=(const tprebuffer&) = delete;

    // Prunes, then appends a copy of the whole of stream stamped with the current time.
    void Add(std::span<const std::uint8_t> stream);
    // Prunes; false when empty. Otherwise appends the oldest frame's bytes to stream, gives its
    // capture time, removes it and returns true.
    bool Pop(std::vector<std::uint8_t>& stream, double& capture_time);
    // Drops the frames that have grown too old.
    void Prune();

    int Count() const;
    std::size_t Bytes() const;
    std::int32_t MaxAge() const { return max_age_; }

    void SetMaxBytes(std::size_t max_bytes);
    // Receives the one line of each overflow episode; called outside the buffer's lock.
    void SetOverflowSink(OverflowSink sink);

  private:
    void PruneLocked();
    void DropOldestLocked();
    void EndOverflowIfDrainedLocked();
    void Report(std::size_t max_bytes);

    const std::int32_t max_age_;
    vdl::platform::Clock& clock_;
    mutable std::mutex mu_;
    std::deque<tframe> Frames;
    std::size_t bytes_ = 0;
    std::size_t max_bytes_ = kDefaultMaxBytes;
    bool overflowing_ = false;
    OverflowSink sink_;
};

}  // namespace vdl::engine
