#pragma once
// Pictures that converters write into or read from, with the room those converters really
// touch. swscale does not stop at a picture's last pixel: its vector code loads and stores
// whole runs of pixels past the end of a row (16 bytes at a time on x86, 32 pixels counted
// here), and the converters of formats that work in blocks (Bayer mosaics, 4:2:0 and 4:1:0
// chroma) write whole blocks of rows. A picture of w x h therefore lives in a buffer of
// RoomFor(w x h) pixels, its rows 64-byte aligned, and shows only its top-left w x h. Every
// conversion into a picture of ours goes into one of these, and every picture in memory that
// a converter reads is one of these (the JPEG and BMP decoders decode into them) or is made
// one first (WithRoom).
#include <cstddef>

#include <QImage>
#include <QSize>

namespace vdl::platform {

// A run of pixels a converter may store past a row's last pixel, and the rows a block
// converter may write below the last one.
inline constexpr int kRoomRunPixels = 32;
inline constexpr int kRoomBlockRows = 4;

// The buffer, in pixels, that a conversion written `written_width` pixels wide (at least the
// picture's width: the shown pictures convert one column more when their width is odd) and
// size.height() rows high may touch. Empty when size is empty or too large to hold.
QSize RoomFor(QSize size, int written_width = 0);

// The bytes of one row of such a buffer: RoomFor's width in pixels of `bytes_per_pixel`,
// rounded up to 64. 0 when there is no room.
std::size_t RoomStride(QSize size, int bytes_per_pixel, int written_width = 0);

// A picture of `size` in `format` (a format of whole bytes per pixel) over a buffer with
// that room; its bytesPerLine() is RoomStride. The buffer is freed with the last copy of the
// picture. Null when the size is empty, too large or the memory cannot be had.
QImage RoomyPicture(QSize size, QImage::Format format, int written_width = 0);

// Whether a converter may read the picture's rows a run past their last pixel: every row,
// the last one too, has kRoomRunPixels pixels of its own buffer behind it. A RoomyPicture
// has; a plain QImage, whose rows end at most 3 bytes past their pixels, has not.
bool HasRoom(const QImage& picture);

// The picture in `format` (a format of whole bytes per pixel) for a converter to read: the
// picture itself when it is in that format and HasRoom, else a copy converted into a
// RoomyPicture. Null when the picture is null or the copy cannot be had.
QImage WithRoom(const QImage& picture, QImage::Format format);

}  // namespace vdl::platform
