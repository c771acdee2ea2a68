// The packets between a stream's reading and its decoding: a full queue skips to the next key
// frame, the packet after a gap says so, and the skips come in runs that are told once.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/streams/decodequeue.h"
#include "platform/av/avhandles.h"

namespace vdl::engine::streams {
namespace {

vdl::platform::av::PacketPtr KeyOrDeltaPacket(bool key) {
    vdl::platform::av::PacketPtr p(av_packet_alloc());
    EXPECT_EQ(av_new_packet(p.get(), 4), 0);
    if (key) p->flags |= AV_PKT_FLAG_KEY;
    return p;
}

// Plays events on a queue: 'K' and 'P' push a key or other packet, '-' takes one. Gives one
// letter per push ('q' queued, 's' skipped, 'S' a run of skips begins) and one per take ('g'
// after a gap, 't' else).
std::string Play(DecodeQueue& queue, const std::string& events) {
    std::string result;
    for (const char e : events) {
        if (e == '-') {
            DecodeQueue::Item item;
            EXPECT_TRUE(queue.Pop(item));
            result += item.after_gap ? 'g' : 't';
            continue;
        }
        switch (queue.Push(*KeyOrDeltaPacket(e == 'K'))) {
            case DecodeQueue::Offer::kQueued:
                result += 'q';
                break;
            case DecodeQueue::Offer::kSkipped:
                result += 's';
                break;
            case DecodeQueue::Offer::kSkipRunBegins:
                result += 'S';
                break;
        }
    }
    return result;
}

TEST(DecodeQueue, FullQueueSkipsToTheNextKeyFrameInRunsToldOnce) {
    struct Case {
        const char* name;
        std::size_t capacity;
        std::string events;
        std::string expected;
        std::uint64_t skipped;
        std::uint64_t runs;
    };
    const Case cases[] = {
        // A decoder that never takes: everything after the first full queue is skipped, key
        // frames too, in one run.
        {"held decoder", 2, "KPPPKP", "qqSsss", 4, 1},
        // Skipping goes on until a key frame even when the queue has room again; the key frame
        // is the packet after the gap.
        {"up to the key frame", 2, "KPP--PK-P", "qqSttsqgq", 2, 1},
        // A whole key-frame interval decoded without a skip ends the run: the next skip is a
        // new one.
        {"clean interval ends the run", 2, "KPP--K-P-K-PPP", "qqSttqgqtqtqqS", 2, 2},
        // A skip inside the interval after the gap keeps the run open.
        {"skip inside the next interval", 1, "KP-K-PP-K-PP", "qStqgqstqgqs", 3, 1},
    };
    for (const Case& c : cases) {
        DecodeQueue queue(c.capacity);
        EXPECT_EQ(Play(queue, c.events), c.expected) << c.name;
        EXPECT_EQ(queue.Skipped(), c.skipped) << c.name;
        EXPECT_EQ(queue.SkipRuns(), c.runs) << c.name;
    }
}

TEST(DecodeQueue, CloseDrainsAbortDropsAndResetStartsOver) {
    DecodeQueue queue(2);
    EXPECT_EQ(Play(queue, "KPPP"), "qqSs");
    queue.Close();
    DecodeQueue::Item item;
    EXPECT_TRUE(queue.Pop(item));
    EXPECT_TRUE(queue.Pop(item));
    EXPECT_FALSE(queue.Pop(item)) << "closed and empty";

    queue.Reset();
    EXPECT_EQ(queue.Skipped(), 0u);
    EXPECT_EQ(queue.SkipRuns(), 0u);
    EXPECT_EQ(Play(queue, "PK-"), "qqt") << "open again and no longer skipping";

    // Abort wakes a decoder waiting for a packet, and drops what is queued.
    DecodeQueue waiting(2);
    bool popped = true;
    std::thread decoder([&] {
        DecodeQueue::Item i;
        popped = waiting.Pop(i);
    });
    waiting.Abort();
    decoder.join();
    EXPECT_FALSE(popped);
    queue.Abort();
    EXPECT_FALSE(queue.Pop(item)) << "aborted with a packet queued";
}

}  // namespace
}  // namespace vdl::engine::streams
