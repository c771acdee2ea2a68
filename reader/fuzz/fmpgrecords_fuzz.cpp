// Any bytes as an encoded-video recording, fed in pieces whose sizes the data chooses: every
// record handed out lies inside the data, in order, and the buffer stays bounded.
#include <cstdint>
#include <cstring>

#include "recordings/format/fmpgrecordparser.h"
#include "testing/fuzzcheck.h"

using vdl::testing::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const bool key_only = (data[0] & 0x80) != 0;
    vdl::rec::FmpgRecordParser p;
    p.Restart(0, key_only);
    std::int64_t last_end = 0;
    for (std::size_t at = 1; at <= size; at += piece) {
        const std::size_t n = at < size ? std::min(piece, size - at) : 0;
        if (n > 0) p.Feed({data + at, n});
        while (auto r = p.Next()) {
            Check(r->offset >= last_end - 1 && r->offset < r->end);
            Check(r->end <= static_cast<std::int64_t>(size));
            Check(r->packet.size() <= static_cast<std::size_t>(r->end - r->offset));
            Check(!key_only || last_end > 0 || r->key);
            last_end = r->end;
        }
        Check(p.Position() <= p.FedTo());
        if (n == 0) break;
    }
    return 0;
}
