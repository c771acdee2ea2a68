/*
 * Keeps the packets since the last key frame as one run of records, restarted by a key frame and
 * emptied when it outgrows the cap.
 */
#include "engine/streams/trawframesbuffer.h"

#include "recordings/format/tmjpgwriter_ffmpeg.h"

namespace vdl::engine {

void trawframesbuffer::AddFrame(std::span<const std::uint8_t> packet, bool is_key,
                                double datetime) {
    if (is_key) {
        data_.clear();
        waiting_for_key_ = false;
    }
    if (waiting_for_key_) return;
    vdl::rec::tmjpgwriter_ffmpeg::AppendRecord(data_, packet, is_key, datetime);
    // Measured after the append, so a single key frame larger than the cap is dropped as well and
    // the wait begins again.
    if (data_.size() > cap_) {
        // Not kept: nothing more until the next key frame.
        data_.clear();
        data_.shrink_to_fit();
        waiting_for_key_ = true;
        return;
    }
}

void trawframesbuffer::Clear() {
    data_.clear();
}

std::vector<std::uint8_t> trawframesbuffer::TakeAll() {
    std::vector<std::uint8_t> out;
    out.swap(data_);
    return out;
}

}  // namespace vdl::engine
