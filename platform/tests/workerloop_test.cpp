#include "platform/thread/workerloop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread/workertimer.h"
#include "testing/fakeclock.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using vdl::platform::PollBackend;
using vdl::platform::WaitFd;
using vdl::platform::WorkerLoop;
using vdl::platform::WorkerTimer;
using vdl::testing::FakeClock;

// A wait that takes no real time: it notes how long the loop asked to wait and, when told to,
// moves the fake clock on by that much, as if the wait had run out.
class SimBackend final : public PollBackend {
  public:
    SimBackend(FakeClock& clock, bool advance) : clock_(clock), advance_(advance) {}
    void Wait(std::span<WaitFd> fds, milliseconds timeout) override {
        for (WaitFd& f : fds) f.revents = 0;
        waits.push_back(timeout);
        if (advance_) clock_.Advance(timeout);
    }
    void Wake() override {}
    std::vector<milliseconds> waits;

  private:
    FakeClock& clock_;
    bool advance_;
};

// ---- Timers -------------------------------------------------------------------------------

struct Step {
    enum Kind { kAdvance, kEnable, kDisable, kInterval, kExpectFired } kind;
    int value = 0;
};
Step Advance(int ms) {
    return {Step::kAdvance, ms};
}
Step Enable() {
    return {Step::kEnable};
}
Step Disable() {
    return {Step::kDisable};
}
Step Interval(int ms) {
    return {Step::kInterval, ms};
}
Step Fired(int total) {
    return {Step::kExpectFired, total};
}

struct TimerCase {
    const char* name;
    unsigned interval;
    bool enabled;
    std::vector<Step> steps;
};

TEST(WorkerTimer, FollowsTheStationsTimerRules) {
    const std::vector<TimerCase> cases = {
        {"interval 0 never fires", 0, true, {Advance(100000), Fired(0)}},
        {"disabled never fires", 100, false, {Advance(100000), Fired(0)}},
        {"fires every interval",
         100,
         true,
         {Advance(99), Fired(0), Advance(1), Fired(1), Advance(99), Fired(1), Advance(1),
          Fired(2)}},
        {"a late pass fires once and counts on from then",
         100,
         true,
         {Advance(1000), Fired(1), Advance(99), Fired(1), Advance(1), Fired(2)}},
        {"off and on again restarts the interval",
         100,
         true,
         {Advance(60), Disable(), Enable(), Advance(60), Fired(0), Advance(40), Fired(1)}},
        {"enabling counts from the moment of enabling",
         100,
         false,
         {Advance(500), Enable(), Advance(99), Fired(0), Advance(1), Fired(1)}},
        {"enabling an enabled timer keeps its count",
         100,
         true,
         {Advance(60), Enable(), Advance(40), Fired(1)}},
        {"a new interval restarts the count",
         100,
         true,
         {Advance(60), Interval(200), Advance(100), Fired(0), Advance(100), Fired(1)}},
        {"the same interval again keeps the count",
         100,
         true,
         {Advance(60), Interval(100), Advance(40), Fired(1)}},
        {"interval 0 stops it and a new interval starts it afresh",
         100,
         true,
         {Advance(60), Interval(0), Advance(1000), Fired(0), Interval(100), Advance(99), Fired(0),
          Advance(1), Fired(1)}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        WorkerLoop loop(clock, std::make_unique<SimBackend>(clock, false));
        WorkerTimer timer(loop);
        int fired = 0;
        timer.OnTimer = [&] { ++fired; };
        timer.SetEnabled(c.enabled);
        timer.SetInterval(c.interval);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::kAdvance:
                    clock.Advance(milliseconds(s.value));
                    loop.PumpMessages(0ms);
                    break;
                case Step::kEnable:
                    timer.SetEnabled(true);
                    break;
                case Step::kDisable:
                    timer.SetEnabled(false);
                    break;
                case Step::kInterval:
                    timer.SetInterval(static_cast<unsigned>(s.value));
                    break;
                case Step::kExpectFired:
                    EXPECT_EQ(fired, s.value);
                    break;
            }
        }
    }
}

