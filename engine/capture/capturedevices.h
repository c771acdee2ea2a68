#pragma once
// The capture devices the station offers (type 9): the video nodes that can capture, in node
// order, at most ten. The camera's driver index picks one of them; the camera editor lists
// them as "description version". The list is injectable: tests put FFmpeg's lavfi test
// source in place of a device.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vdl::engine::capture {

inline constexpr std::size_t kMaxCaptureDevices = 10;

struct CaptureDevice {
    std::string description;  // libavdevice's description of the device
    std::string version;      // the driver's name and version
    std::string input_format = "video4linux2";
    std::string url;  // "/dev/video0", or the lavfi graph
    std::vector<std::pair<std::string, std::string>> options;
};

// What the kernel says of one video node (VIDIOC_QUERYCAP).
struct VideoNode {
    int number = 0;  // N of /dev/videoN
    std::string path;
    std::string card;
    std::string driver;
    std::uint32_t version = 0;       // KERNEL_VERSION-packed
    std::uint32_t device_caps = 0;   // V4L2_CAP_* of this node
};

// The capture-capable nodes of nodes (metadata-only nodes left out) in node order, at most
// ten; the description comes from descriptions (device path to libavdevice's text), else the
// node's card name.
std::vector<CaptureDevice> CaptureDevicesOf(
    std::vector<VideoNode> nodes,
    const std::vector<std::pair<std::string, std::string>>& descriptions);

// The machine's video nodes and libavdevice's device list.
std::vector<VideoNode> QueryVideoNodes();
std::vector<std::pair<std::string, std::string>> LibavdeviceDescriptions();

using CaptureDeviceLister = std::function<std::vector<CaptureDevice>()>;
// The devices now: the installed lister, else the machine's.
std::vector<CaptureDevice> ListCaptureDevices();
// Tests install their own list; an empty function restores the machine's.
void SetCaptureDeviceLister(CaptureDeviceLister lister);

// The camera editor's list: "description version" of each device, its index its position.
std::vector<std::string> CaptureDeviceNames();

}  // namespace vdl::engine::capture
