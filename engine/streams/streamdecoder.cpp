#include "engine/streams/streamdecoder.h"

#include <cstring>
#include <exception>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace vdl::engine::streams {

namespace {

constexpr int kIoBufferSize = 64 * 1024;

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct ReadContext {
    StreamDecoder::ReadFn* read;
};

int ReadPacket(void* opaque, std::uint8_t* buf, int size) {
    auto* ctx = static_cast<ReadContext*>(opaque);
    if (size <= 0) return AVERROR(EINVAL);
    int n = -1;
    try {
        n = (*ctx->read)(std::span<std::uint8_t>(buf, static_cast<std::size_t>(size)));
    } catch (...) {
        n = -1;
    }
    if (n > size) n = size;  // never more than FFmpeg asked for
    if (n > 0) return n;
    return n == 0 ? AVERROR_EOF : AVERROR_EXIT;
}

int InterruptCallback(void* opaque) {
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

struct FormatCloser {
    void operator()(AVFormatContext* ctx) const {
        AVIOContext* pb = (ctx->flags & AVFMT_FLAG_CUSTOM_IO) ? ctx->pb : nullptr;
        avformat_close_input(&ctx);
        if (pb != nullptr) {
            av_freep(&pb->buffer);
            avio_context_free(&pb);
        }
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwsCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

VideoStream::Codec CodecOf(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_H264:
            return VideoStream::Codec::kH264;
        case AV_CODEC_ID_MPEG4:
            return VideoStream::Codec::kMpeg4;
        default:
            return VideoStream::Codec::kOther;
    }
}

}  // namespace

StreamDecoder::~StreamDecoder() {
    Stop();
}

void StreamDecoder::Start(Input input, FrameSink frames, PacketSink packets) {
    Stop();
    stop_ = false;
    ended_ = false;
    packets_ = 0;
    frames_ = 0;
    SetError({});
    thread_ = std::thread([this, input = std::move(input), frames = std::move(frames),
                           packets = std::move(packets)]() mutable {
        try {
            Run(std::move(input), std::move(frames), std::move(packets));
        } catch (const std::exception& e) {
            SetError(e.what());
        } catch (...) {
            SetError("unknown failure");
        }
        ended_ = true;
    });
}

void StreamDecoder::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::string StreamDecoder::Error() const {
    std::lock_guard lock(error_mu_);
    return error_;
}

void StreamDecoder::SetError(std::string text) {
    std::lock_guard lock(error_mu_);
    error_ = std::move(text);
}

void StreamDecoder::Run(Input input, FrameSink frames, PacketSink packets) {
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) throw std::bad_alloc();
    raw->interrupt_callback.callback = &InterruptCallback;
    raw->interrupt_callback.opaque = &stop_;

    ReadContext read_ctx{&input.read};
    if (input.read) {
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
        AVIOContext* pb = buffer == nullptr
                              ? nullptr
                              : avio_alloc_context(buffer, kIoBufferSize, 0, &read_ctx, &ReadPacket,
                                                   nullptr, nullptr);
        if (pb == nullptr) {
            av_free(buffer);
            avformat_free_context(raw);
            throw std::bad_alloc();
        }
        pb->seekable = 0;
        raw->pb = pb;
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    }

    AVDictionary* options = nullptr;
    // A camera's stream is known within a second; FFmpeg's default of five seconds of stream
    // for a raw elementary stream would hold the first picture back that long.
    av_dict_set(&options, "analyzeduration", "1000000", 0);
    for (const auto& [key, value] : input.options)
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    AVIOContext* custom = raw->pb;
    int r = avformat_open_input(&raw, input.read ? "" : input.url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        // On failure FFmpeg has freed the context but not our own I/O context.
        if (custom != nullptr) {
            av_freep(&custom->buffer);
            avio_context_free(&custom);
        }
        SetError("open: " + AvErrorText(r));
        return;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if (stop_) return;
    r = avformat_find_stream_info(fmt.get(), nullptr);
    if (r < 0 || stop_) {
        if (r < 0) SetError("stream info: " + AvErrorText(r));
        return;
    }
    const int index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        SetError("no video stream");
        return;
    }
    const AVCodecParameters* par = fmt->streams[index]->codecpar;
    VideoStream stream;
    stream.codec = CodecOf(par->codec_id);
    if (par->extradata != nullptr && par->extradata_size > 0) {
        stream.extradata.assign(par->extradata, par->extradata + par->extradata_size);
    }
    stream.width = par->width;
    stream.height = par->height;

    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    if (input.decode && frames) {
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        if (decoder == nullptr) {
            SetError("no decoder");
            return;
        }
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), par) < 0) {
            SetError("decoder setup");
            return;
        }
        // One thread per camera: a station runs many cameras side by side.
        codec->thread_count = 1;
        if ((r = avcodec_open2(codec.get(), decoder, nullptr)) < 0) {
            SetError("decoder: " + AvErrorText(r));
            return;
        }
    }

    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    if (!pkt || !frame) throw std::bad_alloc();
    std::unique_ptr<SwsContext, SwsCloser> sws;

    auto deliver_frames = [&] {
        while (!stop_) {
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got < 0) return;
            const int w = frame->width;
            const int h = frame->height;
            if (w > 0 && h > 0) {
                sws.reset(sws_getCachedContext(
                    sws.release(), w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                    AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
                QImage bgr(w, h, QImage::Format_BGR888);
                if (sws && !bgr.isNull()) {
                    std::uint8_t* dst[4] = {bgr.bits(), nullptr, nullptr, nullptr};
                    int dst_stride[4] = {static_cast<int>(bgr.bytesPerLine()), 0, 0, 0};
                    sws_scale(sws.get(), frame->data, frame->linesize, 0, h, dst, dst_stride);
                    ++frames_;
                    try {
                        frames(bgr);
                    } catch (...) {
                    }
                }
            }
            av_frame_unref(frame.get());
        }
    };

    while (!stop_) {
        r = av_read_frame(fmt.get(), pkt.get());
        if (r < 0) {
            if (r != AVERROR_EOF && r != AVERROR_EXIT) SetError("read: " + AvErrorText(r));
            break;
        }
        if (pkt->stream_index == index && pkt->size > 0) {
            ++packets_;
            if (packets) {
                try {
                    packets(std::span<const std::uint8_t>(pkt->data,
                                                          static_cast<std::size_t>(pkt->size)),
                            (pkt->flags & AV_PKT_FLAG_KEY) != 0, stream);
                } catch (...) {
                }
            }
            if (codec && avcodec_send_packet(codec.get(), pkt.get()) >= 0) deliver_frames();
        }
        av_packet_unref(pkt.get());
    }
    if (codec && !stop_ && avcodec_send_packet(codec.get(), nullptr) >= 0) deliver_frames();
}

}  // namespace vdl::engine::streams
