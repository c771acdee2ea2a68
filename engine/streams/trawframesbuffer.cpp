#include "engine/streams/trawframesbuffer.h"

#include <string>
#include <string_view>

#include "recordings/format/stamps.h"

namespace vdl::engine {

namespace {

void Append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

void trawframesbuffer::AddFrame(std::span<const std::uint8_t> packet, bool is_key,
                                double datetime) {
    if (is_key) {
        data_.clear();
        waiting_for_key_ = false;
    }
    if (waiting_for_key_) return;
    const std::string stamp = vdl::rec::TimestampText(datetime);
    static constexpr std::string_view kMarkerKey = "--myframekey\r";
    static constexpr std::string_view kMarkerOrd = "--myframeord\r";
    static constexpr std::string_view kTimestamp = "--mytimestamp\r";
    static constexpr std::string_view kBoundary = "--myboundary\r";
    const std::size_t record =
        kMarkerKey.size() + packet.size() + kTimestamp.size() + stamp.size() + kBoundary.size();
    if (data_.size() + record > cap_) {
        data_.clear();
        data_.shrink_to_fit();
        waiting_for_key_ = true;
        return;
    }
    Append(data_, is_key ? kMarkerKey : kMarkerOrd);
    data_.insert(data_.end(), packet.begin(), packet.end());
    Append(data_, kTimestamp);
    Append(data_, stamp);
    Append(data_, kBoundary);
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
