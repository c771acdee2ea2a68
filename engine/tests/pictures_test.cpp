#include "engine/helpers/pictures.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/helpers/tfastbm.h"
#include "platform/error.h"
#include "platform/jpeg.h"

namespace {

using namespace vdl::engine;
using Bytes = std::vector<std::uint8_t>;

TEST(Pictures, YCbCrToRGB) {
    struct Case {
        int y, cb, cr;
        std::uint32_t want;  // 0x00BBGGRR
    };
    const Case cases[] = {
        {128, 128, 128, 0x808080}, {0, 128, 128, 0x000000}, {255, 128, 128, 0xFFFFFF},
        {76, 85, 255, 0x0000FE},    // nearly pure red: red low byte, blue high
        {255, 128, 255, 0xFFA5FF},  // red 433 clamps to 255; green 255 - 90
        {0, 0, 0, 0x008700},        // red and blue below 0 clamp to 0; green 44 + 91
        {100, 128, 127, 0x646463},  // -1402 / 1000 truncates to -1, not down to -2
        {100, 127, 128, 0x636464},  // green keeps 100: -34414 / 100000 truncates to 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YCbCrToRGB(c.y, c.cb, c.cr), c.want) << c.y << "," << c.cb << "," << c.cr;
    }
}

// A picture whose channels, pixel by pixel, hold the given values (blue, green, red rows).
QImage Picture24(const std::vector<int>& red, const std::vector<int>& green,
                 const std::vector<int>& blue) {
    QImage img(static_cast<int>(red.size()), 1, QImage::Format_BGR888);
    for (std::size_t i = 0; i < red.size(); ++i) {
        uchar* p = img.scanLine(0) + i * 3;
        p[0] = static_cast<uchar>(blue[i]);
        p[1] = static_cast<uchar>(green[i]);
        p[2] = static_cast<uchar>(red[i]);
    }
    return img;
}

std::vector<int> Channel(const QImage& img, int byte) {
    std::vector<int> out;
    for (int x = 0; x < img.width(); ++x) out.push_back(img.constScanLine(0)[x * 3 + byte]);
    return out;
}

QImage Grey(const std::vector<std::pair<int, int>>& counts) {  // {value, how many}
    int n = 0;
    for (const auto& c : counts) n += c.second;
    QImage img(n, 1, QImage::Format_Grayscale8);
    int x = 0;
    for (const auto& c : counts) {
        for (int i = 0; i < c.second; ++i) img.scanLine(0)[x++] = static_cast<uchar>(c.first);
    }
    return img;
}

TEST(Pictures, AutoLevelsStretchesEachChannelOnItsOwn) {
    // red 60..180 with blend 10: low 61, high 179, median 141, middle 130;
    // 100 -> round(39 * 128 / 69) = 72, 140 -> round(10 * 128 / 49) + 127 = 153.
    // blue 10..40: low 11, high 39, median 31, middle 28; 20 -> 68, 30 -> 150.
    // green is one value: its bounds cross and it stays.
    QImage img = Picture24({60, 100, 140, 180}, {100, 100, 100, 100}, {10, 20, 30, 40});
    AutoLevels(img, 0, 10);
    EXPECT_EQ(Channel(img, 2), (std::vector<int>{0, 72, 153, 255}));
    EXPECT_EQ(Channel(img, 1), (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(Channel(img, 0), (std::vector<int>{0, 68, 150, 255}));
}

TEST(Pictures, AutoLevelsClipsTheOutliers) {
    // 100 pixels, clip 100: 4 may fall outside. The 4 at 10 and the 4 at 250 do not count;
    // the bounds land one inside the next bins (low 101, high 139).
    const std::vector<std::pair<int, int>> counts = {
        {10, 4}, {100, 30}, {120, 32}, {140, 30}, {250, 4}};
    QImage img = Grey(counts);
    AutoLevels(img, 100, 0);
    auto at = [&](int x) { return img.constScanLine(0)[x]; };
    EXPECT_EQ(at(0), 0);     // 10
    EXPECT_EQ(at(4), 0);     // 100, below low
    EXPECT_EQ(at(34), 128);  // 120 is the middle
    EXPECT_EQ(at(66), 255);  // 140, above high
    EXPECT_EQ(at(99), 255);  // 250

    // Clip 0 counts them: low 11, high 249, median 121, middle 130.
    QImage all = Grey(counts);
    AutoLevels(all, 0, 0);
    auto all_at = [&](int x) { return all.constScanLine(0)[x]; };
    EXPECT_EQ(all_at(0), 0);
    EXPECT_EQ(all_at(4), 96);    // round(89 * 128 / 119)
    EXPECT_EQ(all_at(34), 117);  // round(109 * 128 / 119)
    EXPECT_EQ(all_at(66), 138);  // round(10 * 128 / 119) + 127
    EXPECT_EQ(all_at(99), 255);
}

TEST(Pictures, AutoLevelsLeavesWhatItCannotStretch) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> counts;
        int clip, blend;
    };
    const Case cases[] = {
        {"clip above 100", {{60, 1}, {100, 1}, {180, 1}}, 101, 10},
        {"clip below 0", {{60, 1}, {100, 1}, {180, 1}}, -1, 10},
        {"one value: bounds cross", {{100, 9}}, 0, 10},
        {"only 0 and 255: the scans run off", {{0, 5}, {255, 5}}, 50, 10},
        // low 61, high 62 (from 63), median 62: middle (61 + 62) div 2 = 61 = low
        {"middle equals low", {{60, 1}, {61, 1}, {63, 1}}, 0, 0},
        // low 61, high 63, median 63: with blend 20 the middle is the median = high
        {"middle equals high", {{60, 1}, {62, 1}, {64, 1}}, 0, 20},
    };
    for (const auto& c : cases) {
        QImage img = Grey(c.counts);
        const QImage before = img.copy();
        AutoLevels(img, c.clip, c.blend);
        EXPECT_EQ(img, before) << c.what;
    }
    // The picture of the last case does stretch with its middle between the bounds.
    QImage img = Grey({{60, 1}, {62, 1}, {64, 1}});
    AutoLevels(img, 0, 0);
    EXPECT_EQ(img.constScanLine(0)[0], 0);
    EXPECT_EQ(img.constScanLine(0)[1], 128);
    EXPECT_EQ(img.constScanLine(0)[2], 255);
}

TEST(Pictures, AutoLevelsRefusesOtherFormats) {
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(Qt::gray);
    EXPECT_THROW(AutoLevels(argb, 10, 10), vdl::platform::VdlError);
}

// A deterministic byte pattern free of the JPEG start bytes.
Bytes Pattern(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>((seed >> 16) % 250);  // never 0xFF
    }
    return out;
}