TEST(WorkerTimer, CallbacksMayDestroyTimersDueInTheSamePass) {
    FakeClock clock;
    WorkerLoop loop(clock, std::make_unique<SimBackend>(clock, false));
    auto first = std::make_unique<WorkerTimer>(loop);
    auto second = std::make_unique<WorkerTimer>(loop);
    auto self = std::make_unique<WorkerTimer>(loop);
    int second_fired = 0;
    int self_fired = 0;
    first->OnTimer = [&] { second.reset(); };
    second->OnTimer = [&] { ++second_fired; };
    // The callback's captures must stay usable after its own timer is gone.
    self->OnTimer = [&self, &self_fired, marker = std::make_shared<int>(7)] {
        self.reset();
        self_fired += *marker;
    };
    for (WorkerTimer* t : {first.get(), second.get(), self.get()}) t->SetInterval(10);

    clock.Advance(10ms);
    loop.PumpMessages(0ms);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(second_fired, 0);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(self_fired, 7);
}

TEST(WorkerLoop, WaitsNoLongerThanTheNearestTimer) {
    struct Case {
        const char* name;
        int timer_ms;  // -1: no timer
        int elapsed_ms;
        bool stopped;
        milliseconds expected;
    };
    const Case cases[] = {
        {"no timer waits the slice asked", -1, 0, false, 500ms},
        {"a timer due sooner shortens the wait", 30, 0, false, 30ms},
        {"time already spent counts", 30, 25, false, 5ms},
        {"a disabled timer does not count", 0, 0, false, 500ms},
        {"a stopped loop does not block", 30, 0, true, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        auto backend = std::make_unique<SimBackend>(clock, false);
        SimBackend& sim = *backend;
        WorkerLoop loop(clock, std::move(backend));
        std::atomic<bool> stop{c.stopped};
        loop.SetStopFlag(&stop);
        std::unique_ptr<WorkerTimer> timer;
        if (c.timer_ms >= 0) {
            timer = std::make_unique<WorkerTimer>(loop);
            timer->SetInterval(static_cast<unsigned>(c.timer_ms));
        }
        clock.Advance(milliseconds(c.elapsed_ms));
        loop.PumpMessages(500ms);
        ASSERT_EQ(sim.waits.size(), 1u);
        EXPECT_EQ(sim.waits[0], c.expected);
    }
}

// ---- WaitPumping -------------------------------------------------------------------------

struct PumpingLoop {
    FakeClock clock;
    WorkerLoop loop{clock, std::make_unique<SimBackend>(clock, true)};
};

TEST(WorkerLoop, WaitPumpingRunsTimersForTheWholeTime) {
    PumpingLoop p;
    WorkerTimer timer(p.loop);
    timer.SetInterval(100);
    int fired = 0;
    timer.OnTimer = [&] { ++fired; };
    const auto start = p.clock.Monotonic();

    EXPECT_TRUE(p.loop.WaitPumping(1000ms));
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(p.clock.Monotonic() - start, 1000ms);
}

TEST(WorkerLoop, WaitPumpingEndsEarlyWhenToldTo) {
    PumpingLoop p;
    std::atomic<bool> stop{false};
    p.loop.SetStopFlag(&stop);
    WorkerTimer timer(p.loop);
    timer.SetInterval(300);
    bool give_up = false;
    timer.OnTimer = [&] { give_up = true; };
    const auto start = p.clock.Monotonic();

    // A handler (the watchdog) gives up: the wait ends after that pass.
    EXPECT_FALSE(p.loop.WaitPumping(5000ms, [&] { return give_up; }));
    EXPECT_EQ(p.clock.Monotonic() - start, 300ms);

    // The stop flag (the thread's terminate flag) ends it before any waiting.
    stop = true;
    EXPECT_FALSE(p.loop.WaitPumping(5000ms));
    EXPECT_EQ(p.clock.Monotonic() - start, 300ms);
}

// ---- Descriptors and wake-ups (the real poll backend) --------------------------------------

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~SocketPair() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
};

