#include "platform/jpeg.h"

#include <gtest/gtest.h>

// The platform library links libjpeg; the CMYK fixture below is written with it directly
// because no tool on the machine writes CMYK JPEG files.
#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <QColor>
#include <QStandardPaths>

#include "platform/error.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"

namespace vdl::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Four flat quadrants: red, green / blue, white. Flat areas survive JPEG almost exactly, so
// the centre of each quadrant shows whether channels were swapped or rows misplaced.
QImage Quadrants(int w, int h, QImage::Format format = QImage::Format_BGR888) {
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QColor c;
            if (y < h / 2)
                c = x < w / 2 ? QColor(255, 0, 0) : QColor(0, 255, 0);
            else
                c = x < w / 2 ? QColor(0, 0, 255) : QColor(255, 255, 255);
            img.setPixelColor(x, y, c);
        }
    }
    return img;
}

::testing::AssertionResult Near(const QColor& got, const QColor& want, int tolerance = 16) {
    if (std::abs(got.red() - want.red()) <= tolerance &&
        std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.red() << "," << got.green() << "," << got.blue() << ") want ("
           << want.red() << "," << want.green() << "," << want.blue() << ")";
}

void ExpectQuadrants(const QImage& img) {
    const int w = img.width(), h = img.height();
    EXPECT_TRUE(Near(img.pixelColor(w / 4, h / 4), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(img.pixelColor(3 * w / 4, h / 4), QColor(0, 255, 0)));
    EXPECT_TRUE(Near(img.pixelColor(w / 4, 3 * h / 4), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(img.pixelColor(3 * w / 4, 3 * h / 4), QColor(255, 255, 255)));
    // The last pixel of the last row: catches rows written at a wrong stride.
    EXPECT_TRUE(Near(img.pixelColor(w - 1, h - 1), QColor(255, 255, 255)));
}

std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    }
    return jpeg.size();
}

// Photoshop-style CMYK: Adobe marker, values stored inverted (255 = no ink).
Bytes EncodeCmyk(int w, int h, std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {c, m, y, k});
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes result(out, out + size);
    std::free(out);
    return result;
}

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    for (const auto& [w, h] : {std::pair{64, 48}, std::pair{641, 481}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Bytes jpeg = EncodeJpeg(Quadrants(w, h), 90);
        const QImage img = DecodeJpeg(jpeg);
        ASSERT_EQ(img.format(), QImage::Format_BGR888);
        ASSERT_EQ(img.size(), QSize(w, h));
        if (w > 1) ExpectQuadrants(img);

        const JpegInfo info = ReadJpegInfo(jpeg);
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        EXPECT_EQ(info.components, 3);
    }
}

TEST(Jpeg, OtherFormatsAreConvertedBeforeEncoding) {
    for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                              QImage::Format_Grayscale8}) {
        SCOPED_TRACE(format);
        const QImage src = Quadrants(64, 64, format);
        const QImage img = DecodeJpeg(EncodeJpeg(src, 90));
        ASSERT_EQ(img.size(), QSize(64, 64));
        for (const QPoint p : {QPoint(16, 16), QPoint(48, 16), QPoint(16, 48), QPoint(48, 48)})
            EXPECT_TRUE(Near(img.pixelColor(p), src.pixelColor(p)));
    }
}

TEST(Jpeg, ScaledDecodeRoundsSizesUp) {
    struct Case {
        int w, h, denom, want_w, want_h;
    };
    const Bytes odd = EncodeJpeg(Quadrants(641, 481), 85);
    const Bytes even = EncodeJpeg(Quadrants(640, 480), 85);
    for (const Case c :
         {Case{641, 481, 2, 321, 241}, Case{641, 481, 4, 161, 121}, Case{641, 481, 8, 81, 61},
          Case{640, 480, 2, 320, 240}, Case{640, 480, 4, 160, 120}, Case{640, 480, 8, 80, 60}}) {
        SCOPED_TRACE(std::to_string(c.w) + " / " + std::to_string(c.denom));
        const QImage img = DecodeJpeg(c.w == 641 ? odd : even, c.denom);
        ASSERT_EQ(img.size(), QSize(c.want_w, c.want_h));
        ExpectQuadrants(img);
        const QImage gray = DecodeJpeg(c.w == 641 ? odd : even, c.denom, true);
        EXPECT_EQ(gray.size(), QSize(c.want_w, c.want_h));
    }
}

