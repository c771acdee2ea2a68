/*
 * Runs one background thread that turns queued jobs into finished thumbnails. Request puts a job
 * in queue_, Run takes the oldest, builds it with the mutex released and puts the result in done_,
 * and TakeDone hands over what has gathered there. queue_, done_, busy_, stop_ and read_limit_ are
 * shared under mutex_; wake_ tells Run of work or of the stop, idle_ tells WaitIdle that nothing
 * is left.
 */
#include "recordings/browser/thumbnailworker.h"

#include <filesystem>

#include "recordings/browser/thumbnailbuilders.h"

namespace vdl::rec {

// thread_ is declared last in the class, so the mutex, the conditions and the queue exist before
// Run first touches them.
ThumbnailWorker::ThumbnailWorker(BrowserIcons icons, std::function<void()> notify)
    : icons_(std::move(icons)), notify_(std::move(notify)), thread_([this] { Run(); }) {}

ThumbnailWorker::~ThumbnailWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void ThumbnailWorker::Request(ThumbnailJob job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ThumbnailWorker::CancelQueued() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

std::vector<ThumbnailDone> ThumbnailWorker::TakeDone() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
}

void ThumbnailWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

int ThumbnailWorker::ReadLimit() const {
    std::lock_guard lock(mutex_);
    return read_limit_;
}

void ThumbnailWorker::Run() {
    std::vector<std::uint8_t> buffer;
    buffer.reserve(kRecordingReadBuffer);
    for (;;) {
        ThumbnailJob job;
        int limit = 0;
        {
            std::unique_lock lock(mutex_);
            // Cleared here, after the last result went into done_ and notify_ returned, so a
            // caller back from WaitIdle finds that thumbnail ready to take.
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) {
                idle_.notify_all();
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            limit = read_limit_;
        }
        if (limit == 0) {
            limit = ThumbnailReadLimit(std::filesystem::path(job.path).parent_path());
            std::lock_guard lock(mutex_);
            read_limit_ = limit;
        }
        ThumbnailDone done{job.generation, job.index,
                           BuildThumbnail(job.kind, job.path, limit, job.flip, icons_, buffer)};
        {
            std::lock_guard lock(mutex_);
            done_.push_back(std::move(done));
        }
        if (notify_) notify_();
    }
}

}  // namespace vdl::rec
