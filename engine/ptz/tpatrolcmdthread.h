#pragma once
// One patrol move of a camera: sends the model's preset request (abandoned after 20 s), then
// dwells while the camera moves, and hands the move's end (DwellDone) to the main thread. The
// camera's patrol owns the thread and joins it; when the thread is terminated first (the camera
// stops or goes), its hand-off is dropped and the patrol ends the move itself.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "engine/camera/camerahost.h"
#include "engine/ptz/ptzrequest.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

struct PatrolMoveJob {
    bool send = false;  // false: no model, nothing to send
    PtzRequest request;
    std::string user;
    std::string password;
    ProxySettings proxy;
    // 0: the move ends right after the request.
    std::chrono::milliseconds dwell{0};
};

class tpatrolcmdthread final : public vdl::platform::Td5Thread {
  public:
    static constexpr unsigned kAbortMs = 20000;

    // dwell_done runs on the main thread once the dwell is over.
    tpatrolcmdthread(PatrolMoveJob job, std::function<void()> dwell_done);
    ~tpatrolcmdthread() override;

    // Any thread: interrupts the running request (the patrol's PatrolHttp); the dwell goes on.
    void InterruptRequest() {
        interrupt_ = true;
        Loop().Wake();
    }
    // Main thread: the move's end has run (through the hand-off or by the owner).
    bool Ended() const { return ended_; }
    void SetEnded() { ended_ = true; }
    bool RequestSent() const { return sent_.load(); }

  protected:
    void Execute() override;

  private:
    PatrolMoveJob job_;
    std::function<void()> dwell_done_;
    std::atomic<bool> interrupt_{false};
    std::atomic<bool> sent_{false};
    bool ended_ = false;
};

}  // namespace vdl::engine
