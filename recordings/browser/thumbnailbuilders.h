#pragma once
// The four thumbnail builders of the recordings browser and the reads behind them. Every
// builder starts from its background icon and draws what it can; bytes that are not a
// picture leave the background (never an exception). Reads are bounded: at most 786,432 bytes
// of a recording, 20,480 of an EXIF picture's head and kMaxPictureRead of a plain picture.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include <QImage>
#include <QRect>

#include "recordings/browser/browsericons.h"

namespace vdl::rec {

inline constexpr std::size_t kRecordingReadBuffer = 786432;
inline constexpr std::size_t kExifHeadRead = 20480;
inline constexpr std::size_t kMaxPictureRead = 16u * 1024 * 1024;

// Where a picture of this size goes in a thumbnail: fitted into (5, 4)-(75, 59), keeping its
// proportions, centred across the short side (halves round to even).
QRect ThumbnailBox(int width, int height);

// Decodes for a thumbnail: at 1/8, again at 1/4 when that is narrower than 60 and lower than
// 45 pixels, and at full size when still that small. Throws VdlError on a broken picture.
QImage DecodeForThumbnail(std::span<const std::uint8_t> jpeg);

// Bytes 6..9 read "EXIF" without regard to case.
bool IsExifJpeg(std::span<const std::uint8_t> head);

// Builders over bytes already read. flip turns the picture 180 degrees (the current camera's
// picture-flip setting).
QImage JpegThumbnailOf(std::span<const std::uint8_t> file, const BrowserIcons& icons, bool flip);
// head: the first kExifHeadRead bytes (or fewer) of an EXIF picture. False when the embedded
// picture could not be drawn (the caller then decodes the whole picture).
bool ExifThumbnailOf(std::span<const std::uint8_t> head, const BrowserIcons& icons, QImage& out);
QImage MjpgThumbnailOf(std::span<const std::uint8_t> start, const BrowserIcons& icons, bool flip);
QImage FmpgThumbnailOf(std::span<const std::uint8_t> bmp, const BrowserIcons& icons, bool flip);

// How many bytes a recording's thumbnail may read: twice read_limit (all of the buffer when
// read_limit is 0), at most kRecordingReadBuffer.
std::size_t RecordingReadAmount(int read_limit);
// The read limit taken from the folder's "lastpic.jpg": twice its size, at least 32,768;
// 65,536 when there is none.
int ThumbnailReadLimit(const std::filesystem::path& folder);

// The builder for an entry of kind kKindMjpg, kKindJpeg or kKindFmpg, reading the file (a
// recording a writer holds keeps its icon). buffer is the caller's read buffer, reused.
QImage BuildThumbnail(int kind, const std::filesystem::path& path, int read_limit, bool flip,
                      const BrowserIcons& icons, std::vector<std::uint8_t>& buffer);

}  // namespace vdl::rec
