// Shared main-thread hand-offs: a caller never gets an answer taken before it asked, and
// callers of different keys never share one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/thread/mainthread.h"
#include "remote/sharedhandoff.h"

namespace vdl::remote {
namespace {

// Calls Run from worker threads while the test's own thread serves as the main thread, where the
// handed-off functions run. Eight threads make 50 calls each over two keys, so overlapping calls
// may share an answer.
TEST(SharedHandOff, EveryAnswerIsTakenAfterItsCallerAskedAndPerKey) {
    SharedHandOff<std::pair<int, int>> shared;
    std::atomic<int> takes{0};
    std::atomic<int> late{0}, wrong_key{0}, calls{0};
    std::vector<std::thread> callers;
    std::atomic<int> running{8};
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&, t] {
            const int key = t % 2;
            for (int i = 0; i < 50; ++i) {
                // Read before asking: takes are numbered from 1 upwards, so an answer numbered at
                // or below this was taken too early.
                const int before = takes.load();
                const auto [taken, for_key] = shared.Run(key, [&] {
                    EXPECT_TRUE(vdl::platform::MainThread::IsMainThread());
                    return std::pair{++takes, key};
                });
                late += taken <= before;
                wrong_key += for_key != key;
                ++calls;
            }
            --running;
            vdl::platform::MainThread::Wake();
        });
    }
    // Serving must come before the joins, because the callers wait for functions that only this
    // thread runs.
    vdl::platform::MainThread::WaitServing([&] { return running.load() == 0; });
    for (auto& c : callers) c.join();
    EXPECT_EQ(calls.load(), 400);
    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(wrong_key.load(), 0);
    // Sharing depends on timing, so 8 * 50 = 400 separate takes is still allowed.
    EXPECT_LE(takes.load(), 400);
}

TEST(SharedHandOff, AnExceptionReachesTheCallerAndTheNextCallAsksAnew) {
    SharedHandOff<int> shared;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        EXPECT_THROW(shared.Run(1, []() -> int { throw std::runtime_error("kamera"); }),
                     std::runtime_error);
        // Same key again: the failure must not be kept as its answer.
        EXPECT_EQ(shared.Run(1, [] { return 5; }), 5);
        done = true;
        vdl::platform::MainThread::Wake();
    });
    vdl::platform::MainThread::WaitServing([&] { return done.load(); });
    caller.join();
}

}  // namespace
}  // namespace vdl::remote
