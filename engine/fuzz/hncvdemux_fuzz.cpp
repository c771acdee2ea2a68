// The Sanyo "HNCV" demultiplexer over arbitrary bytes, fed in two pieces as a network would:
// it must end, consume whole records only and keep the input bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/streams/hncvdemux.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kMaxRecord = 4096;
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::vector<std::uint8_t> input(data, data + cut);
    std::vector<std::uint8_t> es;
    vdl::engine::streams::DemuxHncv(input, es, kMaxRecord);
    input.insert(input.end(), data + cut, data + size);
    const std::size_t before = input.size() + es.size();
    vdl::engine::streams::DemuxHncv(input, es, kMaxRecord);
    // Payload bytes come out of the input: never more than went in.
    if (input.size() + es.size() > before) std::abort();
    // Whatever is left is either too short to decide or waits for a record that fits.
    if (input.size() > kMaxRecord + vdl::engine::streams::kHncvMinInput) std::abort();
    return 0;
}
