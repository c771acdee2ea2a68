/*
 * Runs a camera through a vendor control component: set its properties, connect, show the pictures
 * it announces until the connection ends, disconnect. The control's event handler only marks the
 * connection alive and raises a flag; PollFrames, on the calling thread, sees the flag and has the
 * picture fetched, paced and analysed. A picture already decoded in memory goes straight to
 * pacing, while one handed over as bytes passes through the host's frame stream. The handler has
 * to be installed before connecting and removed before the flag it refers to goes out of scope.
 */
#include "engine/maker/controldrivers.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>

#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/maker/dibframe.h"
#include "engine/settings/tmaincontext.h"

namespace vdl::engine::maker {

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kUnifiedControlPort = 6001;
constexpr std::int32_t kUnifiedStreamingPort = 6002;

bool Running(MakerHost& host) {
    return host.Camera().Running && !host.Terminated();
}

// Polls the new-picture flag every 5 ms until the connection is given up, the thread stops
// or the camera stops.
template <typename Frame>
void PollFrames(MakerHost& host, std::atomic<bool>& new_frame, Frame frame) {
    do {
        // Reading and clearing the flag in one step, before the frame is handled, keeps an
        // announcement that arrives during the handling for the next pass. Several announcements
        // between two passes lead to one fetch.
        if (new_frame.exchange(false)) frame();
        host.Wait(5ms);
        host.PumpOnce(0ms);
    } while (!host.GiveUp() && Running(host));
}

// A frame in FrameStream: paced, then analysed on the given road unless the thread was
// stopped meanwhile (the road's failures are the frame's own).
void PaceAndAnalyse(MakerHost& host, void (MakerHost::*analyse)()) {
    auto& frame = host.FrameStream();
    if (frame.empty()) return;
    host.PaceFrame();
    if (!host.Terminated()) {
        try {
            (host.*analyse)();
        } catch (...) {
        }
    }
    // Emptied whether the analysis ran, threw or was skipped, so no old picture stays behind in
    // the stream.
    frame.clear();
}

// A picture the control decoded in memory: paced, then analysed on the bitmap road unless the
// thread was stopped meanwhile (the road's failures are the frame's own).
void PaceAndAnalysePicture(MakerHost& host, const streams::DecodedFrame& picture) {
    host.PaceFrame();
    if (host.Terminated()) return;
    try {
        host.AnalyseBitmapPicture(picture);
    } catch (...) {
    }
}

void VitaminFrame(MakerHost& host, VitaminControl& control) {
    host.MarkAlive();
    if (Running(host)) {
        // The watchdog stays off while the picture is fetched, paced and analysed, so the time
        // this takes does not count against the connection.
        host.EnableWatchdog(false);
        host.SetConnectionLost(false);
        if (const auto picture = control.Picture(); !picture.IsNull()) {
            PaceAndAnalysePicture(host, picture);
        } else {
            std::vector<std::uint8_t> image_data;
            std::int32_t image_info = 0;
            control.GetImage(2, image_data, image_info);
            host.FrameStream() = VitaminBitmap(image_data);
            PaceAndAnalyse(host, &MakerHost::AnalyseBitmapFrame);
        }
    }
    host.EnableWatchdog(true);
}

void UnifiedFrame(MakerHost& host, UnifiedControl& control, std::span<std::uint8_t> buffer) {
    host.MarkAlive();
    if (Running(host)) {
        host.EnableWatchdog(false);
        host.SetConnectionLost(false);
        if (const auto picture = control.Picture(); !picture.IsNull()) {
            PaceAndAnalysePicture(host, picture);
        } else {
            host.FrameStream() =
                FetchUnifiedFrame(control, buffer, host.Camera().Host().Context().CameraLock);
            PaceAndAnalyse(host, &MakerHost::AnalyseDibFrame);
        }
    }
    host.EnableWatchdog(true);
}

}  // namespace

ControlAddress ParseControlAddress(const std::string& address) {
    const auto colon = address.find(':');
    ControlAddress out{address.substr(0, colon), 80};
    if (colon == std::string::npos) return out;
    const std::string_view digits = std::string_view(address).substr(colon + 1);
    std::int32_t port = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // from_chars stops at the first non-digit without reporting an error, so the end pointer is
    // checked as well. "cam:8080" gives port 8080, while "cam:80a", "cam:" and a number too large
    // for 32 bits all keep 80.
    if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && !digits.empty()) {
        out.port = port;
    }
    return out;
}

std::int32_t VitaminControlMode(std::int32_t type) {
    switch (type) {
        case 6:
            return 1;
        case 7:
            return 2;
        case 10:
            return 3;
        case 18:
            return 5;
        case 20:
            return 6;
        default:
            return 0;
    }
}

