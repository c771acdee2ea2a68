/*
 * Checks the guards that run a function and turn whatever it throws into a message, a result value
 * and a call to an error sink. The table from Throwers goes through the command, timer and
 * thread-loop guards alike; startup steps, failing sinks and repeated passes have tests of their
 * own. Thread cancellation is the exception to the rule: it must pass through a guard and end the
 * thread.
 */
#include "platform/guard.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace {

using namespace vdl::platform;

// No message means that fn is expected to complete without an error.
struct Thrower {
    const char* what;
    std::function<void()> fn;
    std::optional<std::string> message;
};

// Anything without a usable text, be it a thrown int or an exception whose what() is empty, must
// give the fallback "Tuntematon virhe", so a failure is never reported as an empty string.
std::vector<Thrower> Throwers() {
    return {
        {"completes", [] {}, std::nullopt},
        {"VdlError", [] { throw VdlError("Väärä salasana"); }, "Väärä salasana"},
        {"std::exception", [] { throw std::out_of_range("index 7"); }, "index 7"},
        {"an int", [] { throw 42; }, "Tuntematon virhe"},
        {"empty what()", [] { throw std::runtime_error(""); }, "Tuntematon virhe"},
    };
}

TEST(Guard, EveryBoundaryCatchesEverythingAndReportsTheMessage) {
    for (const auto& t : Throwers()) {
        std::vector<std::string> sunk;
        const ErrorSink sink = [&](const std::string& m) { sunk.push_back(m); };
        // Each function runs under three guards that share one sink, so a failing one must report
        // exactly three times and a completing one not at all.
        const std::vector<std::string> want_sunk =
            t.message ? std::vector<std::string>{*t.message, *t.message, *t.message}
                      : std::vector<std::string>{};

        // The command guard returns the message itself, while the other two only return true for a
        // completed run.
        EXPECT_EQ(GuardCommand(t.fn, sink), t.message) << t.what;
        EXPECT_EQ(GuardTimer(t.fn, sink), !t.message) << t.what;
        EXPECT_EQ(GuardThreadLoop(t.fn, sink), !t.message) << t.what;
        EXPECT_EQ(sunk, want_sunk) << t.what;
    }
}

TEST(Guard, CommandWithoutSinkStillReturnsTheMessage) {
    EXPECT_EQ(GuardCommand([] { throw VdlError("Kamera ei vastaa"); }), "Kamera ei vastaa");
    // An empty function counts as completed and must not raise std::bad_function_call.
    EXPECT_EQ(GuardCommand(nullptr), std::nullopt);
}

TEST(Guard, AFailingSinkDoesNotLetTheErrorEscape) {
    const ErrorSink broken = [](const std::string&) { throw std::runtime_error("disk full"); };
    EXPECT_FALSE(GuardTimer([] { throw VdlError("x"); }, broken));
    // The original message "x" must come back, not the sink's own "disk full".
    EXPECT_EQ(GuardCommand([] { throw VdlError("x"); }, broken), "x");
}

TEST(Guard, StartupStepNamesItsNumberGuardAndMessage) {
    const std::string guard = "Init Error #2  -- please write down the next message";
    std::vector<std::string> sunk;
    const ErrorSink sink = [&](const std::string& m) { sunk.push_back(m); };

    const auto ok = GuardStartupStep(
        8, guard, [] {}, sink);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.step, 8);
    EXPECT_TRUE(ok.message.empty());

    // The result keeps number, guard text and message apart, but the sink gets guard text and
    // message joined by a line break as one entry. The successful step 8 before it adds nothing to
    // sunk.
    const auto bad = GuardStartupStep(
        11, guard, [] { throw VdlError("Rekisteriä ei voi lukea"); }, sink);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.step, 11);
    EXPECT_EQ(bad.guard_text, guard);
    EXPECT_EQ(bad.message, "Rekisteriä ei voi lukea");
    EXPECT_EQ(sunk, std::vector<std::string>{guard + "\nRekisteriä ei voi lukea"});
}

TEST(Guard, ThreadLoopKeepsGoingAfterAnError) {
    std::atomic<int> passes{0};
    std::vector<std::string> sunk;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            GuardThreadLoop(
                [&] {
                    ++passes;
                    // Only the second pass throws, so a count of 5 shows that passes 3 to 5 still
                    // ran. sunk needs no lock, because the main thread reads it only after the
                    // join.
                    if (passes == 2) throw std::runtime_error("yhteys katkesi");
                },
                [&](const std::string& m) { sunk.push_back(m); });
        }
    });
    worker.join();
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(sunk, std::vector<std::string>{"yhteys katkesi"});
}

TEST(Guard, ThreadCancellationIsNotSwallowed) {
    // A cancelled thread unwinds with a special exception; catching it for good would abort
    // the process. The guard must let it through so the thread ends.
    std::atomic<bool> started{false}, after_guard{false};
    pthread_t th{};
    // pthread_create takes a plain function pointer. The plus sign converts the lambda to one,
    // which works only without captures, so the flags travel through arg.
    auto body = +[](void* arg) -> void* {
        auto* flags = static_cast<std::pair<std::atomic<bool>*, std::atomic<bool>*>*>(arg);
        GuardThreadLoop(
            [&] {
                flags->first->store(true);
                // pthread_testcancel is the only cancellation point here: ThreadSanitizer
                // cannot unwind a thread cancelled inside a call it intercepts (usleep).
                for (;;) {
                    pthread_testcancel();
                    sched_yield();
                }
            },
            {});
        // Reached only if the guard returned, which would mean that it had swallowed the
        // cancellation.
        flags->second->store(true);
        return nullptr;
    };
    // The pair lives on this test's stack, so the thread has to be joined before the test ends.
    std::pair<std::atomic<bool>*, std::atomic<bool>*> flags{&started, &after_guard};
    ASSERT_EQ(pthread_create(&th, nullptr, body, &flags), 0);
    while (!started) std::this_thread::yield();
    // Cancelling only after started is set makes sure that the thread is already inside the guard.
    pthread_cancel(th);
    void* result = nullptr;
    pthread_join(th, &result);
    // This value shows that the thread ended by cancellation and not by returning nullptr.
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_FALSE(after_guard);
}

}  // namespace
