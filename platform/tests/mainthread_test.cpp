/*
 * Exercises handing work from worker threads to the main thread: a worker's Run blocks until its
 * step has been executed there, and the main thread executes steps while it sits in WaitServing or
 * in a Qt event loop. In most tests a worker sets an atomic flag and calls Wake, and the test
 * waits for that flag before it joins, because a thread stuck in join serves no steps. The queue
 * outlives a single test, so the fixture prepares it before each one and reopens it afterwards.
 */
#include "platform/thread/mainthread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace {

using namespace std::chrono_literals;
using vdl::platform::MainThread;
using vdl::platform::VdlError;

// Generous: these waits end as soon as their condition holds; the bound only keeps a broken
// build from hanging the test run.
constexpr auto kBound = 20s;

class MainThreadTest : public ::testing::Test {
  protected:
    // Init runs again for each test, so repeated calls have to work. A fatal failure here makes
    // gtest skip the test body, whose waits depend on running on the main thread.
    void SetUp() override {
        MainThread::Init();
        ASSERT_TRUE(MainThread::IsMainThread()) << "the test main must initialise the main thread";
    }
    // A test that shuts the queue must not leave it shut for the next one.
    void TearDown() override { MainThread::Reopen(); }
};

TEST_F(MainThreadTest, HandOffRunsOnTheMainThreadAndBlocksUntilDone) {
    const auto main_id = std::this_thread::get_id();
    int main_state = 0;  // main-thread state: only hand-offs touch it
    std::atomic<bool> ran_on_main{false};
    std::atomic<int> seen_by_worker{-1};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        MainThread::Run([&] {
            ran_on_main = std::this_thread::get_id() == main_id;
            main_state = 42;
        });
        // Run returned, so the main thread has finished the step.
        int copy = 0;
        // main_state is a plain int, so the worker fetches it through a second hand-off instead of
        // reading it from its own thread. Run blocks, so copy already holds 42 on the next line.
        MainThread::Run([&] { copy = main_state; });
        seen_by_worker = copy;
        finished = true;
        // Storing to an atomic wakes nobody by itself; Wake makes the waiting main thread look at
        // the flag again.
        MainThread::Wake();
    });
    EXPECT_TRUE(MainThread::WaitServing([&] { return finished.load(); }, kBound));
    worker.join();
    EXPECT_TRUE(ran_on_main);
    EXPECT_EQ(seen_by_worker, 42);

    // On the main thread itself the step runs directly.
    bool direct = false;
    // No other thread could serve this step, so queueing it and blocking would hang the test.
    MainThread::Run([&] { direct = true; });
    EXPECT_TRUE(direct);
}

TEST_F(MainThreadTest, ExceptionIsCarriedBackToTheWorker) {
    struct Case {
        const char* name;
        std::function<void()> step;
        std::function<bool(std::exception_ptr)> check;
    };
    const std::vector<Case> cases = {
        {"the station's error keeps its message", [] { throw VdlError("Väärä salasana"); },
         [](std::exception_ptr e) {
             // An exception_ptr can only be examined by rethrowing it. The catch-all keeps a wrong
             // type from escaping, and control then falls through to return false.
             try {
                 std::rethrow_exception(e);
             } catch (const VdlError& err) {
                 return std::string(err.what()) == "Väärä salasana";
             } catch (...) {
             }
             return false;
         }},
        {"any other type keeps its type", [] { throw std::out_of_range("index"); },
         [](std::exception_ptr e) {
             try {
                 std::rethrow_exception(e);
             } catch (const std::out_of_range&) {
                 return true;
             } catch (...) {
             }
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not atomic: the worker writes it, and the test reads it only after join.
        std::exception_ptr caught;
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            // An exception that leaves a thread function ends the process, so everything is caught
            // here. The flag is set after the try block and is therefore reached whether or not
            // Run throws.
            try {
                MainThread::Run(c.step);
            } catch (...) {
                caught = std::current_exception();
            }
            finished = true;
            MainThread::Wake();
        });
        ASSERT_TRUE(MainThread::WaitServing([&] { return finished.load(); }, kBound));
        worker.join();
        ASSERT_TRUE(caught);
        EXPECT_TRUE(c.check(caught));
    }
}

