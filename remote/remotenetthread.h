#pragma once
// The network thread of remote access: one worker loop that runs both servers' listeners,
// connections and timers. Its loop runs on the clock given, so tests drive the purge and
// connection life with a fake clock. Other threads hand it work with Post.
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/thread/td5thread.h"
#include "platform/thread/workerloop.h"

namespace vdl::remote {

class RemoteNetThread final : public vdl::platform::Td5Thread {
  public:
    explicit RemoteNetThread(vdl::platform::Clock& clock);
    ~RemoteNetThread() override;

    // Any thread: fn runs on the network thread at its next pass.
    void Post(std::function<void()> fn);
    // Any thread: runs fn there and waits for it (on the main thread serving hand-offs).
    void Call(const std::function<void()>& fn);
    // Any thread: the loop looks at its timers now (after a fake clock moved).
    void Kick() { loop_.Wake(); }
    void Stop();

    vdl::platform::WorkerLoop& NetLoop() { return loop_; }

  protected:
    void Execute() override;

  private:
    void RunPosted();

    std::atomic<bool> stop_{false};
    vdl::platform::WorkerLoop loop_;
    std::mutex mu_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace vdl::remote
