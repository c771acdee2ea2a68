/*
 * Keeps a queue of frames bounded by age and by bytes. Add appends at the back and Pop takes from
 * the front, and both discard expired frames first. bytes_ must equal the summed Data sizes in
 * Frames, so whatever adds or removes a frame adjusts it too. Methods ending in Locked need mu_
 * already held; it is not recursive, so they must not call the public ones.
 */
#include "engine/camera/tprebuffer.h"

#include <chrono>
#include <utility>

#include "platform/datetime.h"

namespace vdl::engine {

tprebuffer::tprebuffer(std::int32_t max_age_seconds, vdl::platform::Clock& clock)
    : max_age_(max_age_seconds), clock_(clock) {}

void tprebuffer::Add(std::span<const std::uint8_t> stream) {
    const double capture_time = vdl::platform::ToDateTime(clock_.Now());
    bool report = false;
    std::size_t cap = 0;
    {
        std::lock_guard guard(mu_);
        PruneLocked();
        bool dropped = false;
        if (stream.size() > max_bytes_) {
            // A frame larger than the whole cap can never be kept; the frames before it stay.
            dropped = true;
        } else {
            // With a cap of 100, frames of 40 and 50 held and 30 arriving, dropping the 40 is
            // enough: 50 + 30 = 80.
            while (!Frames.empty() && bytes_ + stream.size() > max_bytes_) {
                DropOldestLocked();
                dropped = true;
            }
            // Reading the monotonic clock under the lock keeps Added in queue order, which
            // PruneLocked relies on.
            Frames.emplace_back(stream, capture_time, clock_.Monotonic());
            bytes_ += stream.size();
        }
        if (dropped && !overflowing_) {
            overflowing_ = true;
            report = true;
            cap = max_bytes_;
        }
    }
    // Report locks mu_ itself, so the guard's scope has to end first.
    if (report) Report(cap);
}

bool tprebuffer::Pop(std::vector<std::uint8_t>& stream, double& capture_time) {
    std::lock_guard guard(mu_);
    PruneLocked();
    if (Frames.empty()) return false;
    tframe& oldest = Frames.front();
    // Must come before the move below, which empties Data.
    bytes_ -= oldest.Data.size();
    if (stream.empty()) {
        stream = std::move(oldest.Data);  // the usual case: no second copy of the frame
    } else {
        stream.insert(stream.end(), oldest.Data.begin(), oldest.Data.end());
    }
    capture_time = oldest.CaptureTime;
    Frames.pop_front();
    EndOverflowIfDrainedLocked();
    return true;
}

void tprebuffer::Prune() {
    std::lock_guard guard(mu_);
    PruneLocked();
}

int tprebuffer::Count() const {
    std::lock_guard guard(mu_);
    return static_cast<int>(Frames.size());
}

std::size_t tprebuffer::Bytes() const {
    std::lock_guard guard(mu_);
    return bytes_;
}

void tprebuffer::SetMaxBytes(std::size_t max_bytes) {
    std::lock_guard guard(mu_);
    // Lowering the cap drops nothing here; the next Add that fits the cap trims the queue.
    max_bytes_ = max_bytes;
}

void tprebuffer::SetOverflowSink(OverflowSink sink) {
    std::lock_guard guard(mu_);
    sink_ = std::move(sink);
}

void tprebuffer::PruneLocked() {
    const auto now = clock_.Monotonic();
    while (!Frames.empty()) {
        // Whole seconds, truncated: a frame is kept while younger than MaxAge + 1 s.
        const auto age =
            std::chrono::duration_cast<std::chrono::seconds>(now - Frames.front().Added).count();
        // With max_age_ 10, a frame aged 10.9 s counts as 10 and stays; at 11.0 s it goes.
        if (age <= max_age_) break;
        DropOldestLocked();
    }
    EndOverflowIfDrainedLocked();
}

void tprebuffer::DropOldestLocked() {
    bytes_ -= Frames.front().Data.size();
    Frames.pop_front();
}

void tprebuffer::EndOverflowIfDrainedLocked() {
    if (overflowing_ && bytes_ <= max_bytes_ / 2) overflowing_ = false;
}

void tprebuffer::Report(std::size_t max_bytes) {
    OverflowSink sink;
    {
        std::lock_guard guard(mu_);
        // The copy lets the sink run unlocked, even if SetOverflowSink replaces it meanwhile.
        sink = sink_;
    }
    if (!sink) return;
    try {
        sink("Esihälytyspuskuri täynnä (raja " + std::to_string(max_bytes) +
             " tavua): vanhimpia kuvia poistettiin");
    } catch (...) {
        // A log that cannot be written must not stop the camera thread that fed the frame.
    }
}

}  // namespace vdl::engine
