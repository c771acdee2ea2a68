// Arbitrary bytes into DrawStreamPicture: it must never raise, crash or read outside the
// bytes, whatever a camera or a recording's embedded thumbnail holds.
#include <cstddef>
#include <cstdint>
#include <span>

#include <QImage>

#include "engine/helpers/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes =
        data ? std::span<const std::uint8_t>(data, size) : std::span<const std::uint8_t>();
    // The first byte, when there is one, picks the target: both pixel formats, both a
    // smaller and a larger size than the 80 x 60 picture (scaled decoding and stretching).
    const bool grey = size > 0 && (data[0] & 1) != 0;
    const bool large = size > 0 && (data[0] & 2) != 0;
    QImage target(large ? 120 : 40, large ? 90 : 30,
                  grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    target.fill(0);
    vdl::engine::DrawStreamPicture(bytes, target);
    return 0;
}
