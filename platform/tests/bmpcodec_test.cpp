/*
 * Checks the BMP reader and writer at byte level. BmpFile.Build lays out a file from plain fields,
 * a test passes the bytes to ReadBmp, and the resulting image is compared with the colours that
 * went in. Gradient is the shared colour function for the 5 x 3 pictures and ExpectGradient its
 * counterpart on the reading side, so a change to one must fit the other. The writer is held to a
 * fixed byte sequence and to reading back its own output, while damaged input must come out as a
 * null image.
 */
#include "platform/bmpcodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QColor>

#include "platform/error.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace vdl::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A bitmap file assembled field by field, so each test can bend exactly one thing.
struct BmpFile {
    // Tests fill these members by position, as in {5, 3, 24, 0, 40, {}, false, Gradient}, so their
    // order is part of how the struct is used: a member inserted in between shifts the values
    // behind it.
    int width = 0;
    int height = 0;  // negative: top row first
    int bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t header_size = 40;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    bool masks_after_header = false;     // BI_BITFIELDS masks behind a 40-byte header
    // Colour 0x00RRGGBB (24/32 bits) or palette index (1/4/8 bits) of pixel x of row y, y = 0
    // being the top row of the picture.
    std::function<std::uint32_t(int, int)> pixel;

    Bytes Build() const {
        const int h = std::abs(height);
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
        // 32 gives 4 words, so 16 bytes.
        const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
        std::size_t offset = 14 + header_size + palette.size() * 4 + (masks_after_header ? 12 : 0);
        // The zero fill matters: it supplies the padding and the header fields not set below, and
        // the packed pixels further down are ORed into it.
        Bytes b(offset + stride * h, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, static_cast<std::uint32_t>(b.size()));
        Put32(b, 10, static_cast<std::uint32_t>(offset));
        // The info header starts at byte 14, and the fields set here have the same place in the
        // 40, 108 and 124 byte forms, so a longer header only moves what comes after it.
        Put32(b, 14, header_size);
        Put32(b, 18, static_cast<std::uint32_t>(width));
        Put32(b, 22, static_cast<std::uint32_t>(height));
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<std::uint32_t>(bits));
        Put32(b, 30, compression);
        Put32(b, 46, static_cast<std::uint32_t>(palette.size()));
        // Byte 54 is right for both layouts: just behind a 40-byte header, or the mask fields
        // inside a V4 or V5 header. With a 40-byte header masks_after_header must be set too, or
        // the palette or pixels overwrite the masks.
        if (compression == 3) {
            Put32(b, 54, 0x00FF0000);
            Put32(b, 58, 0x0000FF00);
            Put32(b, 62, 0x000000FF);
        }
        std::size_t at = 14 + header_size + (masks_after_header ? 12 : 0);
        for (const std::uint32_t c : palette) {
            Put32(b, at, c);
            at += 4;
        }
        for (int y = 0; y < h; ++y) {
            // With a positive height the bottom row comes first: of 3 rows, y = 0 goes to file row
            // 2.
            const int file_row = height < 0 ? y : h - 1 - y;
            std::uint8_t* row = b.data() + offset + file_row * stride;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = pixel(x, y);
                if (bits >= 24) {
                    std::uint8_t* p = row + x * (bits / 8);
                    p[0] = static_cast<std::uint8_t>(v);
                    p[1] = static_cast<std::uint8_t>(v >> 8);
                    p[2] = static_cast<std::uint8_t>(v >> 16);
                    if (bits == 32) p[3] = 0xEE;  // unused byte: must not leak anywhere
                } else {
                    const int per_byte = 8 / bits;
                    // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4
                    // and x = 1 by 0; at 1 bit, x = 8 starts the second byte with shift 7.
                    const int shift = 8 - bits * (x % per_byte + 1);
                    row[x / per_byte] |= static_cast<std::uint8_t>(v << shift);
                }
            }
        }
        return b;
    }
};

// A 5 x 3 picture (odd width, so rows are padded) with a different colour in every pixel.
std::uint32_t Gradient(int x, int y) {
    // Fits a byte per channel up to x = 5 and y = 2, beyond which red or green would spill into
    // the next channel; (4, 2) gives 0xC8C85F.
    return static_cast<std::uint32_t>((x * 50) << 16 | (y * 100) << 8 | (255 - x * 40));
}

// The ASSERT lines leave only this helper, so a caller carries on after a failure; they keep
// pixel() from being used on a null or wrongly sized image.
void ExpectGradient(const QImage& img) {
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.format(), QImage::Format_BGR888);
    ASSERT_EQ(img.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // pixel() reports opaque alpha for a format without an alpha channel, hence the 0xFF
            // on top of the colour.
            EXPECT_EQ(img.pixel(x, y), 0xFF000000u | Gradient(x, y));
        }
}

