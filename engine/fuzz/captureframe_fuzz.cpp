// A captured frame of any bytes with any format: the first 9 bytes give the width and height
// (16 bits each), the pixel format (32 bits) and whether the frame is MJPEG; the rest is the
// frame. No read past the frame, and a picture that comes out (full and shown) has the size it
// says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/capture/captureframe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    vdl::engine::capture::CaptureFormat format;
    format.width = data[0] | data[1] << 8;
    format.height = data[2] | data[3] << 8;
    format.pixel_format = static_cast<int>(static_cast<std::uint32_t>(data[4]) |
                                           static_cast<std::uint32_t>(data[5]) << 8 |
                                           static_cast<std::uint32_t>(data[6]) << 16 |
                                           static_cast<std::uint32_t>(data[7]) << 24);
    format.mjpeg = (data[8] & 1) != 0;
    // Keep the pictures small so a run stays quick.
    if (format.width > 512 || format.height > 512) return 0;
    vdl::engine::capture::CaptureFrameToPicture convert;
    const auto picture = convert.Convert(std::vector<std::uint8_t>(data + 9, data + size), format);
    if (picture.IsNull()) return 0;
    const QImage full = picture.Full();
    if (full.isNull() || (!format.mjpeg && full.size() != QSize(format.width, format.height))) {
        std::abort();
    }
    // The shown pictures read the frame's own picture (a decoded JPEG's rows, or the raw
    // frame's buffer): an odd width, made one column wider, and a smaller one.
    const QSize odd(picture.Size().width() | 1, picture.Size().height());
    for (const QSize shown : {odd, vdl::engine::streams::QuarterSize(picture.Size())}) {
        if (picture.Shown(shown).size() != shown) std::abort();
    }
    return 0;
}
