#pragma once
// The alarm manager's running action threads. Any thread may start one (the mail series
// starts its mails from its own thread); finished ones are reaped at every start. Joining
// a camera's actions (before the camera is freed) or all of them (at shut-down) asks them to
// end, refuses new ones for as long, and waits for them.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "alarms/manager/talarmthread.h"

namespace vdl::alarms {

class AlarmThreads {
  public:
    AlarmThreads() = default;
    ~AlarmThreads();
    AlarmThreads(const AlarmThreads&) = delete;
    AlarmThreads& operator=(const AlarmThreads&) = delete;

    // Takes the thread and resumes it; false (the thread is dropped unstarted) while closed
    // or while its camera's actions are being joined.
    bool Start(std::unique_ptr<talarmthread> thread);
    // Asks the camera's threads to end and joins them; starts for it are refused meanwhile.
    void JoinCamera(const vdl::engine::twebcam* camera);
    // Refuses new threads from now on and joins every thread.
    void JoinAll();
    void Reap();
    std::size_t Count() const;
    // Main thread: waits (serving hand-offs) until no action thread runs.
    bool WaitIdle(std::chrono::milliseconds timeout);

  private:
    std::vector<std::unique_ptr<talarmthread>> TakeFinished();
    std::vector<std::unique_ptr<talarmthread>> TakeCamera(const vdl::engine::twebcam* camera);

    mutable std::mutex mu_;
    std::vector<std::unique_ptr<talarmthread>> threads_;
    std::vector<const vdl::engine::twebcam*> joining_;
    bool closed_ = false;
};

}  // namespace vdl::alarms
