#pragma once
// Builds the browser's thumbnails on a thread of its own, so a slow disk or a large picture
// never holds up the grid. The main thread queues requests as cells are drawn and collects
// finished thumbnails when told (notify is called from the worker after each one; the window
// turns it into a queued call). Requests carry the listing's generation: a new listing drops
// what was queued for the old one, and results of an old listing are thrown away.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "recordings/browser/browsericons.h"

namespace vdl::rec {

struct ThumbnailJob {
    std::uint64_t generation = 0;
    int index = 0;  // 1-based entry number
    int kind = 0;
    std::string path;
    bool flip = false;
};

struct ThumbnailDone {
    std::uint64_t generation = 0;
    int index = 0;
    QImage thumbnail;
};

class ThumbnailWorker {
  public:
    // limit_folder gives the folder whose "lastpic.jpg" sets the read limit, asked once on the
    // worker before the first thumbnail.
    ThumbnailWorker(BrowserIcons icons, std::function<void()> notify);
    ~ThumbnailWorker();
    ThumbnailWorker(const ThumbnailWorker&) = delete;
    ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

    // The read limit stays for the worker's life once set from the first job's folder.
    void Request(ThumbnailJob job);
    // Drops every queued job (the one being built still finishes).
    void CancelQueued();
    std::vector<ThumbnailDone> TakeDone();
    // Waits until nothing is queued or being built; for tests and shut-down.
    void WaitIdle();
    int ReadLimit() const;

  private:
    void Run();

    const BrowserIcons icons_;
    const std::function<void()> notify_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<ThumbnailJob> queue_;
    std::vector<ThumbnailDone> done_;
    bool busy_ = false;
    bool stop_ = false;
    int read_limit_ = 0;
    std::thread thread_;
};

}  // namespace vdl::rec
