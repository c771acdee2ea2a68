/*
 * Decodes and encodes uncompressed Windows bitmaps in memory, with file wrappers for both
 * directions. Reading checks the headers, then the palette, then that the rows fit in the data,
 * and only after that allocates the picture and expands each row to blue, green, red bytes.
 * Writing puts down a 54-byte header through WriteBmpHeader and copies the rows after it, bottom
 * row first. Reading reports failure as a null picture and encoding as an empty vector, which
 * WriteBmpFile turns into an exception.
 */
#include "platform/bmpcodec.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/error.h"
#include "platform/pictureroom.h"

namespace vdl::platform {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// Larger than any mask, thumbnail or camera frame; a forged header cannot make us allocate
// gigabytes.
constexpr std::int64_t kMaxSide = 16384;
// 16384 x 16384 at 32 bits plus headers and a full palette.
constexpr std::uintmax_t kMaxFileSize = 16384ULL * 16384ULL * 4ULL + 2048ULL;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
// 2835 pixels per metre = 72 dpi, what Windows writes.
constexpr std::int32_t kPixelsPerMetre = 2835;

// Does no bounds check: the caller must know that at + 1 is inside the span. The low byte comes
// first, so 18 00 in hex reads as 24.
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run
    // into the sign bit.
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::int32_t I32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::int32_t>(U32(d, at));
}

void PutU16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Color {
    std::uint8_t b = 0, g = 0, r = 0;
};

// The masks of plain 8-8-8 BGRX pixels; any other layout is refused rather than guessed.
bool StandardMasks(std::span<const std::uint8_t> d, std::size_t at) {
    // The length test comes first, so a file that ends inside the masks is refused before U32
    // reads them.
    return at + 12 <= d.size() && U32(d, at) == 0x00FF0000u && U32(d, at + 4) == 0x0000FF00u &&
           U32(d, at + 8) == 0x000000FFu;
}

}  // namespace

QImage ReadBmp(std::span<const std::uint8_t> data) {
    // These 54 bytes cover the fixed fields read below, the last of which ends at offset 50.
    if (data.size() < kFileHeaderSize + kInfoHeaderSize) return {};
    if (data[0] != 'B' || data[1] != 'M') return {};
    // bfSize is not checked: writers get it wrong often enough and Windows ignores it too.
    const std::uint32_t pixel_offset = U32(data, 10);
    const std::uint32_t header_size = U32(data, 14);
    // BITMAPINFOHEADER, its two bit-field extensions (52, 56), BITMAPV4HEADER, BITMAPV5HEADER.
    if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
        header_size != 124)
        return {};
    if (kFileHeaderSize + header_size > data.size()) return {};

    // Both sides are held in 64 bits so that negating a height of -2147483648 cannot overflow
    // before the size limit refuses it.
    const std::int64_t width = I32(data, 18);
    const std::int64_t raw_height = I32(data, 22);
    const std::uint16_t planes = U16(data, 26);
    const std::uint16_t bits = U16(data, 28);
    const std::uint32_t compression = U32(data, 30);
    std::uint32_t colours_used = U32(data, 46);

    const bool top_down = raw_height < 0;
    const std::int64_t height = top_down ? -raw_height : raw_height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
    if (planes != 1) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};

    if (compression == kBiBitfields) {
        if (bits != 32) return {};
        // The masks follow a plain info header, or sit inside the longer ones.
        if (!StandardMasks(data, kFileHeaderSize + kInfoHeaderSize)) return {};
    } else if (compression != kBiRgb) {
        return {};  // run-length and embedded JPEG/PNG bitmaps are not used by the station
    }

    Color palette[256];
    std::uint32_t palette_size = 0;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        // Zero means a full palette: 2 colours at 1 bit, 16 at 4 bits, 256 at 8.
        if (colours_used == 0) colours_used = most;
        // Keeps the loop below inside the 256 entries of palette.
        if (colours_used > most) return {};
        std::size_t at = kFileHeaderSize + header_size;
        if (at + std::size_t{colours_used} * 4 > data.size()) return {};
        for (std::uint32_t i = 0; i < colours_used; ++i, at += 4) {
            palette[i] = Color{data[at], data[at + 1], data[at + 2]};
        }
        palette_size = colours_used;
    }

    // File rows are padded to whole 32-bit words. A 24-bit picture 5 pixels wide has 120 bits a
    // row, so the stride is 16 bytes while the last row needs only 15; at 3 rows that makes 47
    // bytes.
    const std::uint64_t row_bits = static_cast<std::uint64_t>(width) * bits;
    const std::uint64_t stride = (row_bits + 31) / 32 * 4;
    const std::uint64_t last_row = (row_bits + 7) / 8;
    // The last row's padding may be missing; some writers leave it out.
    const std::uint64_t needed = stride * static_cast<std::uint64_t>(height - 1) + last_row;
    // The offset is tested first so that the subtraction cannot wrap, and adding the two values is
    // avoided for the same reason.
    if (pixel_offset > data.size() || needed > data.size() - pixel_offset) return {};

    // With the room a converter reads past the rows: the bitmap road shows it where it is.
    QImage image = RoomyPicture(QSize(static_cast<int>(width), static_cast<int>(height)),
                                QImage::Format_BGR888);
    if (image.isNull()) return {};
    const int w = static_cast<int>(width);
    for (int y = 0; y < static_cast<int>(height); ++y) {
        // The picture is filled top down whichever way the file runs. With 3 rows stored bottom
        // up, y = 0 takes file row 2.
        const std::uint64_t file_row = top_down ? y : (height - 1 - y);
        const std::uint8_t* src = data.data() + pixel_offset + file_row * stride;
        std::uint8_t* dst = image.scanLine(y);
        switch (bits) {
            case 24:
                std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
                break;
            case 32:
                // The fourth byte of each source pixel is dropped, so alpha does not survive.
                for (int x = 0; x < w; ++x, src += 4, dst += 3) {
                    dst[0] = src[0];
                    dst[1] = src[1];
                    dst[2] = src[2];
                }
                break;
            default: {
                const int per_byte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (int x = 0; x < w; ++x, dst += 3) {
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4
                    // and x = 1 by 0; at 1 bit, x = 0 shifts by 7.
                    const int shift = 8 - bits * (x % per_byte + 1);
                    const unsigned index = (src[x / per_byte] >> shift) & mask;
                    // An index past the palette is drawn black.
                    const Color c = index < palette_size ? palette[index] : Color{};
                    dst[0] = c.b;
                    dst[1] = c.g;
                    dst[2] = c.r;
                }
                break;
            }
        }
    }
    return image;
}

