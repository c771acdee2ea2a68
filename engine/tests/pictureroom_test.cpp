// Conversions into pictures of ours write nothing past the buffer a picture has: every source
// format the roads hand swscale (decoded H.264, MPEG-4 and MJPEG, raw capture formats, Bayer
// mosaics, pictures already in memory) at tiny and odd sizes, to the sizes the roads convert
// to (the full picture, its quarter, the shown pictures made smaller, larger and one column
// wider), each into a buffer of the room the pictures get that ends where an inaccessible
// page begins. A store past the end faults and is caught here as a failure of its case.
// The other way round too: pictures in memory that the shown pictures and the re-encoder
// convert from, their last row ending where such a page begins, are read by nothing past it.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "engine/capture/captureframe.h"
#include "engine/streams/decodedframe.h"
#include "engine/streams/h264encoder.h"
#include "platform/av/avhandles.h"
#include "platform/av/bgrscaler.h"
#include "platform/bmpcodec.h"
#include "platform/jpeg.h"
#include "platform/pictureroom.h"
#include "testing/guardedbuffer.h"

namespace vdl::engine::streams {
namespace {

using vdl::platform::av::BgrScaler;
using vdl::platform::RoomFor;
using vdl::platform::RoomStride;

using vdl::testing::GuardedBuffer;
using vdl::testing::WithoutFault;

// A source picture of the format in FFmpeg's own buffers, its bytes a steady pattern.
vdl::platform::av::FramePtr SourceFrame(AVPixelFormat format, int w, int h) {
    vdl::platform::av::FramePtr f(av_frame_alloc());
    f->format = format;
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f.get(), 0) < 0) return {};
    for (int p = 0; p < 4 && f->buf[p] != nullptr; ++p) {
        for (std::size_t i = 0; i < f->buf[p]->size; ++i) f->buf[p]->data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return f;
}

struct Target {
    const char* name;
    AVPixelFormat out;
    int flags;
    // The converted size from the frame's, and the width the converter is asked to write.
    QSize (*size)(QSize frame);
    int extra_columns;
};

const Target kTargets[] = {
    // The full picture (BGR888) and the quarter the views and the comparison take.
    {"full", AV_PIX_FMT_BGR24, SWS_POINT, [](QSize s) { return s; }, 0},
    {"quarter", AV_PIX_FMT_BGR24, SWS_POINT, [](QSize s) { return QuarterSize(s); }, 0},
    // The reader's bitmaps.
    {"reader", AV_PIX_FMT_BGR24, SWS_BICUBIC, [](QSize s) { return s; }, 0},
    // The shown pictures: as large, smaller, larger; an odd width is written one wider.
    {"shown", AV_PIX_FMT_BGRA, SWS_BILINEAR, [](QSize s) { return s; }, 0},
    {"shown smaller", AV_PIX_FMT_BGRA, SWS_BILINEAR,
     [](QSize s) { return QSize(std::max(1, s.width() * 2 / 3), std::max(1, s.height() / 2)); },
     0},
    {"shown larger, odd", AV_PIX_FMT_BGRA, SWS_BICUBIC,
     [](QSize s) { return QSize(s.width() * 3 | 1, s.height() * 3); }, 1},
};

const AVPixelFormat kSources[] = {
    AV_PIX_FMT_YUV420P,  AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ422P,  AV_PIX_FMT_YUV422P,
    AV_PIX_FMT_YUV444P,  AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV410P,   AV_PIX_FMT_YUV411P,
    AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_NV12,  AV_PIX_FMT_NV21,      AV_PIX_FMT_YUYV422,
    AV_PIX_FMT_UYVY422,  AV_PIX_FMT_RGB24,    AV_PIX_FMT_BGR24,     AV_PIX_FMT_BGRA,
    AV_PIX_FMT_RGB565LE, AV_PIX_FMT_GRAY8,    AV_PIX_FMT_BAYER_BGGR8, AV_PIX_FMT_BAYER_RGGB8,
    AV_PIX_FMT_BAYER_GRBG16LE,
};

const QSize kSizes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 8}, {5, 3},
                        {17, 9}, {1, 7}, {7, 1}, {2, 1}, {33, 2}, {66, 6}};

// The fixture catches what it should: a 2x2 4:2:0 picture converted into rows exactly as
// long as its pixels (as a plain QImage has them) stores past their end.
TEST(PictureRoom, ExactRowsAreOverrunWhereTheFixtureSeesIt) {
    const auto frame = SourceFrame(AV_PIX_FMT_YUV420P, 2, 2);
    ASSERT_TRUE(frame);
    GuardedBuffer exact(2 * 8);
    BgrScaler scaler(SWS_POINT, AV_PIX_FMT_BGRA);
    bool converted = false;
    EXPECT_FALSE(WithoutFault(
        [&] { return scaler.Convert(*frame, 2, 2, exact.Data(), 8); }, converted));
}

