#pragma once
// The packets waiting for a stream's decoder, between the thread that reads the stream (and
// records every packet) and the thread that decodes. Reading never waits for decoding: when
// the queue is full the packet is skipped, and so is every packet after it up to the next key
// frame, since they would decode to nothing without the ones skipped. The first packet taken
// after a gap says so, so the decoder drops what it holds of the pictures before.
//
// Skips come in runs: a run begins with the first skip and ends once a whole key-frame
// interval has gone to the decoder without a skip (so a decoder that falls behind every few
// seconds is one run, not one per key frame). Push tells when a run begins, for the one line
// the error log gets per run.
//
// Push belongs to one thread (the reader), Pop to another (the decoder); Close, Abort and the
// counts to any.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/av/avhandles.h"

namespace vdl::engine::streams {

class DecodeQueue {
  public:
    // About two seconds of a camera at 15 frames a second.
    static constexpr std::size_t kDefaultCapacity = 30;

    explicit DecodeQueue(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    enum class Offer { kQueued, kSkipped, kSkipRunBegins };
    // Queues a new reference to the packet (its key flag is the packet's own), or skips it.
    Offer Push(const AVPacket& packet);

    struct Item {
        vdl::platform::av::PacketPtr packet;
        // Packets were skipped just before this one.
        bool after_gap = false;
    };
    // Waits for the next packet. False once the queue is closed and empty, or aborted.
    bool Pop(Item& out);
    // No more packets: Pop hands out what is queued, then answers false.
    void Close();
    // Pop answers false at once; what is queued is dropped.
    void Abort();
    // Empty and open again, with the counts at 0 (before a new input).
    void Reset();

    // Packets not decoded because decoding had fallen behind.
    std::uint64_t Skipped() const;
    std::uint64_t SkipRuns() const;

  private:
    const std::size_t capacity_;
    mutable std::mutex mu_;
    std::condition_variable ready_;
    std::deque<Item> items_;
    bool closed_ = false;
    bool aborted_ = false;
    // Skipping up to the next key frame.
    bool skipping_ = false;
    bool run_open_ = false;
    // No skip since the last key frame queued.
    bool interval_clean_ = false;
    std::uint64_t skipped_ = 0;
    std::uint64_t runs_ = 0;
};

}  // namespace vdl::engine::streams
