#include "remote/requestworkers.h"

namespace vdl::remote {

class RequestWorkers::Worker final : public vdl::platform::Td5Thread {
  public:
    explicit Worker(RequestWorkers& pool) : pool_(pool) { SetName("vdl-remote-req"); }
    ~Worker() override {
        Terminate();
        WaitFor();
    }

  protected:
    void Execute() override {
        std::function<void()> job;
        while (pool_.Take(job, *this)) {
            try {
                job();
            } catch (...) {
                // A request's failure is its own; the worker serves the next one.
            }
            job = nullptr;
        }
    }

  private:
    RequestWorkers& pool_;
};

RequestWorkers::RequestWorkers(int count) {
    for (int i = 0; i < count; ++i) {
        workers_.push_back(vdl::platform::MakeOwnedThread<Worker>(*this));
        workers_.back()->Resume();
    }
}

RequestWorkers::~RequestWorkers() { Stop(); }

void RequestWorkers::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(mu_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
}

bool RequestWorkers::Take(std::function<void()>& job, const Worker& worker) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return stopping_ || !jobs_.empty() || worker.Terminated(); });
    if (jobs_.empty()) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
    return true;
}

void RequestWorkers::Stop() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    // Jobs still queued run to the end (their hand-offs are served while joining), so every
    // request that was taken gets its answer or its close.
    workers_.clear();
}

}  // namespace vdl::remote
