#pragma once
// A worker thread that runs one callback once, with its own worker loop (so an HTTP client can
// run on it). Exceptions the callback raises end the thread silently. The owner terminates and
// joins it; it never frees itself.
#include <functional>

#include "platform/thread/td5thread.h"

namespace vdl::engine {

class tstdthread final : public vdl::platform::Td5Thread {
  public:
    using Callback = std::function<void(tstdthread& self)>;

    explicit tstdthread(Callback callback) : callback_(std::move(callback)) {}
    ~tstdthread() override;

  protected:
    void Execute() override;

  private:
    Callback callback_;
};

}  // namespace vdl::engine
