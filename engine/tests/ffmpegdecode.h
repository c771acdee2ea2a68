#pragma once
// Packets through a fresh FFmpeg decoder on one thread, as the reader would decode them: how
// many frames came out, how many packets the decoder refused, and the last frame's size.
#include <algorithm>
#include <cstdint>
#include <span>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vdl::engine::testkit {

struct DecodeCount {
    int frames = 0;
    int refused = 0;
    int width = 0;
    int height = 0;
};

// The decoder starts at the first packet and is drained after the last.
inline DecodeCount DecodePackets(AVCodecID id,
                                 std::span<const std::span<const std::uint8_t>> packets) {
    DecodeCount count;
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++count.frames;
            count.width = frame->width;
            count.height = frame->height;
            av_frame_unref(frame);
        }
    };
    for (const auto bytes : packets) {
        av_new_packet(pkt, static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), pkt->data);
        if (avcodec_send_packet(ctx, pkt) < 0) ++count.refused;
        av_packet_unref(pkt);
        drain();
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return count;
}

}  // namespace vdl::engine::testkit
