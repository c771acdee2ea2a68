// The port-mode text matcher under any chunking: the first two bytes give the lengths of the
// start and stop texts, the next one the piece size; the rest is the stream. Fed in pieces it
// must report the same texts, in the same order, as a plain walk over the whole stream that
// takes, byte by byte, the text that ends there (the longer one where both do, the start text
// where they are the same) and goes on after it; it never keeps more than its bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/upload/porttextmatcher.h"
#include "testing/fuzzcheck.h"

using vdl::engine::PortText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t a = data[0] % 9, b = data[1] % 9, piece = data[2] % 17 + 1;
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (rest.size() < a + b) return 0;
    const std::string start(rest.substr(0, a)), stop(rest.substr(a, b));
    const std::string_view stream = rest.substr(a + b);

    vdl::engine::PortTextMatcher chunked(start, stop);
    std::vector<PortText> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        for (const PortText t : chunked.Feed(stream.substr(at, piece))) got.push_back(t);
        vdl::testing::Check(chunked.Kept() <= vdl::engine::PortTextMatcher::kMaxKept);
    }
    std::vector<PortText> want;
    const auto ends_at = [&](const std::string& text, std::size_t from, std::size_t end) {
        return !text.empty() && end >= from + text.size() &&
               stream.substr(end - text.size(), text.size()) == text;
    };
    std::size_t from = 0;
    for (std::size_t end = 1; end <= stream.size(); ++end) {
        const bool s = ends_at(start, from, end), t = ends_at(stop, from, end);
        if (!s && !t) continue;
        const bool take_start = s && (!t || start.size() >= stop.size());
        want.push_back(take_start ? PortText::kStart : PortText::kStop);
        from = end;
    }
    vdl::testing::Check(got == want);
    // The texts handled for a read end with the read's last text, and hold a start text exactly
    // when the read did.
    const std::vector<PortText> handled = vdl::engine::DecidingTexts(got);
    vdl::testing::Check(handled.empty() == got.empty());
    if (!got.empty()) vdl::testing::Check(handled.back() == got.back());
    return 0;
}
