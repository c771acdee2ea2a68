#pragma once
// A run of failures of one source (a decoder, a frame delivery): the first failure of a run is
// the one worth a line in the error log; the ones after it are not, until a success ends the
// run. Any thread.
#include <atomic>

namespace vdl::engine {

class ErrorRun {
  public:
    // True for the first failure of a run.
    bool Failed() { return !failing_.exchange(true); }
    void Succeeded() { failing_.store(false); }
    bool Failing() const { return failing_.load(); }

  private:
    std::atomic<bool> failing_{false};
};

}  // namespace vdl::engine
