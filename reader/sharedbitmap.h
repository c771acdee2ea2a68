#pragma once
// A decoded frame into the reader link's shared memory, as a whole BMP file image at its
// start. The memory has a fixed size: a frame whose bitmap would not fit (beyond 4K
// resolutions) is scaled down, keeping its shape, until it fits; nothing is ever written past
// the memory's end.
#include <cstdint>
#include <span>

#include <QImage>

namespace vdl::reader {

// The size a 24-bit bottom-up BMP of w x h pixels takes.
std::uint64_t BmpFileSize(std::uint64_t width, std::uint64_t height);

// Writes the bitmap and returns its length; 0 when there is no picture or no room at all.
std::size_t WriteBitmapToView(const QImage& image, std::span<std::uint8_t> view);

}  // namespace vdl::reader
