// A push stream is any bytes the camera sends, split into chunks however the network likes.
// The first byte chooses the chunk sizes; the rest is the stream. Cutting it in chunks must
// give exactly the frames that cutting it whole gives, every frame must begin with a picture
// start, and no frame may exceed the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/http/pushframecutter.h"

namespace {

using vdl::engine::http::PushFrameCutter;

struct Cut {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> rest;
    bool overflow = false;
};

Cut CutInChunks(std::string_view stream, std::size_t step) {
    Cut out;
    PushFrameCutter cutter;
    std::size_t pos = 0;
    std::size_t n = 0;
    while (pos < stream.size()) {
        // Chunk sizes vary around step so markers land on every kind of boundary.
        const std::size_t len = step == 0 ? stream.size() : 1 + (step * (n++ + 1)) % 23;
        const auto chunk = stream.substr(pos, len);
        pos += chunk.size();
        const auto r = cutter.Feed(chunk, [&out](std::vector<std::uint8_t>& f) {
            out.frames.push_back(f);
            return true;
        });
        if (r == PushFrameCutter::FeedResult::kOverflow) out.overflow = true;
    }
    out.rest = cutter.TakeRest();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const Cut whole = CutInChunks(stream, 0);
    const Cut pieces = CutInChunks(stream, step);
    // Inputs are far below the cap, so neither run may overflow.
    if (whole.overflow || pieces.overflow) std::abort();
    if (whole.frames != pieces.frames || whole.rest != pieces.rest) std::abort();
    for (const auto& f : whole.frames) {
        if (f.size() < 3 || f[0] != 0xFF || f[1] != 0xD8 || f[2] != 0xFF) std::abort();
    }
    return 0;
}
