// The Didiv stream parser: a stream cut into chunks must give exactly the pictures that the
// whole stream gives, each beginning with a picture start, and the bytes carried between
// chunks stay small. The first byte chooses the chunk sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fuzz/rawtcp_fuzz_host.h"
#include "engine/rawtcp/ctrlprotocol.h"
#include "engine/rawtcp/ctrlstreamparser.h"

namespace {

using vdl::engine::rawtcp::CtrlStreamParser;

struct Out {
    std::vector<std::string> frames;
    std::vector<std::uint32_t> announced;
};

Out Parse(std::string_view stream, std::size_t step) {
    Out out;
    CtrlStreamParser parser;
    vdl::engine::rawtcp::fuzz::InChunks(stream, step, [&](std::string_view chunk) {
        parser.Feed(chunk, [&out](std::vector<std::uint8_t>& f, std::uint32_t n) {
            if (f.size() < 3 || f[0] != 0xFF || f[1] != 0xD8 || f[2] != 0xFF) std::abort();
            out.frames.emplace_back(f.begin(), f.end());
            out.announced.push_back(n);
            return true;
        });
        if (parser.CarriedBytes() > 262) std::abort();
    });
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const Out whole = Parse(stream, 0);
    const Out pieces = Parse(stream, data[0]);
    if (whole.frames != pieces.frames || whole.announced != pieces.announced) std::abort();

    // The whole protocol, control mode first, on the same bytes in chunks.
    vdl::engine::rawtcp::fuzz::FuzzHost host;
    vdl::engine::rawtcp::CtrlProtocol protocol(host, "u", "p", 1, 2);
    protocol.Start();
    vdl::engine::rawtcp::fuzz::InChunks(stream, data[0], [&](std::string_view chunk) {
        if (!host.give_up) protocol.DataIn(chunk);
    });
    return 0;
}
