/*
 * Feeds the bytes through a fresh libavcodec parser and copies each unit it delimits into a packet
 * of its own. One loop runs until the input is used up, then a second flushes what the parser
 * still buffers. Both pass their output to the same lambda, which reads the key flag from the
 * parser's current state, so it has to run before the next parse call.
 */
#include "engine/streams/unitsplit.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vdl::engine::streams {

namespace {

struct ParserClose {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};

}  // namespace

std::vector<vdl::platform::av::PacketPtr> SplitUnits(AVCodecID codec,
                                                     std::span<const std::uint8_t> bytes) {
    std::vector<vdl::platform::av::PacketPtr> units;
    std::unique_ptr<AVCodecParserContext, ParserClose> parser(av_parser_init(codec));
    if (!parser) return units;
    // Never opened as a decoder: it only carries the codec type and id for the parser.
    vdl::platform::av::CodecContextPtr context(avcodec_alloc_context3(nullptr));
    if (!context) throw std::bad_alloc();
    context->codec_type = AVMEDIA_TYPE_VIDEO;
    context->codec_id = codec;

    // A parser reads a little past the end of what it is given.
    std::vector<std::uint8_t> input(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    if (!bytes.empty()) std::memcpy(input.data(), bytes.data(), bytes.size());
    const auto take = [&](const std::uint8_t* data, int size) {
        vdl::platform::av::PacketPtr unit(av_packet_alloc());
        // The parser's output is valid only until its next call, so the packet gets its own copy.
        if (!unit || av_new_packet(unit.get(), size) < 0) throw std::bad_alloc();
        std::memcpy(unit->data, data, static_cast<std::size_t>(size));
        // As the demuxer marks its packets.
        if (parser->key_frame == 1 ||
            (parser->key_frame == -1 && parser->pict_type == AV_PICTURE_TYPE_I)) {
            // A key_frame of -1 means the parser could not tell, so the picture type decides; 0 is
            // a plain no.
            unit->flags |= AV_PKT_FLAG_KEY;
        }
        units.push_back(std::move(unit));
    };
    const std::uint8_t* at = input.data();
    int left = static_cast<int>(bytes.size());
    std::uint8_t* out = nullptr;
    int out_size = 0;
    while (left > 0) {
        const int used = av_parser_parse2(parser.get(), context.get(), &out, &out_size, at, left,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) break;
        at += used;
        left -= used;
        if (out_size > 0) take(out, out_size);
        // Using bytes without output is normal while a unit builds up; neither means no progress,
        // and the loop would spin.
        if (used == 0 && out_size == 0) break;
    }
    // The end: what the parser still holds is the last unit.
    do {
        av_parser_parse2(parser.get(), context.get(), &out, &out_size, nullptr, 0, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        if (out_size > 0) take(out, out_size);
    } while (out_size > 0);
    return units;
}

}  // namespace vdl::engine::streams
