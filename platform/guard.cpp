#include "platform/guard.h"

#include <cxxabi.h>

#include <exception>

#include "platform/error.h"

namespace vdl::platform {

namespace {

void Tell(const ErrorSink& sink, const std::string& message) {
    if (!sink) return;
    try {
        sink(message);
    } catch (...) {
        // A sink that fails (a log on a full disk) must not turn a handled error into an
        // escaping one.
    }
}

// Runs work; returns the message of what it threw, nullopt when it completed. Thread
// cancellation (glibc's forced unwind) must not be swallowed, so it passes on.
std::optional<std::string> Run(const std::function<void()>& work) {
    try {
        if (work) work();
        return std::nullopt;
    } catch (...) {
        // glibc unwinds a cancelled thread with an exception of no C++ type; it must go on.
        if (abi::__cxa_current_exception_type() == nullptr) throw;
        return CurrentErrorMessage();
    }
}

}  // namespace

std::string CurrentErrorMessage() {
    try {
        throw;
    } catch (const VdlError& e) {
        return e.what();
    } catch (const std::exception& e) {
        const char* what = e.what();
        return what && *what ? what : "Tuntematon virhe";
    } catch (...) {
        return "Tuntematon virhe";
    }
}

std::optional<std::string> GuardCommand(const std::function<void()>& command,
                                        const ErrorSink& sink) {
    auto message = Run(command);
    if (message) Tell(sink, *message);
    return message;
}

bool GuardTimer(const std::function<void()>& tick, const ErrorSink& sink) {
    const auto message = Run(tick);
    if (message) Tell(sink, *message);
    return !message;
}

bool GuardThreadLoop(const std::function<void()>& pass, const ErrorSink& sink) {
    const auto message = Run(pass);
    if (message) Tell(sink, *message);
    return !message;
}

StartupStepResult GuardStartupStep(int step, std::string_view guard_text,
                                   const std::function<void()>& work, const ErrorSink& sink) {
    StartupStepResult r;
    r.step = step;
    r.guard_text = std::string(guard_text);
    if (auto message = Run(work)) {
        r.ok = false;
        r.message = std::move(*message);
        Tell(sink, r.guard_text.empty() ? r.message : r.guard_text + "\n" + r.message);
    }
    return r;
}

}  // namespace vdl::platform
