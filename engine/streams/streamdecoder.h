#pragma once
// One camera stream through FFmpeg on a thread of its own: the input is opened by URL or read
// through a callback, every packet of the video stream is handed on unchanged with its key
// flag, and (when asked) decoded into a DecodedFrame (its quarter-size picture converted at
// once, the full-size one when asked for), with the colours the stream signals.
//
// Failures: the input's own (it cannot be opened, read or decoded) go to the error sink as
// they happen, a text each; a picture that does not decode is one such failure. The owner
// decides how often they are told (ErrorRun).
//
// Stopping: Stop sets a flag that FFmpeg's interrupt callback and the read callback look at
// every few milliseconds, so a thread sitting in a network read, in a blocked read callback
// or between packets ends promptly; Stop then joins it. The sinks run on the decoder thread;
// what they throw is dropped with that packet or frame.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/streams/decodedframe.h"

namespace vdl::engine::streams {

// What a packet's reader needs to know of the stream it came from.
struct VideoStream {
    enum class Codec { kOther, kH264, kMpeg4 };
    Codec codec = Codec::kOther;
    // The codec's out-of-band setup (H.264 parameter sets, MPEG-4 VOL header) as the demuxer
    // gave it; empty when the stream carries it in band only.
    std::vector<std::uint8_t> extradata;
    int width = 0;
    int height = 0;
};

class StreamDecoder {
  public:
    // Fills out with up to out.size() bytes; returns how many (more than 0), or 0 at the end of
    // the input, or -1 when stopping. It waits for data itself: "nothing yet" is no answer.
    using ReadFn = std::function<int(std::span<std::uint8_t> out)>;
    using FrameSink = std::function<void(const DecodedFrame& frame)>;
    using ErrorSink = std::function<void(const std::string& text)>;
    using PacketSink =
        std::function<void(std::span<const std::uint8_t> data, bool key, const VideoStream&)>;

    struct Input {
        std::string url;  // opened by FFmpeg when read is empty
        ReadFn read;      // our own bytes instead of a URL
        std::vector<std::pair<std::string, std::string>> options;
        bool decode = true;
        ErrorSink errors;  // on the decoder thread; what it throws is dropped
    };

    StreamDecoder() = default;
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Starts the thread; a decoder already running is stopped first.
    void Start(Input input, FrameSink frames, PacketSink packets);
    // Any thread but the decoder's own: ends the thread and joins it.
    void Stop();
    bool Stopping() const { return stop_.load(); }
    // The thread ran and has ended (end of stream, an error or a stop).
    bool Ended() const { return ended_.load(); }
    // Why the input ended, empty while running or after a clean end of stream.
    std::string Error() const;
    std::uint64_t Packets() const { return packets_.load(); }
    std::uint64_t Frames() const { return frames_.load(); }

  private:
    void Run(Input input, FrameSink frames, PacketSink packets);
    void SetError(std::string text);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> packets_{0};
    std::atomic<std::uint64_t> frames_{0};
    mutable std::mutex error_mu_;
    std::string error_;
};

}  // namespace vdl::engine::streams
