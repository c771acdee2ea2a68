#include "platform/thread/td5thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/thread/mainthread.h"

namespace {

using namespace std::chrono_literals;
using vdl::platform::MainThread;
using vdl::platform::Td5Thread;
using vdl::platform::ThreadPriority;
using vdl::platform::VdlError;

constexpr auto kBound = 20s;

// A thread whose body is given by the test. Its body is a member, so it ends the thread in
// its own destructor, as every derived class with members must.
class LambdaThread final : public Td5Thread {
  public:
    explicit LambdaThread(std::function<void(LambdaThread&)> body) : body_(std::move(body)) {}
    ~LambdaThread() override {
        Terminate();
        WaitFor();
    }

  protected:
    void Execute() override { body_(*this); }

  private:
    std::function<void(LambdaThread&)> body_;
};

bool WaitUntil(const std::function<bool()>& done) {
    return MainThread::WaitServing(done, kBound);
}

class Td5ThreadTest : public ::testing::Test {
  protected:
    void SetUp() override { MainThread::Init(); }
    void TearDown() override { MainThread::Reopen(); }
};

TEST_F(Td5ThreadTest, CreatedSuspendedRunsOnlyAfterResume) {
    std::atomic<bool> ran{false};
    {
        LambdaThread never([&](LambdaThread&) { ran = true; });
        EXPECT_FALSE(never.Started());
        never.WaitFor();  // never resumed: nothing to wait for
        // Destroying it must not start it either.
    }
    EXPECT_FALSE(ran);

    LambdaThread t([&](LambdaThread&) { ran = true; });
    EXPECT_FALSE(ran);
    t.Resume();
    t.WaitFor();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t.Finished());
}

TEST_F(Td5ThreadTest, SuspendParksUntilAnotherThreadResumes) {
    std::latch early_resume_sent(1);
    std::atomic<int> stage{0};
    LambdaThread t([&](LambdaThread& self) {
        stage = 1;
        early_resume_sent.wait();
        self.Suspend();
        stage = 2;
    });
    t.Resume();
    ASSERT_TRUE(WaitUntil([&] { return stage.load() == 1; }));

    // A resume while the thread runs (a kick does this all the time) is harmless and
    // not remembered: the thread still parks when it suspends itself.
    t.Resume();
    t.Suspend();  // from another thread: does nothing, and must not park the caller
    early_resume_sent.count_down();
    ASSERT_TRUE(WaitUntil([&] { return t.Suspended(); }));
    EXPECT_EQ(stage, 1);

    t.Resume();
    ASSERT_TRUE(WaitUntil([&] { return t.Finished(); }));
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(t.Suspended());
    EXPECT_FALSE(t.Terminated());
}

TEST_F(Td5ThreadTest, TerminateWakesParkedAndPumpingThreads) {
    struct Case {
        const char* name;
        std::function<void(LambdaThread&)> wait;
        std::function<bool(LambdaThread&)> waiting;
    };
    const Case cases[] = {
        {"parked in Suspend", [](LambdaThread& self) { self.Suspend(); },
         [](LambdaThread& t) { return t.Suspended(); }},
        // An hour: only the terminate can end it within the bound.
        {"pumping its loop", [](LambdaThread& self) { EXPECT_FALSE(self.WaitPumping(1h)); },
         [](LambdaThread&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> entered{false};
        std::atomic<bool> returned{false};
        LambdaThread t([&](LambdaThread& self) {
            entered = true;
            c.wait(self);
            returned = true;
        });
        t.Resume();
        ASSERT_TRUE(WaitUntil([&] { return entered.load() && c.waiting(t); }));
        t.Terminate();
        ASSERT_TRUE(WaitUntil([&] { return t.Finished(); }));
        EXPECT_TRUE(returned);
        t.WaitFor();
    }
}

TEST_F(Td5ThreadTest, WaitForOnTheMainThreadServesAWorkerInSynchronize) {
    int main_state = 0;
    LambdaThread t([&](LambdaThread& self) {
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { ++main_state; });
    });
    t.Resume();
    t.WaitFor();  // would deadlock if it did not serve the hand-offs
    EXPECT_EQ(main_state, 3);
}

TEST_F(Td5ThreadTest, SynchronizeCarriesExceptionsBack) {
    std::string message;
    LambdaThread t([&](LambdaThread& self) {
        try {
            self.Synchronize([] { throw VdlError("Kameraa ei löydy"); });
        } catch (const VdlError& e) {
            message = e.what();
        }
    });
    t.Resume();
    t.WaitFor();
    EXPECT_EQ(message, "Kameraa ei löydy");
}

TEST_F(Td5ThreadTest, TerminatedThreadsHandOffsAreDroppedButOnTerminateRuns) {
    const auto main_id = std::this_thread::get_id();
    int member_calls = 0;
    int free_calls = 0;
    bool on_terminate_on_main = false;
    bool errors = false;
    LambdaThread t([&](LambdaThread& self) {
        self.Terminate();
        try {
            self.Synchronize([&] { ++member_calls; });
            vdl::platform::Synchronize([&] { ++free_calls; });
        } catch (...) {
            errors = true;
        }
    });
    t.OnTerminate = [&] { on_terminate_on_main = std::this_thread::get_id() == main_id; };
    t.Resume();
    t.WaitFor();
    EXPECT_EQ(member_calls, 0);
    EXPECT_EQ(free_calls, 0);
    EXPECT_FALSE(errors);
    EXPECT_TRUE(on_terminate_on_main);
}

TEST_F(Td5ThreadTest, EscapingExceptionIsKeptAndTheThreadEndsNormally) {
    bool on_terminate = false;
    LambdaThread t([](LambdaThread&) { throw std::runtime_error("rikki"); });
    t.OnTerminate = [&] { on_terminate = true; };
    t.Resume();
    t.WaitFor();
    ASSERT_TRUE(t.FatalException());
    EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::runtime_error);
    EXPECT_TRUE(on_terminate);
}