TEST(Pictures, DrawStreamPictureYCbCrFromTheLast9600Bytes) {
    Bytes stream = Pattern(9601, 7);
    stream[0] = 0xEE;  // not part of the picture: the picture is bytes 2 .. 9601
    QImage target(80, 60, QImage::Format_BGR888);
    target.fill(Qt::black);
    DrawStreamPicture(stream, target);

    tfastbm fb;
    fb.Attach(&target);
    int wrong = 0;
    for (int j = 0; j < 60; ++j) {
        for (int k = 0; k < 40; ++k) {
            const std::uint8_t* q = stream.data() + 1 + j * 160 + k * 4;
            if (fb.GetPixel(2 * k, j) != YCbCrToRGB(q[0], q[2], q[3])) ++wrong;
            if (fb.GetPixel(2 * k + 1, j) != YCbCrToRGB(q[1], q[2], q[3])) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Stretched over a bigger bitmap: corners come from the corner pixels.
    QImage big(160, 120, QImage::Format_BGR888);
    big.fill(Qt::black);
    DrawStreamPicture(stream, big);
    tfastbm bb;
    bb.Attach(&big);
    EXPECT_EQ(bb.GetPixel(0, 0), fb.GetPixel(0, 0));
    EXPECT_EQ(bb.GetPixel(159, 119), fb.GetPixel(79, 59));
}

TEST(Pictures, DrawStreamPictureNeedsMoreThan9600Bytes) {
    QImage target(80, 60, QImage::Format_BGR888);
    target.fill(Qt::black);
    const QImage before = target.copy();
    DrawStreamPicture(Pattern(9600, 3), target);
    EXPECT_EQ(target, before);
}

// A JPEG that starts FF D8 FF DB: the application segments after the start are left out.
Bytes BareJpeg(const QImage& img) {
    const Bytes jpeg = vdl::platform::EncodeJpeg(img, 90);
    Bytes out = {0xFF, 0xD8};
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && (jpeg[i + 1] & 0xF0) == 0xE0) {
        i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    return out;
}

QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(c);
    return img;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(Pictures, DrawStreamPictureDecodesTheJpegAfterItsMarker) {
    const Bytes jpeg = BareJpeg(Solid(64, 48, QColor(200, 40, 90)));
    ASSERT_EQ(jpeg[3], 0xDB);
    Bytes stream = Pattern(37, 1);  // the marker need not be at the start
    stream.insert(stream.end(), jpeg.begin(), jpeg.end());

    for (QSize size : {QSize(16, 12), QSize(64, 48), QSize(100, 100)}) {
        QImage target(size, QImage::Format_BGR888);
        target.fill(Qt::black);
        DrawStreamPicture(stream, target);
        EXPECT_TRUE(Near(target.pixel(0, 0), qRgb(200, 40, 90), 6)) << size.width();
        EXPECT_TRUE(Near(target.pixel(size.width() - 1, size.height() - 1), qRgb(200, 40, 90), 6));
    }
}

TEST(Pictures, DrawStreamPictureNeverRaisesOnGarbage) {
    const Bytes good = BareJpeg(Solid(32, 32, Qt::white));
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes damaged = good;
    for (std::size_t i = 20; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    // A frame header claiming 65535 x 65535 pixels.
    Bytes huge = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    huge.resize(huge.size() + 64, 1);
    for (std::uint8_t b : {0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x01, 0x22,
                           0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00}) {
        huge.push_back(b);
    }
    Bytes big_garbage = Pattern(20000, 9);
    big_garbage.insert(big_garbage.begin() + 500, {0xFF, 0xD8, 0xFF, 0xDB});
    const Bytes inputs[] = {
        {},          {0xFF, 0xD8, 0xFF, 0xDB}, {0xFF, 0xD8, 0xFF}, truncated, damaged, huge,
        big_garbage, Pattern(100, 5)};
    const QImage::Format formats[] = {QImage::Format_BGR888, QImage::Format_Grayscale8,
                                      QImage::Format_ARGB32, QImage::Format_Indexed8};
    for (const auto& input : inputs) {
        for (auto format : formats) {
            QImage target(40, 30, format);
            EXPECT_NO_THROW(DrawStreamPicture(input, target)) << input.size();
        }
        QImage null_image;
        EXPECT_NO_THROW(DrawStreamPicture(input, null_image));
    }
}

// 3 x 2 picture, each pixel its own colour so any misplacement shows.
QImage Numbered(int w, int h, QImage::Format format) {
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(10 * x + 1, 50 * y + 1, 99));
    }
    if (format == QImage::Format_Grayscale8) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) img.scanLine(y)[x] = static_cast<uchar>(1 + x + w * y);
        }
    }
    return img;
}

