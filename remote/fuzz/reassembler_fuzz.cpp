// Both reassemblers over any bytes in any chunking: the first input byte chooses the chunk
// sizes. Whatever the cut, the requests taken must be the same as from one whole block.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "remote/requestreassembler.h"

namespace {

template <class R>
std::vector<std::string> Cut(std::span<const std::uint8_t> bytes, std::uint8_t seed, bool& closed) {
    R r;
    std::vector<std::string> out;
    closed = false;
    std::size_t pos = 0;
    unsigned step = seed;
    while (pos < bytes.size() && !closed) {
        step = step * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(bytes.size() - pos, 1 + (step >> 16) % 200);
        r.Feed(bytes.subspan(pos, n));
        pos += n;
        for (;;) {
            std::string req;
            const auto cut = r.Next(req);
            if (cut == vdl::remote::Cut::kClose) {
                closed = true;
                break;
            }
            if (cut == vdl::remote::Cut::kNeedMore) break;
            out.push_back(std::move(req));
        }
    }
    return out;
}

template <class R>
void Check(std::span<const std::uint8_t> bytes, std::uint8_t seed) {
    bool closed_whole = false;
    bool closed_cut = false;
    const auto whole = Cut<R>(bytes, 0xff, closed_whole);
    const auto cut = Cut<R>(bytes, seed, closed_cut);
    if (whole != cut || closed_whole != closed_cut) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    Check<vdl::remote::BinaryReassembler>(bytes, data[0]);
    Check<vdl::remote::HttpReassembler>(bytes, data[0]);
    return 0;
}
