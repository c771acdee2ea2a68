#pragma once
// Windows bitmaps (.bmp): mask.bmp, tripwire.bmp, recording thumbnails. Reads 8-bit
// (palette expanded), 24-bit and 32-bit files in both row orders; writes 24-bit bottom-up.
// Malformed input gives a null QImage (never a read past the data).
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include <QImage>

namespace vdl::platform {

// Result is QImage::Format_BGR888, or a null image when the bytes are not a bitmap.
QImage ReadBmp(std::span<const std::uint8_t> data);
QImage ReadBmpFile(const std::filesystem::path& path);

std::vector<std::uint8_t> WriteBmp(const QImage& image);
// The bytes one row of a 24-bit bitmap w pixels wide takes, padded to four.
std::size_t BmpRowSize(std::size_t width);
// The file and info headers of a 24-bit bottom-up bitmap of width x height, as WriteBmp writes
// them, at the start of out; the rows follow at the returned offset, bottom row first, each
// BmpRowSize(width) long. 0 (nothing written) when out cannot hold the whole bitmap or its size
// does not fit the header's fields.
std::size_t WriteBmpHeader(std::span<std::uint8_t> out, std::size_t width, std::size_t height);
// Throws VdlError when the file cannot be written.
void WriteBmpFile(const std::filesystem::path& path, const QImage& image);

}  // namespace vdl::platform
