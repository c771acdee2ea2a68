#include "engine/streams/streamdecoder.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "engine/streams/unitcheck.h"
#include "engine/streams/unitsplit.h"
#include "platform/av/averror.h"
#include "platform/av/avhandles.h"

namespace vdl::engine::streams {

namespace {

constexpr int kIoBufferSize = 64 * 1024;

using vdl::platform::av::AvErrorText;

struct ReadContext {
    StreamDecoder::ReadFn* read;
    // The read function said the input broke off rather than ended.
    bool broke_off = false;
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
    if (n == StreamDecoder::kBrokenOff) {
        // To FFmpeg an end like any other; the reading loop keeps the difference.
        ctx->broke_off = true;
        return AVERROR_EOF;
    }
    return n == 0 ? AVERROR_EOF : AVERROR_EXIT;
}

void Tell(const StreamDecoder::ErrorSink& sink, const std::string& text) {
    if (!sink) return;
    try {
        sink(text);
    } catch (...) {
    }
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

// A file ends after its last unit; a network input (an RTSP session, an HTTP stream) has no
// end of its own, so its end is a broken-off connection whatever FFmpeg calls it (a closed
// RTSP connection reads as the end of the stream).
bool EndsCleanly(const std::string& url) {
    const char* protocol = avio_find_protocol_name(url.c_str());
    return protocol != nullptr && std::strcmp(protocol, "file") == 0;
}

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
    queue_->Reset();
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
    queue_->Abort();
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
    // Every failure is told to the sink; one that ends the input is also kept as its error.
    const auto tell = [&input](const std::string& text) { Tell(input.errors, text); };
    const auto fail = [this, &tell](std::string text) {
        tell(text);
        SetError(std::move(text));
    };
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
    // What the stream's description tells (an RTSP camera's parameter sets give its size) and
    // its first picture are enough to begin. Counting pictures for a frame rate, or waiting
    // for a first time stamp, would hold a slow camera's first picture (one in five seconds)
    // back past the acquisition watchdog, which then cuts each connection before it records.
    av_dict_set(&options, "fpsprobesize", "0", 0);
    av_dict_set(&options, "max_ts_probe", "0", 0);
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
        fail("open: " + AvErrorText(r));
        return;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if (stop_) return;
    r = avformat_find_stream_info(fmt.get(), nullptr);
    if (r < 0 || stop_) {
        if (r < 0) fail("stream info: " + AvErrorText(r));
        return;
    }
    const int index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        fail("no video stream");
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

    vdl::platform::av::CodecContextPtr codec;
    if (input.decode && frames) {
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        if (decoder == nullptr) {
            fail("no decoder");
            return;
        }
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), par) < 0) {
            fail("decoder setup");
            return;
        }
        // One thread per camera: a station runs many cameras side by side.
        codec->thread_count = 1;
        if ((r = avcodec_open2(codec.get(), decoder, nullptr)) < 0) {
            fail("decoder: " + AvErrorText(r));
            return;
        }
    }

    vdl::platform::av::PacketPtr pkt(av_packet_alloc());
    vdl::platform::av::PacketPtr held(av_packet_alloc());
    if (!pkt || !held) throw std::bad_alloc();
    std::thread decoding;
    if (codec) {
        decoding = std::thread([this, &codec, &input, &frames] {
            try {
                Decode(*codec, input, frames);
            } catch (...) {
                // Out of memory in the decoder: the pictures stop, the packets go on.
            }
        });
    }
    // However the reading ends, the decoding thread ends before the codec goes.
    struct JoinDecoding {
        std::thread& thread;
        DecodeQueue& queue;
        ~JoinDecoding() {
            queue.Close();
            if (thread.joinable()) thread.join();
        }
    } join_decoding{decoding, *queue_};

    // To the recording and to the decoder.
    const auto hand_on = [&](const AVPacket& p) {
        if (packets) {
            try {
                packets(std::span<const std::uint8_t>(p.data, static_cast<std::size_t>(p.size)),
                        (p.flags & AV_PKT_FLAG_KEY) != 0, stream);
            } catch (...) {
            }
        }
        if (codec && queue_->Push(p) == DecodeQueue::Offer::kSkipRunBegins) {
            Tell(input.skipping,
                 "decode: falls behind, pictures skipped up to the next key "
                 "frame (the recording goes on)");
        }
    };

    // When its input ends or fails, the demuxer gives out what its parser holds of the access
    // unit still arriving as if it were a whole one (a camera that broke off in the middle of a
    // key frame would leave half of it in the recording, and a smeared picture on the screen
    // until the reconnect). So each packet is held until the next one has begun, and handed on
    // only then: one frame later than it came. A held packet is dropped when the input ends in
    // a failure, a time-out or a break-off, and handed on at a clean end (a file's end, or a
    // read function's 0): there the parser's last unit is the input's last whole one.
    //
    // A network read that times out ends the same way inside the demuxer, which then closes
    // its parser, gives out what it held and reads on as if nothing had happened: a camera
    // that stalls inside a unit and goes on later would leave that part as a unit of its own.
    // Such a packet (its parser is gone after the read) is kept only when it decodes whole (a
    // key frame followed by a silence is whole); else it is a fragment, joined to the packet
    // after it (which begins with its rest when that comes after all) and cut again.
    //
    // The demuxer makes a new parser for the bytes after a time-out and closes that one too at
    // the next: whatever the state when a read began (a parser, or none since the time-out
    // before), a packet after whose read the stream has no parser is what a time-out gave
    // out. A stream that is never parsed (a demuxer that gives out whole pictures) has no
    // parser at any time, and none of its packets is suspect.
    AVStream* const video = fmt->streams[index];
    UnitCheck check(*par);
    bool holding = false;
    vdl::platform::av::PacketPtr fragment(av_packet_alloc());
    if (!fragment) throw std::bad_alloc();
    bool fragmented = false;
    // One whole unit, or what the demuxer gave out at a failed read (suspect).
    const auto take = [&](AVPacket& unit, bool suspect) {
        if (suspect && !check.Whole(unit)) {
            // The held packet was followed by the start of this one: it is whole.
            if (holding) hand_on(*held);
            holding = false;
            av_packet_unref(fragment.get());
            av_packet_move_ref(fragment.get(), &unit);
            fragmented = true;
            return;
        }
        if (unit.flags & AV_PKT_FLAG_KEY) check.KeyFrame(unit);
        if (holding) hand_on(*held);
        av_packet_unref(held.get());
        av_packet_move_ref(held.get(), &unit);
        holding = true;
    };
    const bool clean_eof = input.read || EndsCleanly(input.url);
    bool parsed = false;
    while (!stop_) {
        parsed = parsed || av_stream_get_parser(video) != nullptr;
        r = av_read_frame(fmt.get(), pkt.get());
        // A stop ends FFmpeg's read early, and the demuxer then gives out what its parser holds
        // of the access unit still arriving (on a busy machine, often only its first NAL unit):
        // a packet read once stopping is never handed on, so no recording ends in half a frame.
        // The packet held was followed by a read that began before the stop: it is whole.
        if (stop_) {
            if (holding) hand_on(*held);
            break;
        }
        if (r < 0) {
            if (r == AVERROR_EOF && clean_eof && !read_ctx.broke_off && holding) hand_on(*held);
            if (r != AVERROR_EOF && r != AVERROR_EXIT) fail("read: " + AvErrorText(r));
            break;
        }
        if (pkt->stream_index == index && pkt->size > 0) {
            ++packets_;
            const bool parser_gone = av_stream_get_parser(video) == nullptr;
            const bool suspect = parsed && parser_gone;
            parsed = parsed || !parser_gone;
            if (fragmented) {
                // The demuxer's new parser knows nothing of the fragment: when the rest of its
                // unit came after all, that rest leads this packet. The two joined are cut as
                // the parser would have cut them; the first unit is the fragment's, whole only
                // when its rest came, and the others are as whole as this packet.
                fragmented = false;
                std::vector<std::uint8_t> joined(fragment->data, fragment->data + fragment->size);
                joined.insert(joined.end(), pkt->data, pkt->data + pkt->size);
                av_packet_unref(fragment.get());
                av_packet_unref(pkt.get());
                const auto units = SplitUnits(par->codec_id, joined);
                for (std::size_t i = 0; i < units.size(); ++i) {
                    const bool last = i + 1 == units.size();
                    if (i == 0 && !(last && suspect)) {
                        if (check.Whole(*units[0])) take(*units[0], false);
                    } else {
                        take(*units[i], last && suspect);
                    }
                }
                continue;
            }
            take(*pkt, suspect);
        }
        av_packet_unref(pkt.get());
    }
}

