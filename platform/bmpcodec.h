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
// Throws VdlError when the file cannot be written.
void WriteBmpFile(const std::filesystem::path& path, const QImage& image);

}  // namespace vdl::platform
