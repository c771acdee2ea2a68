#pragma once
// The station's main thread and the queue of hand-offs sent to it.
//
// A worker reaches main-thread state only through a hand-off: the worker queues a function,
// the main thread runs it, and the worker blocks until it has run. The main thread serves the
// queue from Qt's event loop (a queued hand-off posts one wake-up event to the application
// object, so nested loops such as modal dialogs serve it too) and from every wait of its own
// (WaitServing): a main thread that waited for a worker without serving would deadlock with
// a worker blocked in a hand-off. Workers normally use Synchronize (td5thread.h), which adds
// the rule for terminated threads; Run is the plain primitive under it.
//
// At shut-down the queue is closed: hand-offs still waiting and every later one fail with a
// VdlError (kShutDownMessage) instead of hanging, and the worker's loop must then end.
#include <chrono>
#include <cstddef>
#include <functional>

namespace vdl::platform {

class MainThread {
  public:
    // The text of the VdlError a hand-off fails with once the queue is closed.
    static constexpr const char* kShutDownMessage = "Ohjelma on sulkeutumassa";

    // Called from main() (and the test main) once the QCoreApplication exists, before any
    // worker starts. The first thread to call it becomes the main thread; later calls from it
    // attach a QCoreApplication created since, calls from other threads do nothing.
    static void Init();
    static bool IsMainThread();

    // Runs fn on the main thread and returns once it has run; an exception fn throws is
    // thrown again here. On the main thread fn is called directly. Throws VdlError
    // (kShutDownMessage) when the queue is closed before fn ran, and VdlError when Init was
    // never called (nobody would ever serve the hand-off).
    static void Run(const std::function<void()>& fn);

    // Main thread: runs the hand-offs queued when it was called (not those queued meanwhile,
    // so a stream of hand-offs cannot keep it forever) and returns how many ran. A hand-off
    // may itself wait and serve (nested). Returns 0 on any other thread.
    static std::size_t ServePending();

    // Waits until done() is true or the timeout passes, serving hand-offs meanwhile when
    // called on the main thread; returns done() at the end. done() is asked after every
    // served batch, after every Wake(), and at least every 10 ms.
    static bool WaitServing(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    static void WaitServing(const std::function<bool()>& done);

    // Any thread: makes WaitServing ask its condition again now. Whoever makes a main-thread
    // wait's condition true calls it (a finishing Td5Thread does).
    static void Wake();

    // Waits, without serving, until at least n hand-offs are queued; false on time-out. For
    // tests and diagnostics that need a worker to be blocked in a hand-off.
    static bool WaitForPending(std::size_t n, std::chrono::milliseconds timeout);

    // Closes the queue (see above). Reopen accepts hand-offs again, for a program (or a test
    // program) that shuts down its workers more than once.
    static void Shutdown();
    static void Reopen();
    static bool IsShutDown();
};

}  // namespace vdl::platform