TEST_F(Td5ThreadTest, ShutdownReleasesAWorkerBlockedInSynchronize) {
    bool step_ran = false;
    std::string error;
    bool on_terminate = false;
    LambdaThread t([&](LambdaThread& self) {
        try {
            self.Synchronize([&] { step_ran = true; });
        } catch (const VdlError& e) {
            error = e.what();
        }
    });
    t.OnTerminate = [&] { on_terminate = true; };
    t.Resume();
    ASSERT_TRUE(MainThread::WaitForPending(1, kBound));
    MainThread::Shutdown();
    t.WaitFor();
    EXPECT_FALSE(step_ran);
    EXPECT_EQ(error, MainThread::kShutDownMessage);
    EXPECT_FALSE(on_terminate) << "the queue was closed before it could run";
}

// No destructor of its own: its owner must end it before it is destroyed.
class PumpUntilTerminated final : public Td5Thread {
  public:
    explicit PumpUntilTerminated(std::atomic<bool>& ended) : ended_(ended) {}

  protected:
    void Execute() override {
        while (!Terminated()) WaitPumping(1h);
        ended_ = true;
    }

  private:
    std::atomic<bool>& ended_;
};

TEST_F(Td5ThreadTest, ReleasingAnOwnedThreadTerminatesAndJoinsItFirst) {
    std::atomic<bool> ended{false};
    auto t = vdl::platform::MakeOwnedThread<PumpUntilTerminated>(ended);
    t->Resume();
    t.reset();  // at once, quite possibly before Execute has even begun
    EXPECT_TRUE(ended);
}

TEST_F(Td5ThreadTest, PriorityIsANiceValueOfTheThread) {
    errno = 0;
    const int process_nice = getpriority(PRIO_PROCESS, 0);
    if (process_nice != 0) GTEST_SKIP() << "the test process runs with nice " << process_nice;
    std::atomic<int> at_start{-100};
    std::atomic<int> after_change{-100};
    std::atomic<bool> changed{false};
    LambdaThread t([&](LambdaThread& self) {
        at_start = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        while (!changed && !self.Terminated()) self.WaitPumping(5ms);
        after_change = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    });
    t.SetPriority(ThreadPriority::kLower);
    t.Resume();
    ASSERT_TRUE(WaitUntil([&] { return at_start.load() != -100; }));
    t.SetPriority(ThreadPriority::kLowest);  // lowering further needs no privilege
    changed = true;
    t.WaitFor();
    EXPECT_EQ(at_start, ThreadPriority::kLower);
    EXPECT_EQ(after_change, ThreadPriority::kLowest);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0) << "the main thread is not touched";
}

// The name is the thread's own from its start (what top -H, perf and gdb show), cut to the
// 15 characters the kernel keeps.
TEST_F(Td5ThreadTest, NameIsSetWhereTheThreadStarts) {
    for (const std::string& name : {std::string("cam001 acq"), std::string("alarm program x y")}) {
        std::string seen;
        LambdaThread t([&](LambdaThread&) {
            char buf[32] = {};
            pthread_getname_np(pthread_self(), buf, sizeof buf);
            seen = buf;
        });
        t.SetName(name);
        t.Resume();
        t.WaitFor();
        EXPECT_EQ(seen, name.substr(0, 15));
        EXPECT_EQ(t.Name(), name.substr(0, 15));
    }
}

// A parked thread's callback runs once it counts as suspended: a resume asked for from there
// is never lost.
TEST_F(Td5ThreadTest, ParkedCallbackSeesTheThreadSuspended) {
    std::atomic<int> parks{0};
    std::atomic<bool> suspended_in_callback{false};
    LambdaThread* self_ptr = nullptr;
    LambdaThread t([&](LambdaThread& self) {
        for (int i = 0; i < 50 && !self.Terminated(); ++i) {
            self.Suspend([&] {
                suspended_in_callback = self.Suspended();
                ++parks;
            });
        }
    });
    self_ptr = &t;
    t.Resume();
    // Resumed 50 times by a helper that resumes only what is parked; every park is seen.
    std::thread resumer([&] {
        int last = 0;
        while (last < 50 && !self_ptr->Finished()) {
            if (self_ptr->Suspended() && parks.load() > last) {
                last = parks.load();
                self_ptr->Resume();
            }
            std::this_thread::yield();
        }
    });
    resumer.join();
    t.WaitFor();
    EXPECT_EQ(parks.load(), 50);
    EXPECT_TRUE(suspended_in_callback.load());
}

}  // namespace
