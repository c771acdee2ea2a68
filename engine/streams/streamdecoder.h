#pragma once
// One camera stream through FFmpeg: the input is opened by URL or read through a callback on
// the reading thread, which hands every packet of the video stream on unchanged with its key
// flag, and (when asked) queues it for a decoding thread that makes a DecodedFrame of each
// picture (its quarter-size picture converted at once, the full-size one when asked for),
// with the colours the stream signals.
//
// Reading never waits for decoding: the packets are what a camera's recording is made of, and
// a camera does not wait for a station that is busy. When decoding falls behind (a slow frame
// sink, a busy machine) and its queue is full, the packets up to the next key frame are not
// decoded (DecodeQueue); the skips are counted, and the start of each run of them is told once.
//
// Whole access units only: a packet is handed on (to the packet sink and to decoding) once the
// next one has begun, one frame after it came, since the demuxer gives out the part it has of
// a unit when its input breaks off or times out as if it were the whole unit. The last packet
// is handed on at a clean end of the input (a file's end, a read function's 0) and when the
// decoder is stopped while reading the next one; it is dropped when the input fails, times
// out or breaks off. A read that times out inside a unit, after which the input goes on, leaves
// no part of it either: what the demuxer gave out then is kept only when it decodes whole
// (UnitCheck), and joined to its rest when that comes after all (SplitUnits).
//
// Failures: the input's own (it cannot be opened, read or decoded) go to the error sink as
// they happen, a text each; a picture that does not decode is one such failure. The owner
// decides how often they are told (ErrorRun).
//
// Stopping: Stop sets a flag that FFmpeg's interrupt callback and the read callback look at
// every few milliseconds, so a thread sitting in a network read, in a blocked read callback
// or between packets ends promptly; Stop then joins both threads.
//
// The sinks: what they throw is dropped with that packet or frame. The packet sink runs on the
// reading thread, the frame sink on the decoding thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/streams/decodedframe.h"
#include "engine/streams/decodequeue.h"

struct AVCodecContext;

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
    // Fills out with up to out.size() bytes; returns how many (more than 0), 0 at the end of
    // the input, kBrokenOff when the input broke off (a camera's connection ended: what came
    // of its last access unit may be a part of it), or -1 when stopping. It waits for data
    // itself: "nothing yet" is no answer.
    using ReadFn = std::function<int(std::span<std::uint8_t> out)>;
    static constexpr int kBrokenOff = -2;
    using FrameSink = std::function<void(const DecodedFrame& frame)>;
    using ErrorSink = std::function<void(const std::string& text)>;
    using PacketSink =
        std::function<void(std::span<const std::uint8_t> data, bool key, const VideoStream&)>;

    struct Input {
        std::string url;  // opened by FFmpeg when read is empty
        ReadFn read;      // our own bytes instead of a URL
        std::vector<std::pair<std::string, std::string>> options;
        bool decode = true;
        ErrorSink errors;  // on either thread; what it throws is dropped
        // On the reading thread, once when a run of skipped decodes begins.
        ErrorSink skipping;
        // On the decoding thread before each packet is decoded; the tests hold decoding back
        // with it.
        std::function<void()> before_decode;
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
    // Packets of the video stream read (the last one of them is held until the next begins).
    std::uint64_t Packets() const { return packets_.load(); }
    std::uint64_t Frames() const { return frames_.load(); }
    // Packets read but not decoded because decoding had fallen behind, and the runs of them.
    std::uint64_t SkippedDecodes() const { return queue_->Skipped(); }
    std::uint64_t SkipRuns() const { return queue_->SkipRuns(); }

  private:
    void Run(Input input, FrameSink frames, PacketSink packets);
    // The decoding thread's body: every queued packet through the decoder to the frame sink.
    void Decode(AVCodecContext& codec, const Input& input, const FrameSink& frames);
    void SetError(std::string text);

    std::thread thread_;
    // One for the decoder's life: Stop may abort it from another thread at any time.
    std::unique_ptr<DecodeQueue> queue_ = std::make_unique<DecodeQueue>();
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> packets_{0};
    std::atomic<std::uint64_t> frames_{0};
    mutable std::mutex error_mu_;
    std::string error_;
};

}  // namespace vdl::engine::streams
