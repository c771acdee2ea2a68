#include "engine/http/pullstream.h"

#include "engine/http/pushframecutter.h"
#include "engine/http/requestfailure.h"
#include "engine/http/requestsetup.h"
#include "engine/camera/twebcam.h"

namespace vdl::engine::http {

void PullTransfer(DriverHost& host, std::string_view chunk, bool& frame_done) {
    host.MarkAlive();
    host.EnableWatchdog(false);
    host.SetConnectionLost(false);
    host.Camera().Status = kStatusReceiving;
    if (host.Terminated()) {
        host.Http().Interrupt();
        host.EnableWatchdog(true);
        return;
    }
    auto& frame = host.FrameStream();
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    if (frame.size() > kMaxFrameBytes) {
        // A reply this long is no picture (or its length was a lie): drop it and reconnect.
        frame.clear();
        host.Http().Interrupt();
        return;
    }
    const std::int32_t expected = host.ExpectedLength();
    if (expected > 0 && frame.size() >= static_cast<std::size_t>(expected)) {
        try {
            host.PaceFrame();
            if (host.Terminated()) {
                host.EnableWatchdog(true);
                return;
            }
            host.AnalyseJpegFrame();
            frame_done = true;
            host.Http().Interrupt();
        } catch (...) {
            // The frame is dropped; the next request brings the next one.
        }
        host.FrameStream().clear();
    }
    host.EnableWatchdog(true);
}

bool FetchJpegPull(DriverHost& host) {
    RequestShape shape;
    shape.header_text = kNoCacheKeepAliveHeaders;
    shape.url = host.Camera().MotionUrl();
    bool frame_done = false;
    PrepareRequest(host, shape, [&host, &frame_done](std::string_view chunk) {
        PullTransfer(host, chunk, frame_done);
    });
    host.FrameStream().clear();
    host.SetExpectedLength(0);
    host.EnableWatchdog(true);
    host.MarkAlive();
    bool ended_normally = true;
    try {
        host.Http().Get();
    } catch (const std::exception& e) {
        ended_normally = false;
        host.EnableWatchdog(false);
        // Our own interruption after a complete picture is how a pull request ends.
        if (!frame_done) HandleRequestFailure(host, e, LostPolicy::kNever);
    }
    host.MarkAlive();
    host.EnableWatchdog(false);
    host.Http().OnTransfer = nullptr;

    // A reply without a Content-Length is the picture once it has ended; a reply cut off
    // before its end is not a picture.
    if (ended_normally && !host.Terminated() && !host.FrameStream().empty()) {
        host.Camera().Status = kStatusReceiving;
        host.PaceFrame();
        if (host.Terminated()) return false;
        try {
            host.AnalyseJpegFrame();
            frame_done = true;
        } catch (...) {
        }
    }
    host.FrameStream().clear();
    return frame_done && !host.GiveUp();
}

}  // namespace vdl::engine::http