TEST(WorkerLoop, ReadyDescriptorsCallBack) {
    WorkerLoop loop;
    SocketPair s;
    std::vector<short> seen;
    const WorkerLoop::DescriptorId id = loop.AddDescriptor(s.fd[0], POLLIN, [&](short revents) {
        seen.push_back(revents);
        char c;
        if (revents & POLLIN) {
            ASSERT_EQ(read(s.fd[0], &c, 1), 1);
        }
    });

    loop.PumpMessages(0ms);
    EXPECT_TRUE(seen.empty()) << "nothing to read yet";

    ASSERT_EQ(write(s.fd[1], "x", 1), 1);
    loop.PumpMessages(10000ms);  // returns as soon as the byte is there
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0] & POLLIN);

    // Asking for writability as well (a client with bytes to send) reports it.
    seen.clear();
    loop.SetDescriptorEvents(id, POLLIN | POLLOUT);
    loop.PumpMessages(10000ms);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], POLLOUT);

    // A removed descriptor is no longer reported, even with data waiting.
    seen.clear();
    loop.RemoveDescriptor(id);
    ASSERT_EQ(write(s.fd[1], "y", 1), 1);
    loop.PumpMessages(0ms);
    EXPECT_TRUE(seen.empty());
}

TEST(WorkerLoop, HandlerMayRemoveDescriptorsOfTheSamePass) {
    WorkerLoop loop;
    SocketPair a;
    SocketPair b;
    ASSERT_EQ(write(a.fd[1], "x", 1), 1);
    ASSERT_EQ(write(b.fd[1], "x", 1), 1);
    int calls = 0;
    WorkerLoop::DescriptorId ida = 0;
    WorkerLoop::DescriptorId idb = 0;
    // Whichever runs first removes both; the other must not be called.
    ida = loop.AddDescriptor(a.fd[0], POLLIN, [&](short) {
        ++calls;
        loop.RemoveDescriptor(ida);
        loop.RemoveDescriptor(idb);
    });
    idb = loop.AddDescriptor(b.fd[0], POLLIN, [&](short) {
        ++calls;
        loop.RemoveDescriptor(idb);
        loop.RemoveDescriptor(ida);
    });
    loop.PumpMessages(10000ms);
    EXPECT_EQ(calls, 1);
}

// A handler that waits pumping (a pacing wait after each text a socket brings) while its
// socket keeps receiving: the loop never calls it again inside that wait, and each byte that
// came meanwhile is read after the wait, in order.
TEST(WorkerLoop, ADescriptorHandlerWaitingPumpingIsNotCalledAgainInsideItself) {
    WorkerLoop loop;
    SocketPair s;
    constexpr int kBytes = 40;
    int depth = 0;
    int deepest = 0;
    int sent = 0;
    std::string read_order;
    const auto send_next = [&] {
        const char c = static_cast<char>('A' + sent % 26);
        ASSERT_EQ(write(s.fd[1], &c, 1), 1);
        ++sent;
    };
    loop.AddDescriptor(s.fd[0], POLLIN, [&](short) {
        deepest = std::max(deepest, ++depth);
        char buffer[64];
        const ssize_t n = read(s.fd[0], buffer, sizeof buffer);
        if (n > 0) read_order.append(buffer, static_cast<std::size_t>(n));
        // The next byte arrives during this handler's wait.
        if (sent < kBytes) send_next();
        loop.WaitPumping(3ms);
        --depth;
    });
    send_next();
    for (int pass = 0; pass < 10 * kBytes && static_cast<int>(read_order.size()) < kBytes; ++pass)
        loop.PumpMessages(1000ms);

    EXPECT_EQ(deepest, 1);
    std::string expected;
    for (int i = 0; i < kBytes; ++i) expected += static_cast<char>('A' + i % 26);
    EXPECT_EQ(read_order, expected);
}

