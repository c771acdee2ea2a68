// The Lumivex (type 2) and Hawking (type 8) protocols fed with any bytes in any chunks: no
// read past a chunk, no picture larger than allowed. The first byte chooses the chunk sizes;
// the second chooses the protocol and whether the greeting and answer come first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fuzz/rawtcp_fuzz_host.h"
#include "engine/rawtcp/imghdrprotocol.h"
#include "engine/rawtcp/lengthprotocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t step = data[0];
    const std::uint8_t mode = data[1];
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);
    vdl::engine::rawtcp::fuzz::FuzzHost host;
    if (mode & 1) {
        vdl::engine::rawtcp::LengthProtocol protocol(host);
        protocol.Start();
        protocol.Connected(0);
        vdl::engine::rawtcp::fuzz::InChunks(stream, step,
                                            [&](std::string_view c) { protocol.DataIn(c); });
    } else {
        vdl::engine::rawtcp::ImgHdrProtocol protocol(host, "user", "password");
        protocol.Start();
        if (mode & 2) {
            protocol.DataIn("0121");
            protocol.DataIn("0301");
        }
        vdl::engine::rawtcp::fuzz::InChunks(stream, step, [&](std::string_view c) {
            if (!host.give_up) protocol.DataIn(c);
        });
    }
    return 0;
}
