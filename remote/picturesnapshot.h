#pragma once
// What the current-picture command takes of its camera in one main-thread hand-off, and the
// hand-offs that viewers of one camera share.
#include <cstdint>
#include <memory>
#include <vector>

#include "remote/sharedhandoff.h"
#include "remote/tremotecamerastatus.h"

namespace vdl::engine {
class FrameJpeg;
}

namespace vdl::remote {

struct PictureSnapshot {
    int cameras = 0;  // how many the station has
    tremotecamerastatus status;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::shared_ptr<const vdl::engine::FrameJpeg> decoded;
};

using PictureHandOffs = SharedHandOff<PictureSnapshot>;

}  // namespace vdl::remote
