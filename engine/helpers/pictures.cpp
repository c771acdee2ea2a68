#include "engine/helpers/pictures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <QPainter>

#include "engine/helpers/tfastbm.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace {

int Clamp255(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255));
}

// num / den rounded to nearest, halves to even. Both are positive here. (With den at most 252
// and num a multiple of 128, an exact half cannot even occur, so the tie rule never decides.)
std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den;
    const std::int64_t r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
    return q;
}

using Histogram = std::array<std::int64_t, 256>;
using LevelMap = std::array<std::uint8_t, 256>;

// The stretch of one channel, or nothing when the channel is to stay as it is.
std::optional<LevelMap> ChannelMap(const Histogram& hist, std::int64_t clip_count, int blend) {
    // Bins 0 and 255 never count; every scan stays within bins 1 .. 254.
    std::int64_t sum = 0;
    int low = -1;
    for (int i = 1; i <= 254; ++i) {
        sum += hist[static_cast<std::size_t>(i)];
        if (sum > clip_count) {
            low = i + 1;
            break;
        }
    }
    sum = 0;
    int high = -1;
    for (int i = 254; i >= 1; --i) {
        sum += hist[static_cast<std::size_t>(i)];
        if (sum > clip_count) {
            high = i - 1;
            break;
        }
    }
    if (low < 0 || high < 0 || low >= high) return std::nullopt;
    std::int64_t total = 0;
    for (int i = low; i <= high; ++i) total += hist[static_cast<std::size_t>(i)];
    sum = 0;
    int median = -1;
    for (int i = low; i <= 254; ++i) {
        sum += hist[static_cast<std::size_t>(i)];
        if (sum > total / 2) {
            median = i + 1;
            break;
        }
    }
    if (median < 0) return std::nullopt;
    const int middle = (blend * median + (20 - blend) * ((low + high) / 2)) / 20;
    // Either side of the middle would divide by zero.
    if (middle == low || middle == high) return std::nullopt;

    LevelMap map{};
    for (int v = 0; v < 256; ++v) {
        std::int64_t out = 0;
        if (v < low) {
            out = 0;
        } else if (v > high) {
            out = 255;
        } else if (v <= middle) {
            out = std::min<std::int64_t>(128, RoundDiv(std::int64_t{v - low} * 128, middle - low));
        } else {
            out = std::min<std::int64_t>(
                255, RoundDiv(std::int64_t{v - middle} * 128, high - middle) + 127);
        }
        map[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(out);
    }
    return map;
}

// Above this many decoded pixels a picture is refused: a damaged header must not make a
// thumbnail allocate gigabytes. 8K UHD fits.
constexpr std::int64_t kMaxDecodedPixels = 40'000'000;

QImage DecodeForTarget(std::span<const std::uint8_t> jpeg, QSize target) {
    const platform::JpegInfo info = platform::ReadJpegInfo(jpeg);
    if (info.width <= 0 || info.height <= 0) return {};
    // The smallest decode that still covers the target: scaling while decoding is far cheaper
    // than decoding the full picture and shrinking it.
    int denom = 1;
    for (int d : {8, 4, 2}) {
        if ((info.width + d - 1) / d >= target.width() &&
            (info.height + d - 1) / d >= target.height()) {
            denom = d;
            break;
        }
    }
    const std::int64_t w = (info.width + denom - 1) / denom;
    const std::int64_t h = (info.height + denom - 1) / denom;
    if (w * h > kMaxDecodedPixels) return {};
    return platform::DecodeJpeg(jpeg, denom);
}

// 80 x 60, 4:2:2: four bytes per pixel pair (Y0, Y1, Cb, Cr), rows from the top.
QImage YCbCrPicture(std::span<const std::uint8_t> block) {
    QImage picture(80, 60, QImage::Format_BGR888);
    if (picture.isNull()) return {};
    for (int j = 0; j < 60; ++j) {
        std::uint8_t* row = picture.scanLine(j);
        const std::uint8_t* src = block.data() + j * 160;
        for (int k = 0; k < 40; ++k, src += 4) {
            const std::uint32_t c0 = YCbCrToRGB(src[0], src[2], src[3]);
            const std::uint32_t c1 = YCbCrToRGB(src[1], src[2], src[3]);
            std::uint8_t* p = row + k * 6;
            p[0] = static_cast<std::uint8_t>(c0 >> 16);
            p[1] = static_cast<std::uint8_t>(c0 >> 8);
            p[2] = static_cast<std::uint8_t>(c0);
            p[3] = static_cast<std::uint8_t>(c1 >> 16);
            p[4] = static_cast<std::uint8_t>(c1 >> 8);
            p[5] = static_cast<std::uint8_t>(c1);
        }
    }
    return picture;
}

QImage QuarterTurn(const QImage& src, bool clockwise) {
    const int w = src.width(), h = src.height();
    const int bpp = src.format() == QImage::Format_Grayscale8 ? 1 : 3;
    QImage out(h, w, src.format());
    if (out.isNull()) return {};
    std::uint8_t* const base = out.bits();
    const qsizetype stride = out.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = src.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Clockwise: (x, y) -> (h - 1 - y, x). Counter-clockwise: (x, y) -> (y, w - 1 - x).
            const int ox = clockwise ? h - 1 - y : y;
            const int oy = clockwise ? x : w - 1 - x;
            std::memcpy(base + oy * stride + ox * bpp, in + x * bpp, static_cast<std::size_t>(bpp));
        }
    }
    return out;
}

}  // namespace

