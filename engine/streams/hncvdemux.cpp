#include "engine/streams/hncvdemux.h"

#include <algorithm>
#include <string_view>

namespace vdl::engine::streams {

namespace {

constexpr std::string_view kTag = "HNCV";

}  // namespace

std::size_t DemuxHncv(std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& es,
                      std::size_t max_record) {
    std::size_t appended = 0;
    std::size_t pos = 0;  // bytes before pos are consumed
    while (input.size() - pos > kHncvMinInput) {
        const auto begin = input.begin() + static_cast<std::ptrdiff_t>(pos);
        const auto it = std::search(begin, input.end(), kTag.begin(), kTag.end());
        if (it == input.end()) {
            // Keep only what could be the start of a tag cut by the chunk's end.
            pos = input.size() - (kTag.size() - 1);
            break;
        }
        pos = static_cast<std::size_t>(it - input.begin());
        const std::size_t available = input.size() - pos;
        if (available < kHncvHeader) break;
        const std::uint8_t* h = input.data() + pos;
        const std::size_t offset = h[5];
        const std::size_t length = (std::size_t{h[93]} << 16) | (std::size_t{h[94]} << 8) | h[95];
        const std::size_t record = std::max(kHncvHeader, offset + length);
        if (record > max_record) {
            // It could never be whole: a false tag. Look again past it.
            pos += kTag.size();
            continue;
        }
        if (available < record) break;
        es.insert(es.end(), h + offset, h + offset + length);
        appended += length;
        pos += record;
    }
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(pos));
    return appended;
}

}  // namespace vdl::engine::streams