TEST(BmpCodec, WritesWindowsLayoutGolden) {
    QImage img(2, 2, QImage::Format_BGR888);
    img.setPixelColor(0, 0, QColor(255, 0, 0));
    img.setPixelColor(1, 0, QColor(0, 255, 0));
    img.setPixelColor(0, 1, QColor(0, 0, 255));
    img.setPixelColor(1, 1, QColor(255, 255, 255));
    const Bytes expected = {
        'B',  'M', 70,   0,    0,    0,    0, 0, 0,    0,     // file header: size 70
        54,   0,   0,    0,                                   // pixels at 54
        40,   0,   0,    0,    2,    0,    0, 0, 2,    0,     // info header, 2 x 2
        0,    0,   1,    0,    24,   0,    0, 0, 0,    0,     // 1 plane, 24 bits, BI_RGB
        16,   0,   0,    0,    0x13, 0x0B, 0, 0, 0x13, 0x0B,  // 16 bytes, 2835 px/m
        0,    0,   0,    0,    0,    0,    0, 0, 0,    0,     // no palette
        0xFF, 0,   0,    0xFF, 0xFF, 0xFF, 0, 0,              // bottom row: blue, white
        0,    0,   0xFF, 0,    0xFF, 0,    0, 0,              // top row: red, green
    };
    const Bytes written = WriteBmp(img);
    EXPECT_BYTES_EQ(written, expected);
    EXPECT_EQ(ReadBmp(written), img);
}

TEST(BmpCodec, WriteConvertsAndReadRestores) {
    QImage rgb32(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) rgb32.setPixel(x, y, Gradient(x, y));
    const Bytes written = WriteBmp(rgb32);
    EXPECT_EQ(written.size(), 54u + 3 * 16);  // 15 bytes a row padded to 16
    ExpectGradient(ReadBmp(written));
    // A null image is reported by an empty result here, whereas WriteBmpFile throws for it.
    EXPECT_TRUE(WriteBmp(QImage()).empty());
}

TEST(BmpCodec, ReadsEveryDepthInBothRowOrders) {
    // Palette entries 0..3 hold the gradient colours of row 0; indices pick them.
    const std::vector<std::uint32_t> pal = {Gradient(0, 0), Gradient(1, 0), Gradient(2, 0),
                                            Gradient(3, 0), Gradient(4, 0)};
    struct Case {
        const char* name;
        BmpFile file;
        bool paletted;
    };
    const auto direct = [](int x, int y) { return Gradient(x, y); };
    // Ignores y, so the paletted pictures repeat the gradient's top row in all three rows, which
    // is why the check below uses Gradient(x, 0).
    const auto index = [](int x, int) { return static_cast<std::uint32_t>(x); };
    // The V5 case leaves masks_after_header false because its masks at byte 54 already lie within
    // the 124-byte header.
    const std::vector<Case> cases = {
        {"24-bit", {5, 3, 24, 0, 40, {}, false, direct}, false},
        {"32-bit", {5, 3, 32, 0, 40, {}, false, direct}, false},
        {"32-bit bit fields", {5, 3, 32, 3, 40, {}, true, direct}, false},
        {"32-bit bit fields, V5 header", {5, 3, 32, 3, 124, {}, false, direct}, false},
        {"24-bit, V4 header", {5, 3, 24, 0, 108, {}, false, direct}, false},
        {"8-bit", {5, 3, 8, 0, 40, pal, false, index}, true},
        {"4-bit", {5, 3, 4, 0, 40, pal, false, index}, true},
    };
    for (const Case& c : cases) {
        for (const bool top_down : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (top_down ? " top-down" : " bottom-up"));
            BmpFile f = c.file;
            if (top_down) f.height = -f.height;
            const QImage img = ReadBmp(f.Build());
            ASSERT_FALSE(img.isNull());
            ASSERT_EQ(img.format(), QImage::Format_BGR888);
            ASSERT_EQ(img.size(), QSize(5, 3));
            if (c.paletted) {
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 5; ++x)
                        EXPECT_EQ(img.pixel(x, y), 0xFF000000u | Gradient(x, 0));
            } else {
                ExpectGradient(img);
            }
        }
    }
}

