#pragma once
// The boundaries where an error stops: a command, a timer tick, one pass of a thread loop and
// one start-up step. Each runs its work and catches everything, so no exception crosses the
// event loop or ends a thread. The sink (a log, a message box) receives the message.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::platform {

using ErrorSink = std::function<void(const std::string&)>;

// The message of the exception being handled (call only inside a catch block): a VdlError's
// Finnish text as it is, any other std::exception's what(), else a generic Finnish text.
std::string CurrentErrorMessage();

// Runs an operator's command. Returns the message of the error that ended it (for the caller
// to show), nullopt when it completed; the sink, when set, also receives the message.
std::optional<std::string> GuardCommand(const std::function<void()>& command,
                                        const ErrorSink& sink = {});

// Runs one timer tick. An error goes to the sink and the timer keeps running. True when the
// tick completed.
bool GuardTimer(const std::function<void()>& tick, const ErrorSink& sink);

// Runs one pass of a worker thread's loop. An error goes to the sink and the loop goes on.
// True when the pass completed. A thread being cancelled still unwinds through it.
bool GuardThreadLoop(const std::function<void()>& pass, const ErrorSink& sink);

// The outcome of a numbered start-up step: when it failed, start-up shows guard_text (the
// "Init Error #2 ..." line) and then the message, and ends.
struct StartupStepResult {
    bool ok = true;
    int step = 0;
    std::string guard_text;
    std::string message;
};

StartupStepResult GuardStartupStep(int step, std::string_view guard_text,
                                   const std::function<void()>& work, const ErrorSink& sink = {});

}  // namespace vdl::platform