TEST(PictureRoom, NoConversionWritesPastThePicturesRoom) {
    for (const AVPixelFormat source : kSources) {
        for (const QSize size : kSizes) {
            const auto frame = SourceFrame(source, size.width(), size.height());
            ASSERT_TRUE(frame) << av_get_pix_fmt_name(source);
            for (const Target& t : kTargets) {
                SCOPED_TRACE(std::string(av_get_pix_fmt_name(source)) + " " +
                             std::to_string(size.width()) + "x" +
                             std::to_string(size.height()) + " " + t.name);
                const QSize out = t.size(size);
                const int bpp = t.out == AV_PIX_FMT_BGRA ? 4 : 3;
                const int written = out.width() + t.extra_columns;
                const std::size_t stride = RoomStride(out, bpp, written);
                ASSERT_GT(stride, 0u);
                GuardedBuffer buffer(stride *
                                     static_cast<std::size_t>(RoomFor(out, written).height()));
                BgrScaler scaler(t.flags, t.out);
                bool converted = false;
                EXPECT_TRUE(WithoutFault(
                    [&] {
                        return scaler.Convert(*frame, written, out.height(), buffer.Data(),
                                              static_cast<int>(stride));
                    },
                    converted));
                // Whatever swscale cannot convert (a Bayer mosaic of one row) it refuses;
                // everything else converts.
                const bool mosaic =
                    (av_pix_fmt_desc_get(source)->flags & AV_PIX_FMT_FLAG_BAYER) != 0;
                if (!mosaic || size.height() % 2 == 0) {
                    EXPECT_TRUE(converted);
                }
            }
        }
    }
}

TEST(PictureRoom, RoomCoversRunsAndBlocksAndRefusesWhatCannotBeHeld) {
    EXPECT_EQ(RoomFor({1, 1}), QSize(64, 5));
    EXPECT_EQ(RoomFor({32, 4}), QSize(64, 5));
    EXPECT_EQ(RoomFor({33, 5}, 40), QSize(96, 9));
    EXPECT_EQ(RoomStride({1, 1}, 3), 192u);
    EXPECT_EQ(RoomStride({1920, 1080}, 4), 1952u * 4);
    EXPECT_TRUE(RoomFor({0, 5}).isEmpty());
    EXPECT_EQ(RoomStride({65535, 65535}, 4), 0u);
    EXPECT_TRUE(vdl::platform::RoomyPicture({65535, 65535}, QImage::Format_RGB32).isNull());
    EXPECT_TRUE(vdl::platform::RoomyPicture({2, 2}, QImage::Format_Mono).isNull());

    const QImage p = vdl::platform::RoomyPicture({3, 2}, QImage::Format_BGR888);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.size(), QSize(3, 2));
    EXPECT_EQ(static_cast<std::size_t>(p.bytesPerLine()), RoomStride({3, 2}, 3));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.constBits()) % 64, 0u);
}

// The roads' own pictures are made with that room: the decoded quarter, the full picture,
// the shown ones (odd width too), and the captured frame's pictures.
TEST(PictureRoom, EveryRoadsPicturesHaveTheRoom) {
    const auto frame = SourceFrame(AV_PIX_FMT_YUV420P, 2, 2);
    ASSERT_TRUE(frame);
    DecodedFrameMaker maker;
    const DecodedFrame decoded = maker.Make(*frame);
    ASSERT_FALSE(decoded.IsNull());
    EXPECT_EQ(decoded.Quarter().size(), QSize(1, 1));
    EXPECT_EQ(static_cast<std::size_t>(decoded.Quarter().bytesPerLine()),
              RoomStride({1, 1}, 3));
    EXPECT_EQ(static_cast<std::size_t>(decoded.Full().bytesPerLine()), RoomStride({2, 2}, 3));
    for (const QSize shown : {QSize(1, 1), QSize(3, 3), QSize(2, 2)}) {
        const QImage s = decoded.Shown(shown);
        ASSERT_EQ(s.size(), shown);
        EXPECT_EQ(static_cast<std::size_t>(s.bytesPerLine()),
                  RoomStride(shown, 4, shown.width() + shown.width() % 2));
    }

    vdl::engine::capture::CaptureFrameToPicture capture;
    const std::vector<std::uint8_t> bayer(4 * 2, 0x80);
    const DecodedFrame captured = capture.Convert(
        bayer, {.width = 4, .height = 2, .pixel_format = AV_PIX_FMT_BAYER_BGGR8});
    ASSERT_FALSE(captured.IsNull());
    EXPECT_EQ(static_cast<std::size_t>(captured.Quarter().bytesPerLine()),
              RoomStride({1, 1}, 3));
}

// Pictures in memory as a decoder that writes only each row's own bytes hands them on, in the
// formats the roads see, of tiny and odd sizes.
const QImage::Format kPictureFormats[] = {QImage::Format_BGR888, QImage::Format_RGB32,
                                          QImage::Format_RGB888, QImage::Format_Grayscale8,
                                          QImage::Format_ARGB32, QImage::Format_RGB16};
const QSize kPictureSizes[] = {{1, 1}, {2, 2},  {3, 3},  {5, 3}, {17, 9}, {1, 7},
                               {7, 1}, {33, 2}, {66, 6}, {4, 4}, {2, 6},  {2, 8}};