// Descriptors of one group (a listener's connections) wait for one another's handler, and
// what came for them meanwhile is served in the order it came, not in the order they were
// added; a descriptor outside the group still runs during the wait.
TEST(WorkerLoop, OneGroupsHandlersRunOneAtATimeInTheOrderTheirDataCame) {
    WorkerLoop loop;
    SocketPair a;
    SocketPair b;
    SocketPair other;
    const WorkerLoop::HandlerGroup group = loop.NewHandlerGroup();
    std::vector<std::string> log;
    const auto read_all = [](int fd) {
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    };
    loop.AddDescriptor(a.fd[0], POLLIN, [&](short) {
        const std::string got = read_all(a.fd[0]);
        log.push_back("a:" + got);
        if (got != "1") return;
        ASSERT_EQ(write(b.fd[1], "2", 1), 1);
        ASSERT_EQ(write(other.fd[1], "x", 1), 1);
        loop.PumpMessages(0ms);
        // Later than b's byte, though a was added first.
        ASSERT_EQ(write(a.fd[1], "3", 1), 1);
        loop.WaitPumping(20ms);
        log.push_back("a waited");
    }, group);
    loop.AddDescriptor(b.fd[0], POLLIN, [&](short) { log.push_back("b:" + read_all(b.fd[0])); },
                       group);
    loop.AddDescriptor(other.fd[0], POLLIN,
                       [&](short) { log.push_back("other:" + read_all(other.fd[0])); });

    ASSERT_EQ(write(a.fd[1], "1", 1), 1);
    for (int pass = 0; pass < 50 && log.size() < 5; ++pass) loop.PumpMessages(1000ms);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "other:x", "a waited", "b:2", "a:3"}));
}

// A timer whose callback waits pumping: other timers keep firing meanwhile, the overdue timer
// is neither fired inside its own callback nor spun on, and it fires once after it returns.
TEST(WorkerLoop, ATimerWaitingPumpingFiresOnceAfterItsCallbackReturns) {
    FakeClock clock;
    auto backend = std::make_unique<SimBackend>(clock, true);
    SimBackend& sim = *backend;
    WorkerLoop loop(clock, std::move(backend));
    WorkerTimer slow(loop);
    WorkerTimer other(loop);
    slow.SetInterval(10);
    other.SetInterval(10);
    int depth = 0, deepest = 0, slow_fired = 0, other_fired = 0, other_during_wait = 0;
    slow.OnTimer = [&] {
        deepest = std::max(deepest, ++depth);
        if (++slow_fired == 1) loop.WaitPumping(100ms);
        --depth;
    };
    other.OnTimer = [&] {
        ++other_fired;
        other_during_wait += depth;
    };

    // t=10: slow fires and waits until t=110, other fires every 10 ms meanwhile (10 to 110);
    // then slow fires once, not once for each tick it missed.
    EXPECT_TRUE(loop.WaitPumping(115ms));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(slow_fired, 2);
    EXPECT_EQ(other_during_wait, 11);
    EXPECT_EQ(other_fired, 11);
    // A due timer held by its own callback does not make the loop's waits zero.
    EXPECT_LE(std::count(sim.waits.begin(), sim.waits.end(), 0ms), 12);
}

TEST(WorkerLoop, WakeFromAnotherThreadIsNeverLost) {
    WorkerLoop loop;
    // Sent before the wait starts: the wait still returns at once.
    loop.Wake();
    auto start = std::chrono::steady_clock::now();
    loop.PumpMessages(60000ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    // Sent while a worker waits in it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        loop.PumpMessages(60000ms);
        done = true;
    });
    start = std::chrono::steady_clock::now();
    loop.Wake();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
