// The failover accumulator and role rules over bytes from the partner, cut into reads at
// points taken from the input: a message counts only at exactly 88 bytes, never after more,
// a reply always carries the asker's name and a decided role, the role stays 1..4, and two
// equal-named stations that answered each other decide by the numbers their requests carry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "alarms/failover/failoveraccumulator.h"
#include "alarms/failover/failoverroles.h"
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::alarms;
    if (size == 0) return 0;
    const std::uint8_t role = static_cast<std::uint8_t>(data[0] % 4 + 1);
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    FailoverAccumulator acc;
    std::size_t total = 0;
    bool seen = false;
    while (!rest.empty()) {
        const std::size_t cut = std::min<std::size_t>(rest.size(), rest[0] % 97 + 1);
        const auto message = acc.Add(rest.first(cut));
        total += cut;
        if (message) {
            vdl::testing::Check(total == kFailoverRecSize && !seen);
            seen = true;
            FailoverRoles server("station", role);
            if (const auto answer = server.Request(*message)) {
                vdl::testing::Check(answer->reply.Kind() == kFailoverReplyKind);
                vdl::testing::Check(answer->reply.RequesterName() == message->RequesterName());
                // An undecided or STANDBY side decides; ONLINE and off keep their role.
                if (role == 1 || role == 3)
                    vdl::testing::Check(server.Role() == 2 || server.Role() == 3);
                else
                    vdl::testing::Check(server.Role() == role);
                vdl::testing::Check(answer->reply.ReplierRole() == server.Role());
            }
            FailoverRoles client("station", role);
            client.Reply(*message);
            vdl::testing::Check(client.Role() >= 1 && client.Role() <= 4);
            // A station that answered a request of its own name as STANDBY and then hears a
            // STANDBY answer goes ONLINE only when the request carried a smaller number or none.
            FailoverRoles crossed("station", role, [] { return std::uint64_t{1} << 40; });
            const auto answered = crossed.Request(*message);
            if (answered && answered->reply.ReplierRole() == kRoleStandby &&
                message->RequesterName() == "station") {
                crossed.Reply(answered->reply);
                const std::uint64_t partner = message->TieBreak();
                const bool wins = partner == 0 || partner < crossed.TieBreak();
                vdl::testing::Check(crossed.Role() == (wins ? kRoleOnline : kRoleStandby));
            }
        }
        if (total > kFailoverRecSize) vdl::testing::Check(acc.Overflowed());
        rest = rest.subspan(cut);
    }
    return 0;
}
