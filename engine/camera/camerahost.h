#pragma once
// What a camera needs of the camera manager that owns it, and the frame it hands on. The
// manager implements CameraHost; tests give a camera a small host of their own. Everything
// here is called on the main thread, except Proxy(), which camera threads read (a snapshot).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "engine/camera/framejpeg.h"

namespace vdl::engine {

class tmaincontext;
class ModelTable;

// The manager's proxy settings as one value, copied for every request.
struct ProxySettings {
    bool on = false;
    std::string server;
    int port = 0;
    std::string user;
    std::string password;
};

// One delivered frame, as the frame events carry it.
struct CameraFrame {
    int index = 0;                   // the camera's zero-based index
    std::string last_picture_path;   // lastpic.jpg as written for the previous frame; "" first
    std::int32_t motion_level = 0;   // the frame's motion score
    bool no_motion = true;           // the no-motion flag
    QImage picture;                  // the frame decoded at a quarter of its size
    // The frame's bytes as received (JPEG road) or as compressed from the bitmap (bitmap
    // road); the manager keeps them as the camera's last frame without copying. Null for a
    // frame that arrived decoded: see decoded.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // A frame that arrived decoded (stream getters): its full picture and its JPEG bytes, made
    // only when something asks for them. The manager keeps it as the camera's last frame.
    std::shared_ptr<const FrameJpeg> decoded;
};

class CameraHost {
  public:
    virtual ~CameraHost() = default;

    virtual tmaincontext& Context() = 0;
    virtual ProxySettings Proxy() const = 0;

    // The frame and status events of every camera.
    virtual void JpegFrameArrived(const CameraFrame& frame) = 0;
    virtual void BitmapFrameArrived(const CameraFrame& frame) = 0;
    virtual void CameraStatusChanged(int index, int code) = 0;

    // The camera models' names in lower case, in list order, and whether model i has a
    // pan-tilt-zoom address (for the maker family of click-to-centre).
    virtual std::span<const std::string> ModelNamesLower() const = 0;
    virtual bool ModelHasPtz(std::size_t i) const = 0;
    // The camera models (a snapshot any thread may keep); null when the host has none.
    virtual std::shared_ptr<const ModelTable> Models() const { return nullptr; }
    // The program-wide lock of FTPLOG.txt, shared by every FTP upload.
    virtual std::mutex& FtpLogLock() {
        static std::mutex lock;
        return lock;
    }
};

// Status codes of the status event.
inline constexpr int kStatusStarted = 4;
inline constexpr int kStatusStopped = 6;
inline constexpr int kStatusConnectionLost = 8;
inline constexpr int kStatusReceiving = 9;

}  // namespace vdl::engine
