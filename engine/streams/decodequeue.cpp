/*
 * A bounded hand-over of packets from one thread to another under a single mutex. A full queue
 * makes Push refuse packets instead of waiting, and the flags it sets carry the gap and its run
 * over to later calls. Close lets Pop drain what is left, Abort cuts it short, and both hold until
 * Reset.
 */
#include "engine/streams/decodequeue.h"

#include <new>
#include <utility>

namespace vdl::engine::streams {

DecodeQueue::Offer DecodeQueue::Push(const AVPacket& packet) {
    const bool key = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    std::unique_lock lock(mu_);
    if (skipping_ && !key) {
        ++skipped_;
        return Offer::kSkipped;
    }
    // A key frame that meets a full queue is refused too, so skipping goes on to a later one.
    if (items_.size() >= capacity_) {
        ++skipped_;
        skipping_ = true;
        interval_clean_ = false;
        if (run_open_) return Offer::kSkipped;
        run_open_ = true;
        ++runs_;
        return Offer::kSkipRunBegins;
    }
    Item item;
    item.packet.reset(av_packet_clone(&packet));
    if (!item.packet) throw std::bad_alloc();
    // Only a key frame gets here while skipping_ is set, so a packet marked after_gap can be
    // decoded without those skipped.
    item.after_gap = skipping_;
    skipping_ = false;
    if (key) {
        // A whole interval from key frame to key frame went through: the run is over.
        if (run_open_ && interval_clean_) run_open_ = false;
        interval_clean_ = true;
    }
    items_.push_back(std::move(item));
    // Unlocked first, so the woken thread doesn't run straight into a held mutex.
    lock.unlock();
    ready_.notify_one();
    return Offer::kQueued;
}

bool DecodeQueue::Pop(Item& out) {
    std::unique_lock lock(mu_);
    ready_.wait(lock, [this] { return aborted_ || closed_ || !items_.empty(); });
    if (aborted_ || items_.empty()) return false;
    out = std::move(items_.front());
    items_.pop_front();
    return true;
}

void DecodeQueue::Close() {
    {
        std::lock_guard lock(mu_);
        closed_ = true;
    }
    ready_.notify_all();
}

void DecodeQueue::Abort() {
    {
        std::lock_guard lock(mu_);
        aborted_ = true;
        items_.clear();
    }
    ready_.notify_all();
}

void DecodeQueue::Reset() {
    std::lock_guard lock(mu_);
    items_.clear();
    closed_ = aborted_ = skipping_ = run_open_ = interval_clean_ = false;
    skipped_ = runs_ = 0;
}

std::uint64_t DecodeQueue::Skipped() const {
    std::lock_guard lock(mu_);
    return skipped_;
}

std::uint64_t DecodeQueue::SkipRuns() const {
    std::lock_guard lock(mu_);
    return runs_;
}

}  // namespace vdl::engine::streams
