#pragma once
// What the pan-tilt-zoom senders need of the cameras: a camera's settings and session cookie
// by its number, the proxy and the model table. The manager gives them in the station
// (ManagerPtzSource); tests give their own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/camera/camerahost.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/models/cameramodels.h"

namespace vdl::engine {

class twebcammanager;

struct PtzCamera {
    std::shared_ptr<const twebcamsettings> settings;
    std::string session_cookie;  // "Cookie: ..." or empty
    std::uint8_t maker_family = 0;
};

class PtzCameraSource {
  public:
    virtual ~PtzCameraSource() = default;
    // Camera number n (one-based); nullopt when the number holds no camera.
    virtual std::optional<PtzCamera> Camera(int n) = 0;
    virtual ProxySettings Proxy() const = 0;
    virtual std::shared_ptr<const ModelTable> Models() const = 0;
};

class ManagerPtzSource final : public PtzCameraSource {
  public:
    explicit ManagerPtzSource(twebcammanager& manager) : manager_(manager) {}
    std::optional<PtzCamera> Camera(int n) override;
    ProxySettings Proxy() const override;
    std::shared_ptr<const ModelTable> Models() const override;

  private:
    twebcammanager& manager_;
};

// The model of the camera: the one whose name equals its ModelName without regard to case.
const tcameradefinition* FindCameraModel(const ModelTable& models, const twebcamsettings& s);

}  // namespace vdl::engine
