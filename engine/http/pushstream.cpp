/*
 * Runs one long request and turns its reply into frames while it is still arriving. Each chunk
 * goes through PushTransfer into the cutter, whose sink swaps every finished picture into
 * FrameStream and runs it there, inside the transfer callback. When the request has ended, the
 * handler is unbound and the cutter's remainder is delivered as a last frame.
 */
#include "engine/http/pushstream.h"

#include <string>

#include "engine/http/requestfailure.h"
#include "engine/http/requestsetup.h"
#include "engine/camera/twebcam.h"

namespace vdl::engine::http {

namespace {

// The frame road for a frame in FrameStream; false when the thread was terminated while it
// was paced.
bool RunFrame(DriverHost& host) {
    // Pacing may wait, so termination is tested again afterwards, before any analysis.
    host.PaceFrame();
    if (host.Terminated()) return false;
    try {
        host.AnalyseJpegFrame();
    } catch (...) {
        // A frame the road cannot take is dropped; the stream goes on.
    }
    host.FrameStream().clear();
    return true;
}

}  // namespace

void PushTransfer(DriverHost& host, PushFrameCutter& cutter, std::string_view chunk) {
    // Off while the chunk is cut and its frames are paced and analysed, so that this time does not
    // count as silence from the camera. It is armed again only when cutting went through normally.
    host.EnableWatchdog(false);
    host.MarkAlive();
    host.SetConnectionLost(false);
    if (host.Terminated()) {
        host.Http().Interrupt();
        return;
    }
    host.Camera().Status = kStatusReceiving;
    const auto result = cutter.Feed(chunk, [&host](std::vector<std::uint8_t>& frame) {
        // Swapping avoids copying the picture; the cutter discards what it gets in exchange.
        host.FrameStream().swap(frame);
        return RunFrame(host);
    });
    if (result == PushFrameCutter::FeedResult::kStopped) return;
    if (result == PushFrameCutter::FeedResult::kOverflow) {
        host.Http().Interrupt();
        return;
    }
    host.EnableWatchdog(true);
}

void DeliverRest(DriverHost& host, PushFrameCutter& cutter) {
    if (host.Terminated()) return;
    auto rest = cutter.TakeRest();
    if (rest.empty()) return;
    host.Camera().Status = kStatusReceiving;
    host.FrameStream().swap(rest);
    RunFrame(host);
    host.FrameStream().clear();
}

void FetchPushStream(DriverHost& host, PushKind kind) {
    RequestShape shape;
    shape.header_text = kind == PushKind::kGet ? kPushHeaders : kNoCacheKeepAliveHeaders;
    shape.url = host.Camera().MotionUrl();
    if (kind == PushKind::kAcStream) shape.url += kAcStreamPath;
    shape.choose_auth_scheme = kind == PushKind::kGet;

    PushFrameCutter cutter;
    PrepareRequest(host, shape,
                   [&host, &cutter](std::string_view chunk) { PushTransfer(host, cutter, chunk); });
    host.FrameStream().clear();
    host.SetExpectedLength(0);
    host.EnableWatchdog(true);
    try {
        if (kind == PushKind::kPost) {
            // Both arguments are empty: the address was already set from the shape by
            // PrepareRequest.
            host.Http().Post({}, {});
        } else {
            host.Http().Get();
        }
    } catch (const std::exception& e) {
        host.EnableWatchdog(false);
        HandleRequestFailure(host, e,
                             kind == PushKind::kGet ? LostPolicy::kAlways : LostPolicy::kNever);
    }
    host.EnableWatchdog(false);
    host.Http().OnTransfer = nullptr;  // the cutter ends here
    // Also reached after a caught failure, so a whole picture received before the break is still
    // shown. After an overflow the cutter is empty and this does nothing.
    DeliverRest(host, cutter);
}

}  // namespace vdl::engine::http
