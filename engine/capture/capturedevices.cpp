/*
 * Lists video devices by joining what the kernel reports for each /dev/videoN node with
 * libavdevice's descriptions, matched by device path. ListCaptureDevices uses an installed lister
 * if there is one; otherwise it passes the results of QueryVideoNodes and LibavdeviceDescriptions
 * to CaptureDevicesOf, which filters, orders and labels them. The installed lister is shared
 * state, read and replaced under one mutex.
 */
#include "engine/capture/capturedevices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace vdl::engine::capture {

namespace {

std::mutex& ListerLock() {
    static std::mutex mu;
    return mu;
}
CaptureDeviceLister& InstalledLister() {
    static CaptureDeviceLister lister;
    return lister;
}

// Unpacks one byte for each part: 0x060502 gives "6.5.2".
std::string VersionText(std::uint32_t v) {
    return std::to_string((v >> 16) & 0xff) + "." + std::to_string((v >> 8) & 0xff) + "." +
           std::to_string(v & 0xff);
}

// The zero is searched for within n bytes only, so a field filled to its end without one is still
// read within bounds.
std::string CString(const std::uint8_t* s, std::size_t n) {
    const auto* end = std::find(s, s + n, 0);
    return std::string(s, end);
}

}  // namespace

std::vector<CaptureDevice> CaptureDevicesOf(
    std::vector<VideoNode> nodes,
    const std::vector<std::pair<std::string, std::string>>& descriptions) {
    // Directory order is arbitrary and text order would put video10 before video2, so the nodes
    // are sorted by number; a device's position in the result depends on it.
    std::sort(nodes.begin(), nodes.end(),
              [](const VideoNode& a, const VideoNode& b) { return a.number < b.number; });
    std::vector<CaptureDevice> out;
    for (const auto& node : nodes) {
        if (out.size() >= kMaxCaptureDevices) break;
        // A metadata node of a camera (the second node of a uvcvideo device) captures nothing.
        if ((node.device_caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) == 0) {
            continue;
        }
        CaptureDevice d;
        d.url = node.path;
        d.description = node.card;
        // The card name stands unless a non-empty text has the same path; with several such texts
        // the last one wins.
        for (const auto& [path, text] : descriptions) {
            if (path == node.path && !text.empty()) d.description = text;
        }
        d.version = node.driver + " " + VersionText(node.version);
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<VideoNode> QueryVideoNodes() {
    std::vector<VideoNode> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
        const std::string digits = name.substr(5);
        // At most six digits are accepted, which keeps std::stoi below from overflowing.
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            digits.size() > 6) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened or does not answer the query is left out without an error.
        if (fd < 0) continue;
        v4l2_capability cap{};
        const int r = ::ioctl(fd, VIDIOC_QUERYCAP, &cap);
        ::close(fd);
        if (r != 0) continue;
        VideoNode node;
        node.number = std::stoi(digits);
        node.path = entry.path().string();
        node.card = CString(cap.card, sizeof cap.card);
        node.driver = CString(cap.driver, sizeof cap.driver);
        node.version = cap.version;
        // With V4L2_CAP_DEVICE_CAPS set, capabilities describes the whole physical device and
        // device_caps just this node, which is what tells a metadata node from a capturing one.
        node.device_caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? cap.device_caps : cap.capabilities;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::vector<std::pair<std::string, std::string>> LibavdeviceDescriptions() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
    std::vector<std::pair<std::string, std::string>> out;
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    if (v4l2 == nullptr) return out;
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(v4l2, nullptr, nullptr, &list) >= 0 && list != nullptr) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo* d = list->devices[i];
            if (d == nullptr || d->device_name == nullptr) continue;
            out.emplace_back(d->device_name,
                             d->device_description != nullptr ? d->device_description : "");
        }
    }
    avdevice_free_list_devices(&list);
    return out;
}

std::vector<CaptureDevice> ListCaptureDevices() {
    CaptureDeviceLister lister;
    {
        std::lock_guard lock(ListerLock());
        // The lister is copied under the lock and called outside it, so a slow one holds up no
        // other caller and may itself call SetCaptureDeviceLister without deadlock.
        lister = InstalledLister();
    }
    if (lister) return lister();
    return CaptureDevicesOf(QueryVideoNodes(), LibavdeviceDescriptions());
}

void SetCaptureDeviceLister(CaptureDeviceLister lister) {
    std::lock_guard lock(ListerLock());
    InstalledLister() = std::move(lister);
}

std::vector<std::string> CaptureDeviceNames() {
    std::vector<std::string> names;
    for (const auto& d : ListCaptureDevices()) names.push_back(d.description + " " + d.version);
    return names;
}

}  // namespace vdl::engine::capture
