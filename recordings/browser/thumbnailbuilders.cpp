/*
 * Paints thumbnails for recordings and pictures over an icon scaled to the cell size.
 * BuildThumbnail chooses by kind which file to read, loads a bounded number of bytes into the
 * caller's buffer and passes them to the builder for that format, which works on bytes alone. The
 * builders catch decoding exceptions, so unreadable data leaves the background showing.
 * ThumbnailReadLimit derives a limit from the folder's last picture, and RecordingReadAmount turns
 * such a limit into the bytes to read from a recording.
 */
#include "recordings/browser/thumbnailbuilders.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <system_error>

#include <QPainter>

#include "platform/bmpcodec.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "recordings/browser/timagecollection.h"

namespace vdl::rec {

namespace fs = std::filesystem;

namespace {

constexpr int kBoxLeft = 5, kBoxTop = 4, kBoxWidth = 70, kBoxHeight = 55;

QImage OnIcon(const BrowserIcons& icons, int icon) {
    return icons[static_cast<std::size_t>(icon)]
        .scaled(kCellSize, kCellSize)
        .convertToFormat(QImage::Format_RGB32);
}

// Mirroring on both axes turns the picture by 180 degrees. The picture is stretched to fill place,
// so the caller settles the proportions.
void DrawInto(QImage& target, const QImage& picture, const QRect& place, bool flip) {
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(place, flip ? picture.mirrored(true, true) : picture);
}

// The first JPEG picture in the bytes: from its start marker on.
std::span<const std::uint8_t> FirstJpeg(std::span<const std::uint8_t> bytes) {
    // Written as i + 2 < size because size - 2 would wrap round for input shorter than two bytes.
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD8 && bytes[i + 2] == 0xFF) return bytes.subspan(i);
    return {};
}

// Reads at most amount bytes from the start of the file into buffer; returns how many.
std::size_t ReadHead(const fs::path& path, std::vector<std::uint8_t>& buffer, std::size_t amount) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return 0;
    amount = std::min<std::size_t>(amount, static_cast<std::size_t>(size));
    // The buffer grows but does not shrink, and bytes of an earlier file may remain behind the new
    // ones. Callers must use the returned count, not the buffer's size.
    if (buffer.size() < amount) buffer.resize(amount);
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(amount));
    return static_cast<std::size_t>(in.gcount());
}

}  // namespace

// num / den rounded to the nearest integer, halves to even, exactly.
int RoundRatio(long long num, long long den) {
    // Expects num of at least 0 and den above 0. 5 / 2 leaves a half with q = 2, which is even and
    // stays 2; 7 / 2 leaves a half with q = 3, which goes up to 4.
    const long long q = num / den, rem = num % den;
    if (2 * rem > den || (2 * rem == den && (q & 1))) return static_cast<int>(q + 1);
    return static_cast<int>(q);
}

