#include "engine/streams/h264encoder.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/av/averror.h"
#include "platform/pictureroom.h"

namespace vdl::engine::streams {

using vdl::platform::av::AvErrorText;

H264Encoder::H264Encoder(H264EncoderSettings settings) : settings_(std::move(settings)) {}

H264Encoder::~H264Encoder() {
    Close();
}

void H264Encoder::Close() {
    codec_.reset();
    frame_.reset();
    packet_.reset();
    sws_.reset();
    width_ = 0;
    height_ = 0;
}

bool H264Encoder::Open(int width, int height) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) {
        error_ = "no libx264 encoder";
        return false;
    }
    codec_.reset(avcodec_alloc_context3(encoder));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
        Close();
        error_ = "out of memory";
        return false;
    }
    codec_->width = width;
    codec_->height = height;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    // Timestamps in milliseconds of arrival: a camera's rate is whatever it sends.
    codec_->time_base = AVRational{1, 1000};
    // A nominal rate for the stream's level only (x264 would take the time base's 1000 fps and
    // mark the stream for a level few decoders accept); 30 fps covers what cameras send.
    codec_->framerate = AVRational{30, 1};
    codec_->gop_size = std::max(1, settings_.max_key_distance);
    codec_->max_b_frames = 0;
    // One thread per camera: a station runs many cameras side by side.
    codec_->thread_count = 1;
    // No global header: x264 then repeats the parameter sets in front of every key frame.
    codec_->flags &= ~AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec_->priv_data, "preset", settings_.preset.c_str(), 0);
    if (!settings_.tune.empty()) av_opt_set(codec_->priv_data, "tune", settings_.tune.c_str(), 0);
    av_opt_set_double(codec_->priv_data, "crf", settings_.crf, 0);
    // Key frames only where asked for (by time or by the cap), and each one an IDR picture, so
    // the raw-packet buffer and every recording start where a reader can begin.
    av_opt_set_int(codec_->priv_data, "sc_threshold", 0, 0);
    av_opt_set_int(codec_->priv_data, "forced-idr", 1, 0);
    int r = avcodec_open2(codec_.get(), encoder, nullptr);
    if (r < 0) {
        Close();
        error_ = "libx264: " + AvErrorText(r);
        return false;
    }
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width;
    frame_->height = height;
    if ((r = av_frame_get_buffer(frame_.get(), 0)) < 0) {
        Close();
        error_ = "frame: " + AvErrorText(r);
        return false;
    }
    width_ = width;
    height_ = height;
    next_pts_ = 0;
    return true;
}

bool H264Encoder::Encode(const QImage& picture, Clock::time_point at, const PacketSink& sink) {
    const int w = picture.width() & ~1;
    const int h = picture.height() & ~1;
    if (picture.isNull() || w < 2 || h < 2) {
        error_ = "picture too small";
        return false;
    }
    // swscale reads a run past each row: a picture without that room is copied first (the
    // decoded frames' full pictures have it).
    const QImage bgr = vdl::platform::WithRoom(picture, QImage::Format_BGR888);
    if (bgr.isNull()) {
        error_ = "conversion";
        return false;
    }
    const bool fresh = codec_ == nullptr || w != width_ || h != height_;
    if (fresh) {
        Close();
        if (!Open(w, h)) return false;
        first_at_ = at;
    }
    // The cached context is either kept or freed and replaced by the call.
    sws_.reset(sws_getCachedContext(sws_.release(), w, h, AV_PIX_FMT_BGR24, w, h,
                                    AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    if (sws_ == nullptr || av_frame_make_writable(frame_.get()) < 0) {
        error_ = "conversion";
        return false;
    }
    // Only the even part of an odd-sized picture is read: w columns of h rows.
    const std::uint8_t* src[4] = {bgr.constBits(), nullptr, nullptr, nullptr};
    const int src_stride[4] = {static_cast<int>(bgr.bytesPerLine()), 0, 0, 0};
    sws_scale(sws_.get(), src, src_stride, 0, h, frame_->data, frame_->linesize);

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - first_at_).count();
    frame_->pts = std::max<std::int64_t>(next_pts_, ms);
    next_pts_ = frame_->pts + 1;
    const bool key_due = fresh || at - last_key_at_ >= settings_.key_interval;
    frame_->pict_type = key_due ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    const int r = avcodec_send_frame(codec_.get(), frame_.get());
    if (r < 0) {
        error_ = "encode: " + AvErrorText(r);
        return false;
    }
    current_at_ = at;
    return Drain(sink);
}

bool H264Encoder::Drain(const PacketSink& sink) {
    for (;;) {
        const int r = avcodec_receive_packet(codec_.get(), packet_.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            error_ = "encode: " + AvErrorText(r);
            return false;
        }
        const bool key = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
        if (key) last_key_at_ = current_at_;
        try {
            if (sink && packet_->size > 0) {
                sink(std::span<const std::uint8_t>(packet_->data,
                                                   static_cast<std::size_t>(packet_->size)),
                     key);
            }
        } catch (...) {
            av_packet_unref(packet_.get());
            throw;
        }
        av_packet_unref(packet_.get());
    }
}

}  // namespace vdl::engine::streams
