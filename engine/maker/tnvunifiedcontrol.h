#pragma once
// The ACTi control (type 11): the surface its driver uses, and the station's own control
// behind it, which reads the camera's plain stream (ControlStream). GetCurrentImage copies the
// latest picture as a 40-byte bitmap information header followed by its rows (bottom-up,
// 24-bit), at most the buffer's size, and returns the bytes copied; 0 while the image buffer
// is not enabled or no picture has arrived.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/maker/controlstream.h"

namespace vdl::engine::maker {

class UnifiedControl {
  public:
    virtual ~UnifiedControl() = default;
    virtual void SetProperty(std::string_view name, const ControlValue& value) = 0;
    virtual void Connect(std::int32_t mode) = 0;
    virtual void Play() = 0;
    virtual void Disconnect() = 0;
    virtual void EnableOnNewImageEvent(std::int32_t on) = 0;
    virtual std::size_t GetCurrentImage(std::uint8_t* buffer, std::size_t size) = 0;
    virtual void EnableCurrentImageBuffer() = 0;
    virtual void DisableCurrentImageBuffer() = 0;
    // The latest picture as decoded in memory, for the frame road without a bitmap copied and
    // read back; a null frame sends the driver to GetCurrentImage.
    virtual streams::DecodedFrame Picture() { return {}; }
    // The new-picture event, on the control's reader thread.
    std::function<void()> OnNewImage;
};

class TnvUnifiedControl final : public UnifiedControl {
  public:
    std::int32_t ID = 0;
    std::string MediaSource;
    std::string MediaUsername;
    std::string MediaPassword;
    std::int32_t HttpPort = 80;
    std::int32_t RegisterPort = 0;
    std::int32_t ControlPort = 0;
    std::int32_t StreamingPort = 0;
    std::int32_t AutoReconnect = 0;
    std::int32_t MediaType = 0;
    std::int32_t ASEControlPort = 0;
    // The camera's stream path (StreamPath of its record).
    std::string StreamPath;

    void SetProperty(std::string_view name, const ControlValue& value) override;
    // Opens the stream; raises when there is no path.
    void Connect(std::int32_t mode) override;
    void Play() override {}
    void Disconnect() override;
    void EnableOnNewImageEvent(std::int32_t on) override { events_ = on != 0; }
    std::size_t GetCurrentImage(std::uint8_t* buffer, std::size_t size) override;
    void EnableCurrentImageBuffer() override { buffer_on_ = true; }
    void DisableCurrentImageBuffer() override { buffer_on_ = false; }
    // Null while the image buffer is not enabled, as GetCurrentImage gives nothing then.
    streams::DecodedFrame Picture() override;

  private:
    ControlStream stream_;
    std::atomic<bool> events_{false};
    std::atomic<bool> buffer_on_{false};
};

}  // namespace vdl::engine::maker