QRect ThumbnailBox(int width, int height) {
    if (width <= 0 || height <= 0) return QRect(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    // Compared and divided as whole numbers, so equal proportions and halves are exact.
    const long long lhs = static_cast<long long>(width) * kBoxHeight;
    const long long rhs = static_cast<long long>(height) * kBoxWidth;
    // Wider than the box: full width, centred vertically. For 640 × 360, 35200 > 25200, the height
    // is 25200 / 640 = 39.375, rounded to 39, and the top moves down by (55 - 39) / 2 = 8.
    if (lhs > rhs) {
        const int h = RoundRatio(static_cast<long long>(kBoxWidth) * height, width);
        const int t = (kBoxHeight - h) / 2;
        return QRect(kBoxLeft, kBoxTop + t, kBoxWidth, h);
    }
    // Taller than the box: full height, centred horizontally. For 480 × 640 the width is 26400 /
    // 640 = 41.25, rounded to 41, and the left edge moves in by 14.
    if (lhs < rhs) {
        const int w = RoundRatio(static_cast<long long>(kBoxHeight) * width, height);
        const int l = (kBoxWidth - w) / 2;
        return QRect(kBoxLeft + l, kBoxTop, w, kBoxHeight);
    }
    return QRect(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
}

// Decodes again with a smaller second argument while the result is both under 60 wide and under 45
// high; reaching one of the two is enough. Exceptions from the decoder pass to the caller.
QImage DecodeForThumbnail(std::span<const std::uint8_t> jpeg) {
    QImage picture = platform::DecodeJpeg(jpeg, 8);
    if (picture.width() < 60 && picture.height() < 45) {
        picture = platform::DecodeJpeg(jpeg, 4);
        if (picture.width() < 60 && picture.height() < 45) picture = platform::DecodeJpeg(jpeg, 1);
    }
    return picture;
}

bool IsExifJpeg(std::span<const std::uint8_t> head) {
    // The four letters are compared at offsets 6 to 9, without regard to case, so ten bytes are
    // the least that can match.
    if (head.size() < 10) return false;
    static constexpr char kExif[] = "EXIF";
    for (std::size_t i = 0; i < 4; ++i)
        if (std::toupper(head[6 + i]) != kExif[i]) return false;
    return true;
}

QImage JpegThumbnailOf(std::span<const std::uint8_t> file, const BrowserIcons& icons, bool flip) {
    QImage thumb = OnIcon(icons, kIconPictureBack);
    try {
        const QImage picture = DecodeForThumbnail(file);
        DrawInto(thumb, picture, ThumbnailBox(picture.width(), picture.height()), flip);
    } catch (const std::exception&) {
        // A broken picture shows its background.
    }
    return thumb;
}

bool ExifThumbnailOf(std::span<const std::uint8_t> head, const BrowserIcons& icons, QImage& out) {
    // Set before the first return, so out holds a full-size picture even when the result is false.
    out = OnIcon(icons, kIconRecording);
    if (head.size() < 6) return false;
    // High byte first: 0x25 and 0x80 give 37 × 256 + 128 = 9600. The length comes from the file,
    // so the segment below is cut to the bytes at hand.
    const std::size_t length = static_cast<std::size_t>(head[4]) * 256 + head[5];
    // The first segment, from its length bytes on, as far as it was read.
    const auto segment = head.subspan(4, std::min(length, head.size() - 4));
    const auto embedded = FirstJpeg(segment);
    if (embedded.empty()) return false;
    // A QRect made from two points includes both corners, so these places are 72 × 54 and 68 × 54.
    const QRect place = length > 9600 ? QRect(QPoint(4, 4), QPoint(75, 57)) : QRect(QPoint(6, 4), QPoint(73, 57));
    try {
        const QImage picture = platform::DecodeJpeg(embedded, 1);
        DrawInto(out, picture, place, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QImage MjpgThumbnailOf(std::span<const std::uint8_t> start, const BrowserIcons& icons, bool flip) {
    QImage thumb = OnIcon(icons, kIconRecording);
    const auto jpeg = FirstJpeg(start);
    if (jpeg.empty()) return thumb;
    try {
        const QImage picture = DecodeForThumbnail(jpeg);
        DrawInto(thumb, picture, ThumbnailBox(picture.width(), picture.height()), flip);
    } catch (const std::exception&) {
    }
    return thumb;
}

// Unlike the JPEG builders, this one fills the whole box whatever the bitmap's proportions.
QImage FmpgThumbnailOf(std::span<const std::uint8_t> bmp, const BrowserIcons& icons, bool flip) {
    QImage thumb = OnIcon(icons, kIconRecording);
    try {
        const QImage picture = platform::ReadBmp(bmp);
        if (!picture.isNull())
            DrawInto(thumb, picture, QRect(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight), flip);
    } catch (const std::exception&) {
    }
    return thumb;
}

// A limit of 0 or less means the full buffer size; otherwise twice the limit is read, up to that
// size.
std::size_t RecordingReadAmount(int read_limit) {
    if (read_limit <= 0) return kRecordingReadBuffer;
    return std::min<std::size_t>(2 * static_cast<std::size_t>(read_limit), kRecordingReadBuffer);
}

int ThumbnailReadLimit(const fs::path& folder) {
    std::error_code ec;
    const auto size = fs::file_size(folder / "lastpic.jpg", ec);
    if (ec) return 65536;
    // A last picture of 10000 bytes gives 20000, raised to 32768; one of 40000 bytes gives 80000.
    // The upper bound keeps the value within an int.
    return static_cast<int>(std::clamp<std::uintmax_t>(2 * size, 32768, 1u << 30));
}

// The buffer is working space that a caller can pass again for the next file to save allocations.
// A kind not handled here gives a null image.
QImage BuildThumbnail(int kind, const fs::path& path, int read_limit, bool flip, const BrowserIcons& icons,
                      std::vector<std::uint8_t>& buffer) {
    switch (kind) {
        case kKindMjpg: {
            // The hour file a camera is writing keeps its icon.
            if (platform::IsLockedByWriter(path)) return OnIcon(icons, kIconRecording);
            const std::size_t n = ReadHead(path, buffer, RecordingReadAmount(read_limit));
            return MjpgThumbnailOf({buffer.data(), n}, icons, flip);
        }
        case kKindFmpg: {
            if (platform::IsLockedByWriter(path)) return OnIcon(icons, kIconRecording);
            fs::path bmp = path;
            bmp += ".bmp";
            std::error_code ec;
            const auto size = fs::file_size(bmp, ec);
            // The bitmap is read whole or not at all: a missing or oversized one leaves the
            // recording icon.
            if (ec || size > kMaxPictureRead) return OnIcon(icons, kIconRecording);
            const std::size_t n = ReadHead(bmp, buffer, static_cast<std::size_t>(size));
            return FmpgThumbnailOf({buffer.data(), n}, icons, flip);
        }
        case kKindJpeg: {
            // The head is enough to recognise the EXIF mark and try the embedded picture; the
            // larger read follows when that gives no thumbnail.
            std::size_t n = ReadHead(path, buffer, kExifHeadRead);
            if (IsExifJpeg({buffer.data(), n})) {
                QImage out;
                if (ExifThumbnailOf({buffer.data(), n}, icons, out)) return out;
                // No embedded picture: the picture itself, bounded, on the recording
                // background and never turned.
                n = ReadHead(path, buffer, kMaxPictureRead);
                QImage thumb = OnIcon(icons, kIconRecording);
                try {
                    const QImage picture = DecodeForThumbnail({buffer.data(), n});
                    DrawInto(thumb, picture, ThumbnailBox(picture.width(), picture.height()), false);
                } catch (const std::exception&) {
                }
                return thumb;
            }
            n = ReadHead(path, buffer, kMaxPictureRead);
            return JpegThumbnailOf({buffer.data(), n}, icons, flip);
        }
        default:
            return {};
    }
}

}  // namespace vdl::rec
