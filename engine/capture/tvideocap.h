#pragma once
// The capture component (type 9) on FFmpeg's libavdevice: DriverIndex picks a device of the
// capture device list; opening the driver opens the device, streaming reads its frames on a
// thread of its own and hands each one to OnVideoStream (its bytes and the count used). The
// format of the frames is asked with VideoFormat. A device that is busy fails the open; one
// that vanishes while streaming ends the stream (Ended, Error).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/capture/capturedevices.h"
#include "engine/capture/captureframe.h"

struct AVFormatContext;

namespace vdl::engine::capture {

class TVideoCap {
  public:
    TVideoCap() = default;
    ~TVideoCap();
    TVideoCap(const TVideoCap&) = delete;
    TVideoCap& operator=(const TVideoCap&) = delete;

    std::int32_t DriverIndex = 0;
    // Recording to a file is the station's own work; the component never does it.
    bool CapToFile = false;
    // The frame event, on the streaming thread.
    std::function<void(const std::uint8_t* data, std::size_t bytes_used)> OnVideoStream;

    // Opens (raises when the device is absent or cannot be opened) or closes the device.
    void SetDriverOpen(bool open);
    bool DriverOpen() const { return input_ != nullptr; }
    // The device the driver index chose ("" before the open).
    const std::string& DeviceName() const { return device_name_; }

    void StartStreaming();
    void StopStreaming();
    // The stream ended by itself: the device vanished or failed.
    bool Ended() const { return ended_.load(); }
    std::string Error() const;
    CaptureFormat VideoFormat() const { return format_; }

  private:
    void Stream();
    AVFormatContext* input_ = nullptr;
    int stream_index_ = -1;
    CaptureFormat format_;
    std::string device_name_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    mutable std::mutex error_mu_;
    std::string error_;
};

}  // namespace vdl::engine::capture