TEST(Jpeg, GrayscaleDecodeGivesLuma) {
    const QImage img = DecodeJpeg(EncodeJpeg(Quadrants(641, 481), 95), 1, true);
    ASSERT_EQ(img.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(img.size(), QSize(641, 481));
    // BT.601 luma: red 76, green 150, blue 29, white 255.
    const auto at = [&](int x, int y) { return int{img.constScanLine(y)[x]}; };
    EXPECT_NEAR(at(160, 120), 76, 6);
    EXPECT_NEAR(at(480, 120), 150, 6);
    EXPECT_NEAR(at(160, 360), 29, 6);
    EXPECT_NEAR(at(480, 360), 255, 6);
    EXPECT_NEAR(at(640, 480), 255, 6);
}

TEST(Jpeg, CmykIsConvertedToColourAndGrey) {
    // Inverted storage: C and K 255 = no cyan, no black; M and Y 0 = full ink -> red.
    const Bytes red = EncodeCmyk(32, 24, 255, 0, 0, 255);
    EXPECT_EQ(ReadJpegInfo(red).components, 4);
    const QImage img = DecodeJpeg(red, 2);
    ASSERT_EQ(img.format(), QImage::Format_BGR888);
    ASSERT_EQ(img.size(), QSize(16, 12));
    EXPECT_TRUE(Near(img.pixelColor(8, 6), QColor(255, 0, 0)));
    const QImage gray = DecodeJpeg(red, 1, true);
    ASSERT_EQ(gray.format(), QImage::Format_Grayscale8);
    EXPECT_NEAR(int{gray.constScanLine(12)[31]}, 76, 6);
}

TEST(Jpeg, QualityIsClampedToOneToHundred) {
    const QImage img = Quadrants(48, 32);
    EXPECT_EQ(EncodeJpeg(img, 0), EncodeJpeg(img, 1));
    EXPECT_EQ(EncodeJpeg(img, -50), EncodeJpeg(img, 1));
    EXPECT_EQ(EncodeJpeg(img, 250), EncodeJpeg(img, 100));
    EXPECT_LT(EncodeJpeg(img, 1).size(), EncodeJpeg(img, 100).size());
}

TEST(Jpeg, BadArgumentsThrow) {
    const Bytes jpeg = EncodeJpeg(Quadrants(16, 16), 80);
    for (const int denom : {0, -1, 3, 16}) {
        SCOPED_TRACE(denom);
        EXPECT_THROW(DecodeJpeg(jpeg, denom), VdlError);
    }
    EXPECT_THROW(EncodeJpeg(QImage(), 80), VdlError);
}

// Whole pictures with harmless oddities in their wrapping still decode.
TEST(Jpeg, HarmlessOdditiesAreTolerated) {
    const Bytes good = EncodeJpeg(Quadrants(64, 48), 90);
    ASSERT_GE(good.size(), 4u);
    Bytes trailing = good;
    trailing.insert(trailing.end(), {0x00, 0x12, 0xFF, 0x00, 0xAB});
    Bytes stray = good;
    // Cameras that pad their pictures put the padding before the end marker.
    stray.insert(stray.end() - 2, 300, 0x00);
    for (const auto& [name, bytes] : {std::pair{"bytes after the end marker", trailing},
                                      std::pair{"stray bytes before the end marker", stray}}) {
        SCOPED_TRACE(name);
        QImage img;
        ASSERT_NO_THROW(img = DecodeJpeg(bytes));
        ASSERT_EQ(img.size(), QSize(64, 48));
        ExpectQuadrants(img);
    }
}

// Every corrupt picture raises VdlError: never a crash, an exit or a half-grey frame.
TEST(Jpeg, CorruptInputsThrow) {
    // Noise, so that the entropy-coded data is long and every part of it matters.
    QImage noisy(160, 120, QImage::Format_BGR888);
    std::mt19937 rng(7);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width() * 3; ++x)
            noisy.scanLine(y)[x] = static_cast<std::uint8_t>(rng());
    const Bytes good = EncodeJpeg(noisy, 90);
    const std::size_t sos = FindMarker(good, 0xDA);
    ASSERT_LT(sos, good.size());
    const std::size_t scan_data = sos + 2 + (good[sos + 2] << 8 | good[sos + 3]);

    Bytes random(2000);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());

    // Damage inside the scan of a flat picture, whose blocks take a few bits each: a decoder
    // lost in bad codes runs out of scan data before the picture is complete.
    const Bytes flat = EncodeJpeg(Quadrants(160, 120), 90);
    const std::size_t flat_sos = FindMarker(flat, 0xDA);
    ASSERT_LT(flat_sos, flat.size());
    const std::size_t flat_scan = flat_sos + 2 + (flat[flat_sos + 2] << 8 | flat[flat_sos + 3]);

    // A luminance DC table with no codes at all, defined after the real ones.
    Bytes codeless_table = flat;
    const Bytes dht = {0xFF, 0xC4, 0x00, 0x13, 0x00, 0, 0, 0, 0, 0, 0,
                       0,    0,    0,    0,    0,    0, 0, 0, 0, 0};
    codeless_table.insert(codeless_table.begin() + static_cast<std::ptrdiff_t>(flat_sos),
                          dht.begin(), dht.end());
    // A Huffman table segment whose length field says 0.
    Bytes zero_length_table = good;
    const std::size_t first_dht = FindMarker(good, 0xC4);
    ASSERT_LT(first_dht, good.size());
    zero_length_table[first_dht + 2] = 0;
    zero_length_table[first_dht + 3] = 0;

    // A frame header claiming 0 x 0 pixels.
    Bytes zero_size = good;
    const std::size_t sof = FindMarker(good, 0xC0);
    ASSERT_LT(sof, good.size());
    std::fill_n(zero_size.begin() + static_cast<std::ptrdiff_t>(sof + 5), 4, 0);

    // Entropy data overwritten with all one bits (0xFF stuffed as FF 00): no code of the
    // standard tables is all ones, so every symbol is a bad code.
    Bytes bad_codes = flat;
    for (std::size_t i = flat_scan + 8; i + 3 < flat.size(); i += 2) {
        bad_codes[i] = 0xFF;
        bad_codes[i + 1] = 0x00;
    }

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"random bytes", random},
        {"random bytes after a start marker",
         [&] {
             Bytes b = {0xFF, 0xD8};
             b.insert(b.end(), random.begin(), random.end());
             return b;
         }()},
        {"headers only",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(scan_data))},
        {"cut in half",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"last bytes of the scan missing", Bytes(good.begin(), good.end() - 40)},
        {"end marker missing", Bytes(good.begin(), good.end() - 2)},
        {"huffman table without codes", codeless_table},
        {"zero-length huffman table", zero_length_table},
        {"zero size", zero_size},
        {"bad codes", bad_codes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int denom : {1, 8}) {
            EXPECT_THROW(DecodeJpeg(c.bytes, denom), VdlError);
            EXPECT_THROW(DecodeJpeg(c.bytes, denom, true), VdlError);
        }
    }
    for (const char* name : {"empty", "start marker only", "random bytes", "zero size"}) {
        SCOPED_TRACE(name);
        const auto it = std::find_if(cases.begin(), cases.end(),
                                     [&](const Case& c) { return std::string(c.name) == name; });
        EXPECT_THROW(ReadJpegInfo(it->bytes), VdlError);
    }
}

