/*
 * Fetches still pictures, one GET for each, and shows picture files from disk. The loop prepares
 * the client once, then for every pass arms the request, lets ImageTransfer gather the reply in
 * the host's FrameStream and hands the frame on after Get has returned. That buffer is shared by
 * handler, loop and file reader, so it has to be emptied between pictures. A file address takes a
 * separate road without any request and is read a single time.
 */
#include "engine/http/picturedrivers.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>

#include "engine/http/pushframecutter.h"
#include "engine/http/requestfailure.h"
#include "engine/http/requestsetup.h"
#include "engine/camera/twebcam.h"

namespace vdl::engine::http {

namespace {

constexpr std::string_view kFilePrefix = "file:\\\\";

// The body runs before the first test of Terminated, so one request is always started. The preview
// flag selects PassJpegFrame instead of AnalyseJpegFrame; everything else is common to both
// callers.
void RunPictureLoop(DriverHost& host, std::chrono::milliseconds interval, bool preview) {
    RequestShape shape;
    shape.header_text = kNoCacheHeaders;
    shape.url = host.Camera().SnapshotUrl();
    PrepareRequest(host, shape, [&host](std::string_view chunk) { ImageTransfer(host, chunk); });
    auto& http = host.Http();
    do {
        StartPictureRequest(host);
        try {
            http.Get();
        } catch (const std::exception& e) {
            // A failed picture ends the loop; the attempt reconnects after its pause.
            host.EnableWatchdog(false);
            // The reply may have broken off halfway; its bytes must not stay behind as the start
            // of a later picture.
            host.FrameStream().clear();
            HandleRequestFailure(host, e, LostPolicy::kUnlessInterrupted);
            break;
        }
        http.Interrupt();
        host.EnableWatchdog(false);
        if (host.Terminated()) break;
        // A reply without a body leaves nothing to hand on; the loop then just waits and asks
        // again.
        if (!host.FrameStream().empty()) {
            host.Camera().Status = kStatusReceiving;
            try {
                if (preview) {
                    host.PassJpegFrame();
                } else {
                    host.AnalyseJpegFrame();
                }
            } catch (...) {
            }
            host.FrameStream().clear();
        }
        // These cameras are paced by their interval alone.
        host.Wait(interval);
    } while (!host.Terminated());
    http.OnTransfer = nullptr;
}

}  // namespace

bool IsFileAddress(std::string_view url) {
    // Without this check a short address would be indexed past its end below.
    if (url.size() < kFilePrefix.size()) return false;
    for (std::size_t i = 0; i < kFilePrefix.size(); ++i) {
        // The cast matters because tolower is undefined for negative char values. Only the address
        // is lowered, so the prefix constant must stay in lower case.
        if (std::tolower(static_cast<unsigned char>(url[i])) != kFilePrefix[i]) return false;
    }
    return true;
}

void ImageTransfer(DriverHost& host, std::string_view chunk) {
    host.MarkAlive();
    host.EnableWatchdog(false);
    host.SetConnectionLost(false);
    if (host.Terminated()) {
        host.Http().Interrupt();
        return;
    }
    host.Camera().Status = kStatusReceiving;
    if (!host.Camera().Running) host.Http().Interrupt();
    auto& frame = host.FrameStream();
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    // The limit is inclusive: 900000 bytes are still a picture, 900001 are dropped. After a drop
    // the watchdog stays off.
    if (frame.size() <= kMaxFrameBytes) {
        host.EnableWatchdog(true);
    } else {
        frame.clear();
        host.Http().Interrupt();
    }
}

void FetchLocalFile(DriverHost& host) {
    host.MarkAlive();
    try {
        // Cuts the seven characters of the prefix, so file:\\C:\a.jpg becomes C:\a.jpg. The caller
        // has already tested the address with IsFileAddress.
        const std::string name = host.Camera().SnapshotUrl().substr(kFilePrefix.size());
        auto& frame = host.FrameStream();
        frame.clear();
        std::ifstream in(name, std::ios::binary);
        if (!in) return;
        // A file larger than any picture is not read into memory.
        frame.resize(kMaxFrameBytes + 1);
        in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
        // Shrinks the buffer to what was really read. The one spare byte requested above exposes
        // an oversized file: it gives 900001 bytes and is refused, while one of exactly 900000
        // passes.
        frame.resize(static_cast<std::size_t>(in.gcount()));
        if (frame.empty() || frame.size() > kMaxFrameBytes) {
            frame.clear();
            return;
        }
        if (!host.Camera().Running) return;
        host.AnalyseJpegFrame();
    } catch (...) {
        // A missing or unreadable file shows nothing; the next attempt tries again.
    }
    host.FrameStream().clear();
}

void FetchImageUrl(DriverHost& host) {
    if (IsFileAddress(host.Camera().SnapshotUrl())) {
        FetchLocalFile(host);
        return;
    }
    RunPictureLoop(host, RefreshInterval(host.Settings().Refresh()), false);
}

void FetchPortModeImages(DriverHost& host) {
    // The setting counts whole seconds, so 5 gives a wait of 5000 ms.
    const auto interval = std::chrono::milliseconds(host.Settings().PortModeInterval() * 1000);
    RunPictureLoop(host, interval, true);
}

}  // namespace vdl::engine::http
