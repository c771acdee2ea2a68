#pragma once
// A camera frame as the frame road delivers it to the main thread: the JPEG bytes and the
// quarter-size picture decoded on the camera thread.
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>

#include "engine/camera/camerahost.h"
#include "platform/jpeg.h"

namespace vdl::bench {

inline vdl::engine::CameraFrame JpegFrame(int index, const QImage& image, int quality = 85) {
    vdl::engine::CameraFrame f;
    f.index = index;
    f.bytes = std::make_shared<const std::vector<std::uint8_t>>(
        vdl::platform::EncodeJpeg(image, quality));
    f.picture = vdl::platform::DecodeJpeg(*f.bytes, 4);
    return f;
}

}  // namespace vdl::bench
