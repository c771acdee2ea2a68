#pragma once
// The camera grid's thumbnails: each camera's newest picture stretched over a cell of the
// thumbnail size. The main thread draws them for every camera at most once a second, so they
// are made from the smallest picture that still fills the cell: libjpeg-turbo decodes at 1/2,
// 1/4 or 1/8 of the size nearly for free.
#include <cstdint>
#include <filesystem>
#include <span>

#include <QImage>
#include <QSize>

namespace vdl::engine {

// The thumbnail size from the DISKMAN cell size; a stored size that is not positive gives
// the default 160 x 120, and an absurd one is capped, so a damaged record cannot ask for a
// picture of gigabytes.
QSize ThumbnailSize(std::int32_t width, std::int32_t height);

// The largest decode denominator (8, 4, 2 or 1) at which a width x height JPEG picture still
// covers a cell of the given size in both directions.
int CoveringDecodeScale(int width, int height, QSize cell);

// A blank (black) 24-bit thumbnail of the cell size.
QImage BlankThumbnail(QSize cell);

// The picture stretched over a new thumbnail of the cell size (fast, no smoothing).
QImage StretchThumbnail(const QImage& picture, QSize cell);

// A thumbnail from JPEG bytes. decoded is a picture the frame road has already decoded from the
// same bytes (a quarter-size picture): when it covers the cell it is stretched and nothing is
// decoded again; else the bytes are decoded at the covering scale (in grey when mono). Throws
// VdlError when the bytes have to be decoded and are not a JPEG picture.
QImage JpegThumbnail(std::span<const std::uint8_t> jpeg, QSize cell, bool mono,
                     const QImage& decoded = QImage());

// Stretches a JPEG file over the whole bitmap; a missing or damaged file leaves the bitmap
// as it was.
void DrawJpegFile(const std::filesystem::path& file, QImage& bitmap);

}  // namespace vdl::engine
