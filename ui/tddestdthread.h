#pragma once
// One-shot worker threads: RunInThread runs a callback with one text once on a thread of its
// own (opening a web page, the version check), swallowing whatever it throws. The threads are
// owned and joined by OneShotThreads, never left to free themselves, so a callback never runs
// past the end of what it uses: finished threads are reaped on the next start, and the rest
// are joined when the owner goes.
#include <functional>
#include <string>
#include <vector>

#include "platform/thread/td5thread.h"

namespace vdl::ui {

class tddestdthread final : public vdl::platform::Td5Thread {
  public:
    using Callback = std::function<void(const std::string& text)>;
    tddestdthread(Callback callback, std::string text);
    ~tddestdthread() override;

  protected:
    void Execute() override;

  private:
    Callback callback_;
    std::string text_;
};

class OneShotThreads {
  public:
    OneShotThreads() = default;
    ~OneShotThreads() { JoinAll(); }
    OneShotThreads(const OneShotThreads&) = delete;
    OneShotThreads& operator=(const OneShotThreads&) = delete;

    void RunInThread(std::string text, tddestdthread::Callback callback);
    // Waits for every thread (serving hand-offs on the main thread) and releases them.
    void JoinAll();
    std::size_t Alive() const;

  private:
    void Reap();
    std::vector<vdl::platform::OwnedThread<tddestdthread>> threads_;
};

}  // namespace vdl::ui
