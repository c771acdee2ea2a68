#pragma once
// SIGTERM and SIGINT close the station through the same orderly close as its window: the
// handler only writes a byte to a pipe, and a notifier on the pipe's other end runs the close
// on the main thread inside the Qt loop. Once the route goes (the station's run has ended),
// the two signals are ignored while the program ends.
#include <functional>
#include <memory>

#include <QSocketNotifier>

namespace vdl::ui {

class SignalClose {
  public:
    // Installs the handlers; on_signal runs on the main thread, once per signal received.
    explicit SignalClose(std::function<void()> on_signal);
    ~SignalClose();
    SignalClose(const SignalClose&) = delete;
    SignalClose& operator=(const SignalClose&) = delete;

  private:
    std::function<void()> on_signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vdl::ui