TEST(Pictures, RotatePictureMovesEveryPixelWhereItsKindSays) {
    for (auto format : {QImage::Format_BGR888, QImage::Format_Grayscale8}) {
        const QImage src = Numbered(3, 2, format);
        const int w = src.width(), h = src.height();
        struct Kind {
            int kind;
            int out_w, out_h;
            QPoint (*to)(int x, int y, int w, int h);
        };
        const Kind kinds[] = {
            {0, 3, 2, [](int x, int y, int, int) { return QPoint(x, y); }},
            {1, 3, 2, [](int x, int y, int ww, int hh) { return QPoint(ww - 1 - x, hh - 1 - y); }},
            {2, 2, 3, [](int x, int y, int, int hh) { return QPoint(hh - 1 - y, x); }},
            {3, 2, 3, [](int x, int y, int ww, int) { return QPoint(y, ww - 1 - x); }},
            {7, 3, 2, [](int x, int y, int, int) { return QPoint(x, y); }},  // unknown: as it is
        };
        for (const auto& k : kinds) {
            const QImage out = RotatePicture(src, k.kind);
            ASSERT_EQ(out.size(), QSize(k.out_w, k.out_h)) << k.kind;
            EXPECT_EQ(out.format(), format);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QPoint p = k.to(x, y, w, h);
                    EXPECT_EQ(out.pixel(p), src.pixel(x, y))
                        << "kind " << k.kind << " " << x << "," << y;
                }
            }
        }
    }
}

