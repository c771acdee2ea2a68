/*
 * Passes bytes from an appending thread to a reading one, with one mutex and one condition
 * variable for both waits. Append holds back while too much is stored; Read goes through
 * WaitAndTake, which waits for enough bytes and lets a callback remove them. After MarkEnded the
 * rest can still be read, after Stop it can't, and Clear undoes both.
 */
#include "engine/streams/inputbuffer.h"

#include <algorithm>
#include <cstring>

namespace vdl::engine::streams {

bool InputBuffer::Append(std::span<const std::uint8_t> chunk) {
    std::unique_lock lock(mu_);
    while (!stopped_ && data_.size() > kHighWater) cv_.wait_for(lock, kSlice);
    if (stopped_) return false;
    // The mark is tested before the insert, so the size can pass it by one chunk.
    data_.insert(data_.end(), chunk.begin(), chunk.end());
    cv_.notify_all();
    return true;
}

void InputBuffer::MarkEnded() {
    std::lock_guard lock(mu_);
    ended_ = true;
    cv_.notify_all();
}

void InputBuffer::Stop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    cv_.notify_all();
}

bool InputBuffer::Stopped() const {
    std::lock_guard lock(mu_);
    return stopped_;
}

void InputBuffer::Clear() {
    std::lock_guard lock(mu_);
    data_.clear();
    ended_ = false;
    stopped_ = false;
    cv_.notify_all();
}

std::size_t InputBuffer::Size() const {
    std::lock_guard lock(mu_);
    return data_.size();
}

InputBuffer::ReadResult InputBuffer::Read(std::span<std::uint8_t> out, std::size_t& n,
                                          const std::function<bool()>& stop_also) {
    n = 0;
    return WaitAndTake(
        [&](std::vector<std::uint8_t>& data) {
            n = std::min(out.size(), data.size());
            std::memcpy(out.data(), data.data(), n);
            data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        },
        stop_also);
}

InputBuffer::ReadResult InputBuffer::WaitAndTake(
    const std::function<void(std::vector<std::uint8_t>&)>& take,
    const std::function<bool()>& stop_also, std::size_t more_than) {
    std::unique_lock lock(mu_);
    for (;;) {
        // stop_also runs with mu_ held, so it must not call this buffer's methods.
        if (stopped_ || (stop_also && stop_also())) return ReadResult::kStopped;
        if (data_.size() > more_than) break;
        // Up to more_than bytes may be left over here: with more_than 125 and 100 bytes stored,
        // the answer is kEnd.
        if (ended_) return ReadResult::kEnd;
        // Nothing signals cv_ when stop_also changes its answer, so the wait is cut into slices.
        cv_.wait_for(lock, kSlice);
    }
    take(data_);
    cv_.notify_all();
    return ReadResult::kData;
}

}  // namespace vdl::engine::streams
