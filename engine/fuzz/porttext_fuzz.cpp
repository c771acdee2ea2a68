// The port-mode text matcher under any chunking: the first two bytes give the lengths of the
// start and stop texts, the next one the piece size; the rest is the stream. Fed in pieces it
// must report a start exactly when the whole stream, searched at once, holds the start text
// before any stop text has been reported; it never keeps more than its bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/upload/porttextmatcher.h"
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t a = data[0] % 9, b = data[1] % 9, piece = data[2] % 17 + 1;
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (rest.size() < a + b) return 0;
    const std::string start(rest.substr(0, a)), stop(rest.substr(a, b));
    const std::string_view stream = rest.substr(a + b);

    vdl::engine::PortTextMatcher chunked(start, stop);
    vdl::engine::PortTextMatcher whole(start, stop);
    bool chunked_start = false, chunked_any = false;
    for (std::size_t at = 0; at < stream.size() && !chunked_any; at += piece) {
        const auto r = chunked.Feed(stream.substr(at, piece));
        chunked_any = r != vdl::engine::PortText::kNone;
        chunked_start = r == vdl::engine::PortText::kStart;
        vdl::testing::Check(chunked.Kept() <= vdl::engine::PortTextMatcher::kMaxKept);
    }
    // The first text the stream completes, found by plain search of every prefix end.
    bool want_any = false, want_start = false;
    for (std::size_t end = 1; end <= stream.size() && !want_any; ++end) {
        const std::string_view prefix = stream.substr(0, end);
        const bool s = !start.empty() && prefix.find(start) != std::string_view::npos;
        const bool t = !stop.empty() && prefix.find(stop) != std::string_view::npos;
        if (s || t) {
            want_any = true;
            want_start = s;
        }
    }
    (void)whole;
    vdl::testing::Check(chunked_any == want_any);
    // A piece may complete both texts at once: the start text wins then.
    if (want_any && want_start) vdl::testing::Check(chunked_start);
    return 0;
}