// A picture written by another encoder (ffmpeg's), as cameras' pictures are.
TEST(Jpeg, DecodesFfmpegPicture) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
    vdl::testing::TempDir dir;
    const std::string file = (dir.path() / "x.jpg").string();
    vdl::testing::PeerProcess p(ffmpeg.toStdString(),
                                {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                 "testsrc2=size=640x480", "-frames:v", "1", "-y", file});
    ASSERT_TRUE(p.WaitFinished(std::chrono::seconds(30)));
    ASSERT_EQ(p.ExitCode(), 0);
    std::ifstream in(file, std::ios::binary);
    const Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(jpeg.empty());

    EXPECT_EQ(ReadJpegInfo(jpeg).width, 640);
    EXPECT_EQ(DecodeJpeg(jpeg).size(), QSize(640, 480));
    EXPECT_EQ(DecodeJpeg(jpeg, 4).size(), QSize(160, 120));
    EXPECT_EQ(DecodeJpeg(jpeg, 8, true).size(), QSize(80, 60));
}

// The smallest decode that still covers what is shown; the decoder rounds its sizes up.
TEST(JpegScale, ScaledDecodeCoversTheShownSize) {
    struct Case {
        QSize full, shown;
        int scale;
    };
    const Case cases[] = {
        {{640, 480}, {160, 120}, 4},   // exactly a quarter
        {{640, 480}, {161, 120}, 2},   // one pixel wider than a quarter
        {{640, 480}, {80, 60}, 8},     // an eighth, the smallest decode
        {{640, 480}, {10, 10}, 8},
        {{641, 481}, {81, 61}, 8},     // 641 / 8 rounds up to 81
        {{640, 480}, {640, 480}, 1},   // full size
        {{640, 480}, {1280, 960}, 1},  // enlarged
        {{640, 480}, {}, 1},           // nothing shown
        {{}, {160, 120}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JpegScaleFor(c.full, c.shown), c.scale)
            << c.full.width() << "x" << c.full.height() << " shown " << c.shown.width() << "x"
            << c.shown.height();
    }
}

}  // namespace
}  // namespace vdl::platform
