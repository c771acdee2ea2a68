// Any bytes as the reader program's replies, cut into pieces the data chooses: replies come out
// whole and within bounds, and a broken framing stays an error.
#include <cstdint>
#include <vector>

#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/replyparser.h"
#include "testing/fuzzcheck.h"

using vdl::testing::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t max_payload = 1 + data[0] % 200;
    vdl::rec::ReplyParser p(max_payload);
    std::size_t at = 1, taken = 0, fed = 0;
    bool failed = false;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(1 + data[at] % 17, size - at);
        p.Feed({data + at, n});
        fed += n;
        at += n;
        for (;;) {
            std::int32_t status = 0;
            std::vector<std::uint8_t> payload;
            const auto item = p.Next(status, payload);
            if (item == vdl::rec::ReplyParser::Item::None) break;
            if (item == vdl::rec::ReplyParser::Item::Error) {
                failed = true;
                break;
            }
            Check(!failed);
            Check(payload.size() <= max_payload);
            taken += item == vdl::rec::ReplyParser::Item::Ping ? 4 : 8 + payload.size();
        }
        Check(failed || taken + p.Buffered() == fed);
    }
    return 0;
}
