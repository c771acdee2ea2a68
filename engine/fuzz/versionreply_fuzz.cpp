// The version-reply rule on any bytes: the first byte picks the stamp's digit count (1..20),
// the next ones are the stamp's digits, the rest the reply. It must agree with the rule
// spelled out again here: failed past the cap or on a head that is not all digits, not newer
// when short, and for equal heads never newer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/version/versionrule.h"
#include "testing/fuzzcheck.h"

using vdl::engine::VersionResult;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t n = data[0] % 20 + 1;
    if (size < 1 + n) return 0;
    std::string stamp;
    for (std::size_t i = 0; i < n; ++i) stamp += static_cast<char>('0' + data[1 + i] % 10);
    const std::string_view reply(reinterpret_cast<const char*>(data) + 1 + n, size - 1 - n);

    const VersionResult r = vdl::engine::CompareVersionReply(reply, stamp);
    if (reply.size() > vdl::engine::kMaxVersionReplyBytes) {
        vdl::testing::Check(r == VersionResult::kFailed);
        return 0;
    }
    if (reply.size() < n) {
        vdl::testing::Check(r == VersionResult::kNotNewer);
        return 0;
    }
    const std::string_view head = reply.substr(0, n);
    bool digits = true;
    for (char c : head) digits = digits && c >= '0' && c <= '9';
    vdl::testing::Check(digits == (r != VersionResult::kFailed));
    if (head == stamp) vdl::testing::Check(r == VersionResult::kNotNewer);
    // Not a date on either side: the digit strings decide.
    if (digits && (vdl::engine::DdmmyyyyOrdinal(head) < 0 || vdl::engine::DdmmyyyyOrdinal(stamp) < 0))
        vdl::testing::Check((r == VersionResult::kNewer) == (head > std::string_view(stamp)));
    return 0;
}
