#pragma once
// The Vivotek control (types 6, 7, 10, 18, 20): the surface its driver uses, and the station's
// own control behind it, which reads the camera's plain stream (ControlStream). Properties
// are plain fields set by name in the driver's order; the picture operation with image format
// 2 returns a 100-byte head followed by a BMP file of the latest picture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/maker/controlstream.h"

namespace vdl::engine::maker {

class VitaminControl {
  public:
    virtual ~VitaminControl() = default;
    virtual void SetProperty(std::string_view name, const ControlValue& value) = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    // The picture operation: data receives the picture array, info the information value.
    virtual void GetImage(std::int32_t format, std::vector<std::uint8_t>& data,
                          std::int32_t& info) = 0;
    // The latest picture as decoded in memory, for the frame road without a BMP file made and
    // read back; a null frame sends the driver to the picture operation.
    virtual streams::DecodedFrame Picture() { return {}; }
    // The new-picture event, on the control's reader thread.
    std::function<void()> OnNewVideo;
};

// The bytes in front of the BMP file in a format-2 picture.
inline constexpr std::size_t kVitaminImageHead = 100;

class TVitaminCtrl final : public VitaminControl {
  public:
    std::int32_t ConnectionProtocol = 0;
    std::int32_t MediaType = 0;
    std::int32_t PlayMute = 0;
    std::int32_t MicMute = 0;
    std::int32_t ServerModelType = 0;
    std::int32_t CurrentControlCam = 0;
    std::int32_t DisplayErrorMsg = 0;
    std::string RemoteIPAddr;
    std::int32_t HttpPort = 80;
    std::string UserName;
    std::string Password;
    std::int32_t NotifyVideoData = 0;
    std::int32_t ClickEventHandler = 0;
    std::int32_t NotifyImageFormat = 0;
    // The camera's stream path (StreamPath of its record).
    std::string StreamPath;

    void SetProperty(std::string_view name, const ControlValue& value) override;
    // Opens the stream; raises when there is no path.
    void Connect() override;
    void Disconnect() override;
    // Format 2 only; data is empty while no picture has arrived.
    void GetImage(std::int32_t format, std::vector<std::uint8_t>& data,
                  std::int32_t& info) override;
    streams::DecodedFrame Picture() override { return stream_.Latest(); }

  private:
    ControlStream stream_;
};

}  // namespace vdl::engine::maker
