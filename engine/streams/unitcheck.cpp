#include "engine/streams/unitcheck.h"

#include <cstdint>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace vdl::engine::streams {

namespace {

// A picture made with any of these is not what the unit would have made whole: its data ran
// out inside a slice, or slices were missing and their part concealed.
constexpr int kPartMissing = FF_DECODE_ERROR_INVALID_BITSTREAM |
                             FF_DECODE_ERROR_CONCEALMENT_ACTIVE | FF_DECODE_ERROR_DECODE_SLICES;

// The pts that marks the unit under check among the pictures that come out.
constexpr std::int64_t kKeyMark = 1;
constexpr std::int64_t kUnitMark = 2;

vdl::platform::av::PacketPtr Marked(const AVPacket& packet, std::int64_t mark) {
    vdl::platform::av::PacketPtr copy(av_packet_clone(&packet));
    if (copy) {
        copy->pts = mark;
        copy->dts = AV_NOPTS_VALUE;
    }
    return copy;
}

}  // namespace

UnitCheck::UnitCheck(const AVCodecParameters& stream) : stream_(avcodec_parameters_alloc()) {
    if (stream_ == nullptr || avcodec_parameters_copy(stream_, &stream) < 0) {
        avcodec_parameters_free(&stream_);
        throw std::bad_alloc();
    }
}

UnitCheck::~UnitCheck() {
    avcodec_parameters_free(&stream_);
}

void UnitCheck::KeyFrame(const AVPacket& key) {
    key_.reset(av_packet_clone(&key));
}

bool UnitCheck::Whole(const AVPacket& unit) const {
    const AVCodec* decoder = avcodec_find_decoder(stream_->codec_id);
    if (decoder == nullptr) return false;
    vdl::platform::av::CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream_) < 0) return false;
    codec->thread_count = 1;
    // A non-key unit decoded without the pictures it refers to is still to be seen.
    codec->flags |= AV_CODEC_FLAG_OUTPUT_CORRUPT;
    codec->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return false;

    vdl::platform::av::FramePtr frame(av_frame_alloc());
    if (!frame) return false;
    bool whole = false;
    const auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            const std::int64_t mark = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                          ? frame->best_effort_timestamp
                                          : frame->pts;
            if (mark == kUnitMark) whole = (frame->decode_error_flags & kPartMissing) == 0;
            av_frame_unref(frame.get());
        }
    };
    // The decoder may have pictures to give before it takes the next packet.
    const auto send = [&](const AVPacket& packet, std::int64_t mark) {
        const vdl::platform::av::PacketPtr marked = Marked(packet, mark);
        if (!marked) return false;
        int r = avcodec_send_packet(codec.get(), marked.get());
        if (r == AVERROR(EAGAIN)) {
            drain();
            r = avcodec_send_packet(codec.get(), marked.get());
        }
        drain();
        return r >= 0;
    };
    // The key frame's own troubles are not the unit's.
    if ((unit.flags & AV_PKT_FLAG_KEY) == 0 && key_) send(*key_, kKeyMark);
    if (!send(unit, kUnitMark)) return false;
    if (avcodec_send_packet(codec.get(), nullptr) >= 0) drain();
    return whole;
}

}  // namespace vdl::engine::streams
