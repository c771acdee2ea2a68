#pragma once
// A decoded frame into the reader link's shared memory, as a whole BMP file image at its
// start. The memory has a fixed size: a frame whose bitmap would not fit (beyond 4K
// resolutions) is scaled down, keeping its shape, until it fits; nothing is ever written past
// the memory's end.
#include <cstdint>
#include <optional>
#include <span>

#include <QImage>

#include "reader/bgrconverter.h"

namespace vdl::reader {

// The size a 24-bit bottom-up BMP of w x h pixels takes.
std::uint64_t BmpFileSize(std::uint64_t width, std::uint64_t height);

// Writes the bitmap and returns its length; 0 when there is no picture or no room at all.
std::size_t WriteBitmapToView(const QImage& image, std::span<std::uint8_t> view);

// A decoded frame as a bitmap in the view, converted straight into it: the headers, then the
// rows bottom up, with no picture in between. A frame whose bitmap would not fit is converted
// whole and goes the scaled way of WriteBitmapToView. The bitmap's length (0 when there is no
// room at all), or nullopt when the frame cannot be converted.
std::optional<std::size_t> WriteFrameToView(const AVFrame* frame, BgrConverter& converter,
                                            std::span<std::uint8_t> view);

}  // namespace vdl::reader
