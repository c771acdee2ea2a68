#include "ui/tddestdthread.h"

#include <algorithm>

namespace vdl::ui {

tddestdthread::tddestdthread(Callback callback, std::string text)
    : callback_(std::move(callback)), text_(std::move(text)) {}

tddestdthread::~tddestdthread() {
    Terminate();
    WaitFor();
}

void tddestdthread::Execute() {
    try {
        if (callback_) callback_(text_);
    } catch (...) {
        // The callback's own failure (a browser that would not start) concerns nobody.
    }
}

void OneShotThreads::RunInThread(std::string text, tddestdthread::Callback callback) {
    Reap();
    auto thread =
        vdl::platform::MakeOwnedThread<tddestdthread>(std::move(callback), std::move(text));
    thread->Resume();
    threads_.push_back(std::move(thread));
}

void OneShotThreads::JoinAll() {
    // Not Terminate: a one-shot callback has no loop to notice it; it is let finish.
    for (auto& t : threads_) t->WaitFor();
    threads_.clear();
}

std::size_t OneShotThreads::Alive() const {
    return static_cast<std::size_t>(std::count_if(threads_.begin(), threads_.end(),
                                                  [](const auto& t) { return !t->Finished(); }));
}

void OneShotThreads::Reap() {
    std::erase_if(threads_, [](const auto& t) { return t->Finished(); });
}

}  // namespace vdl::ui
