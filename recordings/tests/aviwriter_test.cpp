// The AVI writer reads nothing past the bitmaps it is given: every compressor, bitmaps of
// tiny and odd sizes whose last row ends where an inaccessible page begins (as the JPEG
// decoder's pictures of the export end), and each frame still arrives as it was given.
#include "recordings/export/aviwriter.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "recordings/tests/exportfixtures.h"
#include "testing/guardedbuffer.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using namespace testkit;
using vdl::testing::WithoutFault;

// The file's video frames decoded here (an ffmpeg process for each of the many small files
// would cost a second each): how many, their size, and the first one's rows when it is
// packed BGR (the uncompressed stream).
struct AviFrames {
    int count = 0;
    QSize size;
    std::string first_bgr;
};

AviFrames ReadAviFrames(const fs::path& file) {
    AviFrames out;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, file.string().c_str(), nullptr, nullptr) < 0) return out;
    const AVCodecParameters* par = fmt->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    avcodec_parameters_to_context(ctx, par);
    ctx->thread_count = 1;
    const auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            if (out.count++ == 0) {
                out.size = QSize(frame->width, frame->height);
                if (frame->format == AV_PIX_FMT_BGR24) {
                    for (int y = 0; y < frame->height; ++y)
                        out.first_bgr.append(reinterpret_cast<const char*>(frame->data[0]) +
                                                 static_cast<std::ptrdiff_t>(y) *
                                                     frame->linesize[0],
                                             static_cast<std::size_t>(frame->width) * 3);
                }
            }
            av_frame_unref(frame);
        }
    };
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == 0) avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
            drain();
        }
        avcodec_send_packet(ctx, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return out;
}

TEST(AviWriter, ReadsNothingPastItsBitmaps) {
    vdl::testing::TempDir dir;
    const struct {
        AviCompressor compressor;
        bool even;  // 4:2:0 encoders write the even part
    } compressors[] = {{AviCompressor::Uncompressed, false},
                       {AviCompressor::MotionJpeg, false},
                       {AviCompressor::Mpeg4, true},
                       {AviCompressor::H264, true}};
    const QSize sizes[] = {{1, 1}, {2, 2}, {3, 3}, {5, 3}, {17, 9}, {1, 7}, {7, 1}, {33, 2}, {66, 6}};
    int n = 0;
    for (const auto& c : compressors) {
        for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
            for (const QSize size : sizes) {
                const std::string name = AviCompressorNames()[static_cast<int>(c.compressor)] +
                                         " format " + std::to_string(static_cast<int>(format)) +
                                         " " + std::to_string(size.width()) + "x" +
                                         std::to_string(size.height());
                SCOPED_TRACE(name);
                const QSize stream = c.even ? QSize(size.width() & ~1, size.height() & ~1) : size;
                if (stream.isEmpty()) continue;  // the writer refuses the size itself
                const vdl::testing::GuardedPicture guarded(size, format);
                ASSERT_FALSE(guarded.Picture().isNull());
                const fs::path out = dir.path() / (std::to_string(n++) + ".avi");
                {
                    AviWriter writer(out.string(), size.width(), size.height(), 5, "VDL Stream",
                                     c.compressor);
                    bool written = false;
                    EXPECT_TRUE(WithoutFault(
                        [&] {
                            writer.WriteFrame(guarded.Picture());
                            return true;
                        },
                        written));
                    if (!written) continue;  // the writer is left as the fault found it
                    writer.Close();
                }
                const AviFrames frames = ReadAviFrames(out);
                EXPECT_EQ(frames.count, 1);
                EXPECT_EQ(frames.size, stream);
                if (c.compressor == AviCompressor::Uncompressed) {
                    EXPECT_EQ(frames.first_bgr,
                              Bytes(guarded.Picture().convertToFormat(QImage::Format_BGR888)));
                }
            }
        }
    }
}

}  // namespace
}  // namespace vdl::rec