TEST(BmpCodec, PaletteEdgeCases) {
    // 1-bit mask in black and white, 9 pixels wide so a row spans two bytes.
    BmpFile mono{9,     2,
                 1,     0,
                 40,    {0x000000, 0xFFFFFF},
                 false, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 2); }};
    const QImage img = ReadBmp(mono.Build());
    ASSERT_EQ(img.size(), QSize(9, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(img.pixel(x, y), (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);

    // An index past a short palette is drawn black, not read from past the palette.
    BmpFile short_pal{3,     1,
                      8,     0,
                      40,    {0xFF0000, 0x00FF00},
                      false, [](int x, int) { return static_cast<std::uint32_t>(x * 100); }};
    const QImage s = ReadBmp(short_pal.Build());
    ASSERT_EQ(s.size(), QSize(3, 1));
    EXPECT_EQ(s.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(s.pixel(2, 0), 0xFF000000u);
}

TEST(BmpCodec, LastRowWithoutPaddingIsAccepted) {
    Bytes b = BmpFile{5, 3, 24, 0, 40, {}, false, Gradient}.Build();
    b.resize(b.size() - 1);  // 15 of the last row's 16 bytes
    ExpectGradient(ReadBmp(b));
    b.resize(b.size() - 1);  // now a pixel byte is missing
    EXPECT_TRUE(ReadBmp(b).isNull());
}

TEST(BmpCodec, MalformedGivesNullImage) {
    const Bytes good = BmpFile{5, 3, 24, 0, 40, {}, false, Gradient}.Build();
    ASSERT_FALSE(ReadBmp(good).isNull());
    // Copies the good file and overwrites one header field. width is the field's size in bytes:
    // planes at 26 and bits at 28 are 2 bytes each, so a 4-byte write at 26 would alter both.
    const auto bent = [&](std::size_t at, std::uint32_t v, int width = 4) {
        Bytes b = good;
        if (width == 2)
            Put16(b, at, v);
        else
            Put32(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The bent cases start from a 102-byte file with 48 pixel bytes from 54 on: offset 60 would
    // need 108 bytes, a height of 4 would need 64 pixel bytes, and a 124-byte header would end at
    // 138.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"truncated file header", Bytes(good.begin(), good.begin() + 10)},
        {"truncated info header", Bytes(good.begin(), good.begin() + 40)},
        {"not BM", bent(0, 0x4D42 + 1, 2)},
        {"pixel offset past end", bent(10, static_cast<std::uint32_t>(good.size() + 1))},
        {"pixel offset near 4 GiB", bent(10, 0xFFFFFFF0u)},
        {"pixels run past end", bent(10, 60)},
        {"huge width", bent(18, 0x7FFFFFFF)},
        {"width past the cap", bent(18, 16385)},
        {"zero width", bent(18, 0)},
        {"negative width", bent(18, static_cast<std::uint32_t>(-5))},
        {"zero height", bent(22, 0)},
        {"most negative height", bent(22, 0x80000000u)},
        {"height past the data", bent(22, 4)},
        {"zero planes", bent(26, 0, 2)},
        {"16-bit", bent(28, 16, 2)},
        {"zero bits", bent(28, 0, 2)},
        {"run-length compressed", bent(30, 1)},
        {"bit fields on 24-bit", bent(30, 3)},
        {"unknown header size", bent(14, 64)},
        {"header longer than file", bent(14, 124)},
        {"OS/2 core header", bent(14, 12)},
        {"bit fields with other masks",
         [] {
             Bytes b = BmpFile{2, 2, 32, 3, 40, {}, true, Gradient}.Build();
             // Red and blue masks trade places; a reader that took the standard order for granted
             // would return swapped colours instead of refusing the file.
             Put32(b, 54, 0x000000FF);
             Put32(b, 62, 0x00FF0000);
             return b;
         }()},
        {"palette larger than 8 bits allow",
         [] {
             Bytes b = BmpFile{2, 2, 4, 0, 40, {0, 0}, false, [](int, int) { return 0u; }}.Build();
             // Four-bit indices can address 16 entries, so a count of 17 is one too many.
             Put32(b, 46, 17);
             return b;
         }()},
        {"palette past end",
         [] {
             Bytes b = BmpFile{2, 2, 8, 0, 40, {0, 0}, false, [](int, int) { return 0u; }}.Build();
             // 256 entries are legal for 8 bits but would run to 54 + 1024 = 1078 in a file of 70
             // bytes.
             Put32(b, 46, 256);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReadBmp(c.bytes).isNull());
    }
}

TEST(BmpCodec, FilesRoundTripAndWriteFailureThrows) {
    vdl::testing::TempDir dir;
    QImage img(5, 3, QImage::Format_BGR888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, Gradient(x, y));
    const auto file = dir.path() / "mask.bmp";
    WriteBmpFile(file, img);
    ExpectGradient(ReadBmpFile(file));

    EXPECT_TRUE(ReadBmpFile(dir.path() / "missing.bmp").isNull());
    EXPECT_TRUE(ReadBmpFile(dir.path()).isNull());  // a folder
    EXPECT_THROW(WriteBmpFile(dir.path() / "no-such-folder" / "mask.bmp", img), VdlError);
    EXPECT_THROW(WriteBmpFile(dir.path() / "empty.bmp", QImage()), VdlError);
}

}  // namespace
}  // namespace vdl::platform
