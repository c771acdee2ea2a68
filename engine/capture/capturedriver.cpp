#include "engine/capture/capturedriver.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/capture/captureframe.h"
#include "engine/capture/capturehandoff.h"
#include "engine/capture/tvideocap.h"

namespace vdl::engine::capture {

namespace {

using namespace std::chrono_literals;

struct CaptureDriver {
    maker::MakerHost& host;
    CaptureHandoff handoff;
    CaptureFrameToPicture converter;
    std::unique_ptr<TVideoCap> capture;
    std::string refused;  // the last kind of frame logged as refused
};

// A frame's size and format as the error log names them.
std::string FrameKind(const CaptureFormat& f) {
    const char* name = f.mjpeg ? "MJPEG" : av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.pixel_format));
    return std::to_string(f.width) + "x" + std::to_string(f.height) + " " +
           (name != nullptr ? name : std::to_string(f.pixel_format));
}

bool Running(maker::MakerHost& host) {
    return host.Camera().Running && !host.Terminated();
}

// The component's frame event: only fills the hand-over while the camera runs.
void CaptureVideoStream(CaptureDriver& d, const std::uint8_t* data, std::size_t bytes) {
    if (!Running(d.host)) return;
    d.handoff.Offer(data, bytes);
}

void CaptureFrame(CaptureDriver& d) {
    maker::MakerHost& host = d.host;
    host.MarkAlive();
    host.EnableWatchdog(false);
    if (Running(host)) {
        host.SetConnectionLost(false);
        CapturedFrame raw = d.handoff.Take();
        if (!raw.Empty() && !host.Terminated()) {
            // The bitmap road takes the picture as decoded: no BMP file made and read back.
            const CaptureFormat format = d.capture->VideoFormat();
            const auto picture = d.converter.Convert(std::move(raw), format);
            if (picture.IsNull()) {
                // Logged once for each size and format, not for every frame.
                const std::string kind = FrameKind(format);
                if (kind != d.refused) {
                    d.refused = kind;
                    host.LogRefusedPicture("Kaappauslaitteen " + d.capture->DeviceName() +
                                           " kuvaa " + kind + " ei voi muuntaa");
                }
            } else {
                try {
                    host.AnalyseBitmapPicture(picture);
                } catch (...) {
                }
            }
        }
    }
    host.EnableWatchdog(true);
    d.handoff.Release();
}

void CreateCaptureDriver(CaptureDriver& d) {
    d.capture = std::make_unique<TVideoCap>();
    d.capture->DriverIndex = d.host.Settings().VideoPort();
    d.capture->OnVideoStream = [&d](const std::uint8_t* data, std::size_t bytes) {
        CaptureVideoStream(d, data, bytes);
    };
    d.capture->SetDriverOpen(true);
    // Each frame gets the room behind it that lets the converter read it where it is.
    d.handoff.SetRoomBehind(RoomBehind(d.capture->VideoFormat()));
    d.capture->CapToFile = false;
    d.capture->StartStreaming();
}

void FreeCaptureDriver(CaptureDriver& d) {
    if (d.capture == nullptr) return;
    try {
        d.capture->StopStreaming();
        d.capture->SetDriverOpen(false);
    } catch (...) {
    }
    d.capture.reset();
}

}  // namespace

void RunCaptureDevice(maker::MakerHost& host) {
    CaptureDriver d{host, {}, {}, {}};
    struct Free {
        CaptureDriver& d;
        ~Free() { FreeCaptureDriver(d); }
    } free_driver{d};
    try {
        CreateCaptureDriver(d);
    } catch (const std::exception& e) {
        host.LogMakerError(e.what());
        return;
    }
    host.MarkAlive();
    if (!Running(host)) return;
    do {
        host.Wait(5ms);
        host.PumpOnce(0ms);
        if (d.handoff.Pending()) CaptureFrame(d);
        if (d.capture->Ended()) {
            // The device vanished or failed; the attempt opens it again after its pause.
            host.LogMakerError("Kaappauslaite " + d.capture->DeviceName() +
                               " lakkasi toimimasta: " + d.capture->Error());
            break;
        }
    } while (!host.GiveUp() && Running(host));
    d.capture->SetDriverOpen(false);
}

}  // namespace vdl::engine::capture