void ConfigureVitaminControl(VitaminControl& control, const twebcamsettings& s,
                             std::int32_t mode) {
    const ControlAddress address = ParseControlAddress(s.Address());
    control.SetProperty("ConnectionProtocol", 3);
    control.SetProperty("MediaType", 1);
    control.SetProperty("PlayMute", 0);
    control.SetProperty("MicMute", 1);
    control.SetProperty("ServerModelType", mode);
    control.SetProperty("CurrentControlCam", 4);
    control.SetProperty("DisplayErrorMsg", 0);
    control.SetProperty("RemoteIPAddr", address.host);
    control.SetProperty("HttpPort", address.port);
    control.SetProperty("UserName", s.LoginUser());
    control.SetProperty("Password", s.LoginPassword());
    // Replaces the 4 set above, so it must come after that line; the other modes keep the 4.
    if (mode == 6) control.SetProperty("CurrentControlCam", s.Channel());
    control.SetProperty("NotifyVideoData", 0);
    control.SetProperty("ClickEventHandler", 0);
    control.SetProperty("NotifyImageFormat", 2);
    // The station's control reads the camera's plain stream from here.
    control.SetProperty("StreamPath", s.StreamPath());
}

void ConfigureUnifiedControl(UnifiedControl& control, const twebcamsettings& s) {
    const ControlAddress address = ParseControlAddress(s.Address());
    // A stored 0 selects the default port. With both at 0 the control gets register port 6000,
    // control port 6001 and streaming port 6002. A control port of 7001 alone moves the first two
    // to 7000 and 7001 and leaves streaming at 6002.
    const std::int32_t c = s.ControlPort() != 0 ? s.ControlPort() : kUnifiedControlPort;
    const std::int32_t v = s.VideoPort() != 0 ? s.VideoPort() : kUnifiedStreamingPort;
    control.SetProperty("ID", 1);
    control.SetProperty("MediaType", 1);
    control.SetProperty("MediaSource", address.host);
    control.SetProperty("HttpPort", address.port);
    control.SetProperty("RegisterPort", c - 1);
    control.SetProperty("StreamingPort", v);
    control.SetProperty("ControlPort", c);
    control.SetProperty("ASEControlPort", c);
    control.SetProperty("AutoReconnect", 1);
    control.SetProperty("MediaUsername", s.LoginUser());
    control.SetProperty("MediaPassword", s.LoginPassword());
    control.SetProperty("StreamPath", s.StreamPath());
}

std::vector<std::uint8_t> VitaminBitmap(const std::vector<std::uint8_t>& image_data) {
    // Keeps the start iterator within the array. With a head of 100 bytes, an array of 100 gives
    // nothing and one of 101 gives a single byte.
    if (image_data.size() <= kVitaminImageHead) return {};
    return {image_data.begin() + static_cast<std::ptrdiff_t>(kVitaminImageHead), image_data.end()};
}

std::vector<std::uint8_t> FetchUnifiedFrame(UnifiedControl& control, std::span<std::uint8_t> buffer,
                                            std::mutex& lock) {
    std::size_t n = 0;
    {
        // Held for the control's copy alone; the conversion below works on the caller's own
        // buffer, so other cameras need not wait for it.
        std::lock_guard guard(lock);
        n = control.GetCurrentImage(buffer.data(), buffer.size());
    }
    // The count comes from the control, and first(n) requires it to lie within the buffer, so a
    // larger one is cut to the buffer's size.
    if (n > buffer.size()) n = buffer.size();
    auto file = DibToBmFile(buffer.first(n));
    return file ? std::move(*file) : std::vector<std::uint8_t>{};
}

void RunVitaminControl(MakerHost& host, VitaminControl& control, std::int32_t mode) {
    host.MarkAlive();
    if (!Running(host)) return;
    ConfigureVitaminControl(control, host.Settings(), mode);
    std::atomic<bool> new_frame{false};
    // Installed before Connect, so that a picture announced while connecting still raises the
    // flag.
    control.OnNewVideo = [&host, &new_frame] {
        host.MarkAlive();
        new_frame = true;
    };
    // A give-up flag left from an earlier connection would end PollFrames after a single pass.
    host.SetGiveUp(false);
    try {
        control.Connect();
        PollFrames(host, new_frame, [&] { VitaminFrame(host, control); });
    } catch (...) {
    }
    try {
        control.Disconnect();
    } catch (...) {
    }
    // The handler refers to new_frame, which dies with this call, while the control lives on.
    control.OnNewVideo = nullptr;
}

void RunUnifiedControl(MakerHost& host, UnifiedControl& control) {
    host.MarkAlive();
    if (!Running(host)) return;
    ConfigureUnifiedControl(control, host.Settings());
    std::atomic<bool> new_frame{false};
    control.OnNewImage = [&host, &new_frame] {
        host.MarkAlive();
        new_frame = true;
    };
    host.SetGiveUp(false);
    // One buffer for the connection: a fresh 24 MB block per frame cost more than the frame.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kUnifiedBufferSize);
    const std::span<std::uint8_t> view(buffer.get(), kUnifiedBufferSize);
    try {
        // If one of these calls throws, the later ones and the polling are skipped, and the
        // disconnect below is still tried.
        control.Connect(0);
        control.Play();
        control.EnableOnNewImageEvent(1);
        control.EnableCurrentImageBuffer();
        PollFrames(host, new_frame, [&] { UnifiedFrame(host, control, view); });
    } catch (...) {
    }
    try {
        control.Disconnect();
        control.DisableCurrentImageBuffer();
    } catch (...) {
    }
    control.OnNewImage = nullptr;
}

}  // namespace vdl::engine::maker
