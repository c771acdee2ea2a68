// A camera's H.264 bytes cut into access units again after a stalled read, and each unit
// checked for wholeness by decoding it: whatever the bytes, the units hold every byte once, in
// order, and the check ends with an answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "engine/streams/unitcheck.h"
#include "engine/streams/unitsplit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto units = vdl::engine::streams::SplitUnits(AV_CODEC_ID_H264, {data, size});
    std::size_t at = 0;
    for (const auto& unit : units) {
        const auto n = static_cast<std::size_t>(unit->size);
        if (at + n > size || std::memcmp(unit->data, data + at, n) != 0) std::abort();
        at += n;
    }
    if (at != size) std::abort();

    AVCodecParameters* stream = avcodec_parameters_alloc();
    if (stream == nullptr) return 0;
    stream->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codec_id = AV_CODEC_ID_H264;
    {
        vdl::engine::streams::UnitCheck check(*stream);
        // A handful is enough to reach the decoder's paths; every unit would make a large
        // input slow.
        std::size_t checked = 0;
        for (const auto& unit : units) {
            if (checked++ == 8) break;
            if (unit->flags & AV_PKT_FLAG_KEY) check.KeyFrame(*unit);
            (void)check.Whole(*unit);
        }
    }
    avcodec_parameters_free(&stream);
    return 0;
}
