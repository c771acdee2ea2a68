/*
 * Ring of referenced frames with one cursor, all guarded by one mutex that each public method
 * takes. Adding moves the cursor to the newest frame, and stepping moves it by one and hands out a
 * new reference through At.
 */
#include "reader/tplaybackframebuffer.h"

namespace vdl::reader {

void tplaybackframebuffer::AddFrame(const AVFrame* frame, double time) {
    std::lock_guard lock(history_mu_);
    // Without this return a capacity of 0 would make the loop below pop from an empty deque.
    if (capacity_ == 0) return;
    while (frames_.size() >= capacity_) frames_.pop_front();
    frames_.emplace_back(frame, time);
    current_ = static_cast<int>(frames_.size()) - 1;
}

// Takes no lock: callers already hold history_mu_, which is not recursive. Leaves time untouched
// when it returns null.
vdl::platform::av::FramePtr tplaybackframebuffer::At(int index, double& time) const {
    if (index < 0 || index >= static_cast<int>(frames_.size())) return nullptr;
    const auto& f = frames_[static_cast<std::size_t>(index)];
    time = f.Time();
    return vdl::platform::av::RefFrame(f.Frame());
}

vdl::platform::av::FramePtr tplaybackframebuffer::StepBack(double& time) {
    std::lock_guard lock(history_mu_);
    if (frames_.empty()) return nullptr;
    // From index 0 this goes to -1, so At gives null and StepForward then gives index 0.
    current_ = std::max(current_ - 1, -1);
    return At(current_, time);
}

vdl::platform::av::FramePtr tplaybackframebuffer::StepForward(double& time) {
    std::lock_guard lock(history_mu_);
    if (current_ + 1 >= static_cast<int>(frames_.size())) return nullptr;
    ++current_;
    return At(current_, time);
}

bool tplaybackframebuffer::CanStepForward() const {
    std::lock_guard lock(history_mu_);
    return current_ + 1 < static_cast<int>(frames_.size());
}

void tplaybackframebuffer::ClearFrames() {
    std::lock_guard lock(history_mu_);
    frames_.clear();
    current_ = -1;
}

std::size_t tplaybackframebuffer::Count() const {
    std::lock_guard lock(history_mu_);
    return frames_.size();
}

int tplaybackframebuffer::CurrentIndex() const {
    std::lock_guard lock(history_mu_);
    return current_;
}

}  // namespace vdl::reader