void StreamDecoder::Decode(AVCodecContext& codec, const Input& input, const FrameSink& frames) {
    const auto tell = [&input](const std::string& text) { Tell(input.errors, text); };
    vdl::platform::av::FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    DecodedFrameMaker maker;

    // A picture that does not decode is told and skipped; the input goes on.
    const auto deliver_frames = [&] {
        while (!stop_) {
            const int got = avcodec_receive_frame(&codec, frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) {
                tell("decode: " + AvErrorText(got));
                return;
            }
            const DecodedFrame decoded = maker.Make(*frame);
            const std::string size =
                std::to_string(frame->width) + "x" + std::to_string(frame->height);
            av_frame_unref(frame.get());
            if (decoded.IsNull()) {
                tell("convert: picture " + size);
                continue;
            }
            ++frames_;
            try {
                frames(decoded);
            } catch (...) {
            }
        }
    };

    DecodeQueue::Item item;
    while (!stop_ && queue_->Pop(item)) {
        if (input.before_decode) {
            try {
                input.before_decode();
            } catch (...) {
            }
            if (stop_) break;
        }
        // What the decoder holds of the pictures before a gap would only make broken ones.
        if (item.after_gap) avcodec_flush_buffers(&codec);
        int r = avcodec_send_packet(&codec, item.packet.get());
        if (r == AVERROR(EAGAIN)) {
            // The decoder has pictures to give first; then it takes the packet.
            deliver_frames();
            r = avcodec_send_packet(&codec, item.packet.get());
        }
        if (r >= 0 || r == AVERROR(EAGAIN)) {
            deliver_frames();
        } else {
            tell("decode: " + AvErrorText(r));
        }
        item.packet.reset();
    }
    if (!stop_ && avcodec_send_packet(&codec, nullptr) >= 0) deliver_frames();
}

}  // namespace vdl::engine::streams