QImage ReadBmpFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size limit has to come before the vector is allocated, since the whole file is read at
    // once.
    if (ec || size > kMaxFileSize) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken is refused here. An empty file passes and is
    // turned down by ReadBmp as too short.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return {};
    return ReadBmp(bytes);
}

// Five pixels take 15 bytes and are padded to 16; four take 12 and need no padding.
std::size_t BmpRowSize(std::size_t width) {
    return (width * 3 + 3) / 4 * 4;
}

std::size_t WriteBmpHeader(std::span<std::uint8_t> out, std::size_t width, std::size_t height) {
    // The height field is signed and a negative one means top down, hence the lower limit for
    // height.
    if (width == 0 || height == 0 || width > 0xFFFFFFFFu || height > 0x7FFFFFFFu) return 0;
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
    const std::size_t row = BmpRowSize(width);
    // Dividing the limit by the height avoids a product that could overflow.
    if (row > (0xFFFFFFFFu - offset) / height) return 0;  // does not fit the 32-bit size fields
    const std::size_t image_size = row * height;
    if (out.size() < offset + image_size) return 0;
    // Fields not set below, such as the reserved words and the palette counts, must read as zero,
    // and the caller's buffer may hold old bytes.
    std::memset(out.data(), 0, offset);
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, static_cast<std::uint32_t>(offset + image_size));
    PutU32(out, 10, static_cast<std::uint32_t>(offset));
    PutU32(out, 14, static_cast<std::uint32_t>(kInfoHeaderSize));
    PutU32(out, 18, static_cast<std::uint32_t>(width));
    PutU32(out, 22, static_cast<std::uint32_t>(height));  // positive: bottom row first
    PutU16(out, 26, 1);
    PutU16(out, 28, 24);
    PutU32(out, 30, kBiRgb);
    PutU32(out, 34, static_cast<std::uint32_t>(image_size));
    PutU32(out, 38, kPixelsPerMetre);
    PutU32(out, 42, kPixelsPerMetre);
    return offset;
}

std::vector<std::uint8_t> WriteBmp(const QImage& image) {
    if (image.isNull()) return {};
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull()) return {};
    const std::size_t w = static_cast<std::size_t>(bgr.width());
    const std::size_t h = static_cast<std::size_t>(bgr.height());
    const std::size_t stride = BmpRowSize(w);
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
    if (stride > (0xFFFFFFFFu - offset) / h) return {};  // does not fit the 32-bit size fields

    // The zero fill also supplies the row padding, because the loop below copies only the w * 3
    // pixel bytes of each row.
    std::vector<std::uint8_t> out(offset + stride * h, 0);
    if (WriteBmpHeader(out, w, h) != offset) return {};
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* src = bgr.constScanLine(static_cast<int>(h - 1 - y));
        std::memcpy(out.data() + offset + y * stride, src, w * 3);
    }
    return out;
}

void WriteBmpFile(const std::filesystem::path& path, const QImage& image) {
    const std::string failed = "Kuvan tallennus epäonnistui: " + path.string();
    // Encoding comes before the open, which truncates: a picture that cannot be encoded leaves an
    // existing file as it was.
    const std::vector<std::uint8_t> bytes = WriteBmp(image);
    if (bytes.empty()) throw VdlError(failed);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw VdlError(failed);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from done. An interrupted
        // call is repeated, while any other error or a zero return ends the loop and is caught by
        // the length test after it.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The descriptor is closed whether or not the writing succeeded, and before the throw. A
    // failed close counts as a failed save because some file systems report write errors only
    // then.
    const bool closed = ::close(fd) == 0;
    if (done != bytes.size() || !closed) throw VdlError(failed);
}

}  // namespace vdl::platform