TEST(Pictures, QuarterTurnsHaveNoRowLimit) {
    // Wider than the 1800-row table the pixel helpers use: a quarter turn still works.
    const QImage wide = Numbered(2000, 3, QImage::Format_BGR888);
    const QImage turned = RotatePicture(wide, 2);
    ASSERT_EQ(turned.size(), QSize(3, 2000));
    EXPECT_EQ(turned.pixel(2, 1999), wide.pixel(1999, 0));
    // Other formats go through a 24-bit picture.
    const QImage argb = Numbered(3, 2, QImage::Format_ARGB32);
    EXPECT_EQ(RotatePicture(argb, 1).format(), QImage::Format_BGR888);
}

TEST(Pictures, RotateJpeg) {
    // Left half red, right half blue.
    QImage img = Solid(64, 32, Qt::blue);
    QPainter(&img).fillRect(0, 0, 32, 32, Qt::red);
    const Bytes jpeg = vdl::platform::EncodeJpeg(img, 95);

    EXPECT_EQ(RotateJpeg(jpeg, 0), jpeg);  // a plain copy, not re-encoded

    const QImage cw = vdl::platform::DecodeJpeg(RotateJpeg(jpeg, 2));
    ASSERT_EQ(cw.size(), QSize(32, 64));
    EXPECT_TRUE(Near(cw.pixel(16, 8), qRgb(255, 0, 0), 24)) << "red on top after a clockwise turn";
    EXPECT_TRUE(Near(cw.pixel(16, 56), qRgb(0, 0, 255), 24));

    const QImage ccw = vdl::platform::DecodeJpeg(RotateJpeg(jpeg, 3));
    EXPECT_TRUE(Near(ccw.pixel(16, 8), qRgb(0, 0, 255), 24));

    const QImage half = vdl::platform::DecodeJpeg(RotateJpeg(jpeg, 1));
    ASSERT_EQ(half.size(), QSize(64, 32));
    EXPECT_TRUE(Near(half.pixel(8, 16), qRgb(0, 0, 255), 24));
    EXPECT_TRUE(Near(half.pixel(56, 16), qRgb(255, 0, 0), 24));

    const Bytes garbage = {1, 2, 3};
    EXPECT_THROW(RotateJpeg(garbage, 2), vdl::platform::VdlError);
}

TEST(Pictures, Rotate180Bitmap) {
    const QImage src = Numbered(3, 2, QImage::Format_BGR888);
    QImage out(1, 1, QImage::Format_Grayscale8);
    Rotate180Bitmap(src, out);
    ASSERT_EQ(out.size(), src.size());
    EXPECT_EQ(out.format(), src.format());
    EXPECT_EQ(out.pixel(0, 0), src.pixel(2, 1));
    EXPECT_EQ(out.pixel(2, 0), src.pixel(0, 1));
}

}  // namespace
