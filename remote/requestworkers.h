#pragma once
// The pool of request workers: owned, joined threads that run remote requests one at a time
// each, so slow commands (picture waits, camera HTTP calls, recording reads) never hold the
// network thread or the main thread. Each worker has its own worker loop for HTTP transfers.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/thread/td5thread.h"

namespace vdl::remote {

class RequestWorkers {
  public:
    static constexpr int kDefaultWorkers = 8;
    explicit RequestWorkers(int count = kDefaultWorkers);
    ~RequestWorkers();
    RequestWorkers(const RequestWorkers&) = delete;
    RequestWorkers& operator=(const RequestWorkers&) = delete;

    // Any thread: the job runs on some worker.
    void Submit(std::function<void()> job);
    // Main thread: ends every worker once its job is done and joins it, serving hand-offs.
    void Stop();

  private:
    class Worker;
    bool Take(std::function<void()>& job, const Worker& worker);

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<vdl::platform::OwnedThread<Worker>> workers_;
};

}  // namespace vdl::remote
