/*
 * Feeds packets to one FFmpeg decoder context and hands back its frames. The order is Open, then
 * Send and Receive in turn, then Drain and Receive until End. The draining flag refuses packets
 * after Drain until Flush or a successful Open clears it.
 */
#include "reader/videodecoder.h"

#include <cstring>
#include <vector>

namespace vdl::reader {

AVCodecID DetectCodec(std::span<const std::uint8_t> p) {
    // Adding 3 to i, not subtracting it from the size, keeps a packet under four bytes from
    // wrapping the unsigned bound.
    for (std::size_t i = 0; i + 3 < p.size(); ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6) {
            return AV_CODEC_ID_MPEG4;
        }
    }
    return AV_CODEC_ID_H264;
}

bool VideoDecoder::Open(AVCodecID codec_id) {
    ctx_.reset();
    const AVCodec* codec = avcodec_find_decoder(codec_id);
    if (!codec) return false;
    ctx_.reset(avcodec_alloc_context3(codec));
    if (!pkt_) pkt_.reset(av_packet_alloc());
    if (!ctx_ || !pkt_) return false;
    // Two threads: the machine is shared with the station and other readers.
    ctx_->thread_count = 2;
    if (avcodec_open2(ctx_.get(), codec, nullptr) < 0) {
        ctx_.reset();
        return false;
    }
    draining_ = false;
    return true;
}

bool VideoDecoder::Send(std::span<const std::uint8_t> packet, std::int64_t pts) {
    if (!ctx_ || draining_ || packet.empty()) return false;
    // av_new_packet also allocates the zeroed padding FFmpeg's decoders may read past the data, so
    // the span cannot be passed directly.
    if (av_new_packet(pkt_.get(), static_cast<int>(packet.size())) < 0) return false;
    std::memcpy(pkt_->data, packet.data(), packet.size());
    pkt_->pts = pts;
    pkt_->dts = AV_NOPTS_VALUE;
    const int r = avcodec_send_packet(ctx_.get(), pkt_.get());
    // The decoder keeps its own reference, so the one packet can be reused for the next Send.
    av_packet_unref(pkt_.get());
    return r >= 0;
}

void VideoDecoder::Drain() {
    if (!ctx_ || draining_) return;
    draining_ = true;
    avcodec_send_packet(ctx_.get(), nullptr);
}

// Call until NeedInput before the next Send, as a decoder with frames waiting may refuse input.
VideoDecoder::Result VideoDecoder::Receive(AVFrame* frame) {
    if (!ctx_) return draining_ ? Result::End : Result::NeedInput;
    const int r = avcodec_receive_frame(ctx_.get(), frame);
    if (r >= 0) return Result::Frame;
    if (r == AVERROR(EAGAIN)) return Result::NeedInput;
    if (r == AVERROR_EOF) return Result::End;
    return Result::Error;
}

void VideoDecoder::Flush() {
    if (ctx_) avcodec_flush_buffers(ctx_.get());
    draining_ = false;
}

}  // namespace vdl::reader
