#include "ui/signalclose.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/error.h"

namespace vdl::ui {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void OnCloseSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; a full pipe already holds a pending close.
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

SignalClose::SignalClose(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw vdl::platform::VdlError("Signaaliputken luonti epäonnistui");
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (on_signal_) on_signal_();
    });
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

SignalClose::~SignalClose() {
    // The station's run has ended and its close has been made: what is left is the program's
    // own end, which a second signal must not cut short with the default action.
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    notifier_.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace vdl::ui
