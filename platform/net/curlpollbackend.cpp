/*
 * Runs a loop's curl transfers and waits for its descriptors on one thread. AddTransfer enters an
 * easy handle both in curl's multi handle and, with its owner, in transfers_. Wait sleeps, lets
 * curl move its transfers, has CollectDone tell the owners of finished ones, and last reads the
 * descriptors' exact events. Wake cuts a sleeping Wait short.
 */
#include "platform/net/curlpollbackend.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/error.h"
#include "platform/net/curl.h"
#include "platform/thread/workerloop.h"

namespace vdl::platform {
namespace {}  // namespace

CurlPollBackend::CurlPollBackend() {
    CurlGlobalInit();
    multi_ = curl_multi_init();
    if (multi_ == nullptr) throw VdlError("HTTP-kirjastoa ei voitu alustaa");
}

CurlPollBackend::~CurlPollBackend() {
    // Owners remove their transfers before the loop goes; this is only a last guard.
    for (const Entry& e : transfers_) curl_multi_remove_handle(multi_, e.easy);
    // The easy handles were only detached above, not freed: they stay with their owners.
    curl_multi_cleanup(multi_);
}

void CurlPollBackend::AddTransfer(void* easy, CurlTransfer* owner) {
    // curl refuses a handle that is already in a multi handle, so adding one again first ends its
    // earlier run.
    RemoveTransfer(easy);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
        throw VdlError("HTTP-pyyntöä ei voitu aloittaa");
    // Entered only once curl has accepted the handle, so a refused one leaves no entry behind.
    transfers_.push_back(Entry{easy, owner});
}

void CurlPollBackend::RemoveTransfer(void* easy) {
    const auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                 [easy](const Entry& e) { return e.easy == easy; });
    // An owner may call this again after its transfer has ended: the entry is gone and nothing
    // happens.
    if (it == transfers_.end()) return;
    transfers_.erase(it);
    curl_multi_remove_handle(multi_, easy);
}

bool CurlPollBackend::Running(const void* easy) const {
    return std::any_of(transfers_.begin(), transfers_.end(),
                       [easy](const Entry& e) { return e.easy == easy; });
}

void CurlPollBackend::Wait(std::span<WaitFd> fds, std::chrono::milliseconds timeout) {
    // Reused between passes: a camera thread waits every few milliseconds for hours.
    thread_local std::vector<curl_waitfd> extra;
    extra.resize(fds.size());
    for (std::size_t i = 0; i < fds.size(); ++i) {
        fds[i].revents = 0;
        extra[i] = curl_waitfd{fds[i].fd,
                               static_cast<short>(fds[i].events & (POLLIN | POLLPRI | POLLOUT)), 0};
    }
    // A deadline already past, say -5 ms, becomes 0 and the wait returns at once; the upper bound
    // keeps the cast to int in range.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX);
    // A failed wait only ends this pass early; the loop's next pass decides.
    curl_multi_poll(multi_, extra.data(), static_cast<unsigned>(extra.size()), static_cast<int>(ms),
                    nullptr);
    int running = 0;
    curl_multi_perform(multi_, &running);
    // Comes before the early return below, since finished transfers must be reported even when the
    // loop has no descriptors.
    CollectDone();
    if (fds.empty()) return;
    thread_local std::vector<pollfd> polled;
    polled.resize(fds.size());
    for (std::size_t i = 0; i < fds.size(); ++i) polled[i] = pollfd{fds[i].fd, fds[i].events, 0};
    // On failure or when nothing is ready, every revents keeps the 0 set at the top.
    if (poll(polled.data(), polled.size(), 0) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = polled[i].revents;
}

void CurlPollBackend::CollectDone() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* easy = msg->easy_handle;
        const int code = static_cast<int>(msg->data.result);
        const auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                     [easy](const Entry& e) { return e.easy == easy; });
        if (it == transfers_.end()) continue;
        // Copied out because RemoveTransfer erases the entry and so invalidates the iterator.
        CurlTransfer* owner = it->owner;
        // msg points into curl's memory, which removing the handle frees: all read above.
        RemoveTransfer(easy);
        owner->TransferDone(code);
    }
}

void CurlPollBackend::Wake() {
    // Of curl's multi calls this one may come from another thread while curl_multi_poll sleeps.
    curl_multi_wakeup(multi_);
}

CurlPollBackend* CurlBackendOf(WorkerLoop& loop) {
    // The cast is made on a pointer, so another kind of backend gives nullptr and not an
    // exception.
    return dynamic_cast<CurlPollBackend*>(&loop.Backend());
}

}  // namespace vdl::platform
