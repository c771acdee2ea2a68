/*
 * Hands the work to a second thread and loops here until an atomic flag says it has ended, then
 * joins and passes on its exception.
 */
#include "ui/browser/besidemainthread.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include <QCoreApplication>

#include "platform/thread/mainthread.h"

namespace vdl::ui {

void RunBesideMainThread(const std::function<void()>& work, const std::function<void()>& tick) {
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        vdl::platform::MainThread::Wake();
    });
    while (!done) {
        if (tick) tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        vdl::platform::MainThread::WaitServing([&done] { return done.load(); }, std::chrono::milliseconds(20));
    }
    worker.join();
    // One last tick after the join shows what the work reported since the previous one, even when
    // it failed.
    if (tick) tick();
    if (error) std::rethrow_exception(error);
}

}  // namespace vdl::ui