TEST_F(MainThreadTest, QtEventLoopServesHandOffs) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    QEventLoop loop;
    bool ran = false;
    std::thread worker([&] {
        MainThread::Run([&] {
            ran = true;
            // The step runs on the main thread inside exec, so quit ends a loop that is already
            // running.
            loop.quit();
        });
    });
    // Ends the loop after kBound if the hand-off never arrives, so that exec cannot hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kBound);
    loop.exec();  // nothing here serves the queue except the event the hand-off posts
    EXPECT_TRUE(ran);
    // A broken wake-up would leave the worker blocked; serve it so the test can end.
    MainThread::WaitServing([&] { return ran; }, kBound);
    worker.join();
}

TEST_F(MainThreadTest, HandOffThatWaitsForAnotherWorkerKeepsServing) {
    std::atomic<bool> inner_ran{false};
    std::atomic<bool> outer_done{false};
    // Declared out here because it is started inside the outer step but must outlive that step to
    // be joined at the end.
    std::thread second;
    std::thread first([&] {
        MainThread::Run([&] {
            // On the main thread, inside a hand-off: wait for a worker that needs a hand-off.
            std::atomic<bool> second_done{false};
            second = std::thread([&] {
                MainThread::Run([&] { inner_ran = true; });
                second_done = true;
                MainThread::Wake();
            });
            // The main thread is still inside the first worker's step here. This nested wait has
            // to serve the second worker's step, or second would stay blocked in Run and
            // second_done would stay false until the bound.
            MainThread::WaitServing([&] { return second_done.load(); }, kBound);
        });
        outer_done = true;
        MainThread::Wake();
    });
    EXPECT_TRUE(MainThread::WaitServing([&] { return outer_done.load(); }, kBound));
    first.join();
    second.join();
    EXPECT_TRUE(inner_ran);
}

TEST_F(MainThreadTest, ShutdownFailsPendingAndLaterHandOffs) {
    // Only done is atomic. The other two fields are read after the worker has been joined.
    struct Outcome {
        std::atomic<bool> done{false};
        bool step_ran = false;
        std::string error;
    };
    auto hand_off = [](Outcome& o) {
        try {
            MainThread::Run([&] { o.step_ran = true; });
        } catch (const VdlError& e) {
            o.error = e.what();
        }
        o.done = true;
    };
    Outcome pending;
    std::thread blocked([&] { hand_off(pending); });
    // Waits until one hand-off is queued, without serving it. Without this, Shutdown could come
    // before the worker reaches Run, and the pending case would turn into the later one.
    ASSERT_TRUE(MainThread::WaitForPending(1, kBound));

    MainThread::Shutdown();
    EXPECT_TRUE(MainThread::IsShutDown());
    blocked.join();  // not served, yet it returns
    EXPECT_FALSE(pending.step_ran);
    EXPECT_EQ(pending.error, MainThread::kShutDownMessage);

    Outcome later;
    std::thread after([&] { hand_off(later); });
    // A plain join is enough: after Shutdown, Run throws instead of waiting to be served.
    after.join();
    EXPECT_FALSE(later.step_ran);
    EXPECT_EQ(later.error, MainThread::kShutDownMessage);
}

TEST_F(MainThreadTest, ManyThreadsHandingOffAtOnceAllComplete) {
    constexpr int kThreads = 64;
    constexpr int kEach = 50;
    long counter = 0;  // main-thread state, deliberately not atomic
    std::atomic<int> finished{0};
    std::atomic<int> off_main{0};
    // Holds the workers back until all 64 have arrived, so that their first hand-offs compete.
    std::latch start(kThreads);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i) {
        workers.emplace_back([&] {
            start.arrive_and_wait();
            for (int n = 0; n < kEach; ++n) {
                MainThread::Run([&] {
                    if (!MainThread::IsMainThread()) ++off_main;
                    ++counter;
                });
            }
            ++finished;
            MainThread::Wake();
        });
    }
    // The condition turns true when all 64 workers are finished, by which time 64 * 50 = 3200
    // steps have run. A lost or overlapping increment would leave counter below that.
    EXPECT_TRUE(MainThread::WaitServing([&] { return finished.load() == kThreads; }, kBound));
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(counter, long{kThreads} * kEach);
    EXPECT_EQ(off_main, 0);
}

TEST_F(MainThreadTest, WaitServingEndsOnWakeOrTimeOut) {
    EXPECT_FALSE(MainThread::WaitServing([] { return false; }, 20ms));

    std::atomic<bool> flag{false};
    std::thread setter([&] {
        flag = true;
        MainThread::Wake();
    });
    // The setter may finish before this wait begins, so the condition must also be noticed when it
    // is already true on entry.
    EXPECT_TRUE(MainThread::WaitServing([&] { return flag.load(); }, kBound));
    setter.join();
}

}  // namespace