std::uint32_t YCbCrToRGB(int y, int cb, int cr) {
    const std::int64_t Y = y, Cb = cb - 128, Cr = cr - 128;
    const int r = Clamp255(Y + Cr * 1402 / 1000);
    const int g = Clamp255(Y - Cb * 34414 / 100000 - Cr * 71414 / 100000);
    const int b = Clamp255(Y + Cb * 1772 / 1000);
    return static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(r);
}

void AutoLevels(QImage& bitmap, int clip, int blend) {
    if (clip < 0 || clip > 100) return;
    tfastbm fb;
    fb.Attach(&bitmap);
    const int w = fb.Width(), h = fb.Height(), bpp = fb.BytesPerPixel();
    // Channels by byte position: blue, green, red for 24-bit; the one grey for 8-bit (where
    // the three colour histograms would be the same).
    std::array<Histogram, 3> hist{};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = fb.Row(y);
        if (bpp == 3) {
            for (int x = 0; x < w * 3; x += 3) {
                ++hist[0][row[x]];
                ++hist[1][row[x + 1]];
                ++hist[2][row[x + 2]];
            }
        } else {
            for (int x = 0; x < w; ++x) ++hist[0][row[x]];
        }
    }
    const std::int64_t clip_count = std::int64_t{w} * h * clip / 2500;
    std::array<LevelMap, 3> maps{};
    bool any = false;
    for (int c = 0; c < bpp; ++c) {
        auto& map = maps[static_cast<std::size_t>(c)];
        if (auto m = ChannelMap(hist[static_cast<std::size_t>(c)], clip_count, blend)) {
            map = *m;
            any = true;
        } else {
            for (int v = 0; v < 256; ++v)
                map[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
        }
    }
    if (!any) return;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = fb.Row(y);
        if (bpp == 3) {
            for (int x = 0; x < w * 3; x += 3) {
                row[x] = maps[0][row[x]];
                row[x + 1] = maps[1][row[x + 1]];
                row[x + 2] = maps[2][row[x + 2]];
            }
        } else {
            for (int x = 0; x < w; ++x) row[x] = maps[0][row[x]];
        }
    }
}

void DrawStreamPicture(std::span<const std::uint8_t> stream, QImage& bitmap) {
    try {
        if (bitmap.isNull()) return;
        static constexpr std::uint8_t kMarker[] = {0xFF, 0xD8, 0xFF, 0xDB};
        const auto found =
            std::search(stream.begin(), stream.end(), std::begin(kMarker), std::end(kMarker));
        QImage picture;
        if (found != stream.end()) {
            picture = DecodeForTarget(
                stream.subspan(static_cast<std::size_t>(found - stream.begin())), bitmap.size());
        } else if (stream.size() > 9600) {
            picture = YCbCrPicture(stream.last(9600));
        }
        if (picture.isNull()) return;
        QPainter painter;
        if (!painter.begin(&bitmap)) return;
        painter.drawImage(QRect(0, 0, bitmap.width(), bitmap.height()), picture);
        painter.end();
    } catch (...) {
        // A damaged picture draws nothing; the caller shows what the bitmap held.
    }
}

QImage RotatePicture(const QImage& source, int kind) {
    if (kind < 1 || kind > 3 || source.isNull()) return source;
    QImage src = source;
    if (src.format() != QImage::Format_BGR888 && src.format() != QImage::Format_Grayscale8) {
        src = src.convertToFormat(QImage::Format_BGR888);
    }
    if (kind == 1) return src.mirrored(true, true);
    return QuarterTurn(src, kind == 2);
}

std::vector<std::uint8_t> RotateJpeg(std::span<const std::uint8_t> source, int kind, int quality) {
    if (kind < 1 || kind > 3) return {source.begin(), source.end()};
    const QImage turned = RotatePicture(platform::DecodeJpeg(source), kind);
    return platform::EncodeJpeg(turned, quality);
}

void Rotate180Bitmap(const QImage& source, QImage& bitmap) {
    bitmap = source.mirrored(true, true);
}

}  // namespace vdl::engine
