#pragma once
// A short-lived thread that sends one pan-tilt-zoom, preset or extra-function command to a
// camera, so the main window never waits on a camera. It holds the command client (the
// camera's CommandHttp) on its own worker loop; an abort timer (the 2,000 ms HttpAbortTimer of
// the direction keys and click-to-centre) interrupts a request that hangs, and a limit ends the
// requests that have no abort timer. The two halves of a key joined by "@" are sent one after
// the other, kGap apart. Its owner terminates and joins it; the results are read after that or
// from OnTerminate, on the main thread.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/camerahost.h"
#include "engine/ptz/ptzrequest.h"
#include "platform/net/httperror.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

struct PtzStep {
    PtzRequest request;
    // Handed to the maker library (connection type 3) on the main thread instead of HTTP.
    bool maker = false;
    std::string maker_key;
};

struct PtzJob {
    std::vector<PtzStep> steps;
    // The camera's login, sent with relative and POST requests only.
    std::string user;
    std::string password;
    // The session's whole cookie line ("Cookie: ..."), sent with every GET; empty for none.
    std::string cookie;
    ProxySettings proxy;
    // HttpAbortTimer's interval; 0 for none.
    unsigned abort_ms = 0;
    // The limit of one request; 0 for none.
    std::chrono::milliseconds limit{0};
    // Called on the main thread for a maker step; empty sends nothing.
    std::function<bool(const std::string& key)> maker_move;
};

struct PtzFailure {
    vdl::platform::HttpError::Kind kind;
    std::string message;
};

class PtzCommandThread final : public vdl::platform::Td5Thread {
  public:
    static constexpr std::chrono::milliseconds kGap{200};

    explicit PtzCommandThread(PtzJob job) : job_(std::move(job)) { SetName("vdl-ptz"); }
    ~PtzCommandThread() override;

    // One entry per step, empty when it went through (main thread, once finished).
    const std::vector<std::optional<PtzFailure>>& Results() const { return results_; }

  protected:
    void Execute() override;

  private:
    PtzJob job_;
    std::vector<std::optional<PtzFailure>> results_;
};

}  // namespace vdl::engine