std::string CaseName(QImage::Format format, QSize size) {
    return "format " + std::to_string(static_cast<int>(format)) + " " +
           std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The shown pictures (as large, smaller, larger and of odd width) of a picture that ends at
// a guard page: each is made without touching the page, and the one as large as the picture
// (of even width) holds its pixels.
TEST(PictureRoom, ShownPicturesReadNothingPastTheirSourcePicture) {
    for (const QImage::Format format : kPictureFormats) {
        for (const QSize size : kPictureSizes) {
            SCOPED_TRACE(CaseName(format, size));
            const vdl::testing::GuardedPicture guarded(size, format);
            ASSERT_FALSE(guarded.Picture().isNull());
            const QImage want = guarded.Picture().convertToFormat(QImage::Format_RGB32);
            const QSize shown_sizes[] = {size, QuarterSize(size),
                                         QSize(size.width() * 3 | 1, size.height() * 2 + 1)};
            for (const QSize shown : shown_sizes) {
                // A fresh frame for every size: a fault leaves its locks held.
                const DecodedFrame decoded(guarded.Picture());
                ASSERT_FALSE(decoded.IsNull());
                QImage picture;
                bool made = false;
                EXPECT_TRUE(WithoutFault(
                    [&] {
                        picture = decoded.Shown(shown);
                        return !picture.isNull();
                    },
                    made))
                    << "shown at " << shown.width() << "x" << shown.height();
                EXPECT_TRUE(made);
                // As large and of even width the conversion is a copy of the pixels (an odd
                // width is scaled one column wider).
                if (made && shown == size && size.width() % 2 == 0) {
                    for (int y = 0; y < size.height(); ++y) {
                        for (int x = 0; x < size.width(); ++x) {
                            ASSERT_EQ(picture.pixel(x, y), want.pixel(x, y)) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// The type-27 re-encoder reads the decoded frame's picture as it is: a picture that ends at
// a guard page is encoded (at its even size) without touching the page.
TEST(PictureRoom, TheEncoderReadsNothingPastItsSourcePicture) {
    for (const QImage::Format format : kPictureFormats) {
        for (const QSize size : kPictureSizes) {
            SCOPED_TRACE(CaseName(format, size));
            const vdl::testing::GuardedPicture guarded(size, format);
            ASSERT_FALSE(guarded.Picture().isNull());
            H264Encoder encoder;
            int packets = 0;
            bool encoded = false;
            EXPECT_TRUE(WithoutFault(
                [&] {
                    return encoder.Encode(guarded.Picture(), H264Encoder::Clock::now(),
                                          [&](std::span<const std::uint8_t> data, bool key) {
                                              packets += !data.empty() && key ? 1 : 0;
                                          });
                },
                encoded));
            const bool big_enough = size.width() >= 2 && size.height() >= 2;
            EXPECT_EQ(encoded, big_enough) << encoder.Error();
            EXPECT_EQ(packets, big_enough ? 1 : 0);
            if (big_enough) {
                EXPECT_EQ(encoder.Width(), size.width() & ~1);
                EXPECT_EQ(encoder.Height(), size.height() & ~1);
            }
        }
    }
}

// Decoded JPEG and BMP pictures come with the room, so the live roads show and re-encode
// them where they are: the frame's full picture is the decoded one itself, not a copy. A
// picture without the room is copied once, pixel for pixel.
TEST(PictureRoom, DecodedPicturesHaveTheRoomAndOthersAreCopiedIntoIt) {
    for (const QSize size : {QSize(1, 1), QSize(5, 3), QSize(66, 6)}) {
        SCOPED_TRACE(CaseName(QImage::Format_BGR888, size));
        const vdl::testing::GuardedPicture guarded(size, QImage::Format_BGR888);
        const QImage plain = guarded.Picture().copy();
        EXPECT_FALSE(vdl::platform::HasRoom(plain));
        const QImage roomy = vdl::platform::WithRoom(plain, QImage::Format_BGR888);
        EXPECT_TRUE(vdl::platform::HasRoom(roomy));
        EXPECT_TRUE(roomy == plain);
        EXPECT_EQ(vdl::platform::WithRoom(roomy, QImage::Format_BGR888).constBits(),
                  roomy.constBits());

        const QImage jpeg = vdl::platform::DecodeJpeg(vdl::platform::EncodeJpeg(plain, 90));
        const QImage bmp = vdl::platform::ReadBmp(vdl::platform::WriteBmp(plain));
        EXPECT_TRUE(bmp == plain);
        for (const QImage& decoded : {jpeg, bmp}) {
            ASSERT_EQ(decoded.size(), size);
            EXPECT_TRUE(vdl::platform::HasRoom(decoded));
            DecodedFrameMaker maker;
            const DecodedFrame frame = maker.Make(decoded);
            EXPECT_EQ(frame.Full().constBits(), decoded.constBits());
        }
    }
}

}  // namespace
}  // namespace vdl::engine::streams
