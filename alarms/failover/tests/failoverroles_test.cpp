// The role rules of a failover pair: every row of the role table, name order, the messages'
// bytes and the gathering of a message over TCP reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "alarms/failover/failoveraccumulator.h"
#include "alarms/failover/failoverroles.h"
#include "testing/golden.h"

namespace {

using namespace vdl::alarms;
using vdl::testing::BytesEqual;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::Patch;
using vdl::testing::TextPatch;

tfailoverrec ReplyFrom(const std::string& asker, const std::string& replier, std::uint8_t role) {
    tfailoverrec r;
    r.SetKind(kFailoverReplyKind);
    r.SetRequesterName(asker);
    r.SetReplierName(replier);
    r.SetReplierRole(role);
    return r;
}

tfailoverrec RequestFrom(const std::string& asker, std::uint8_t role) {
    return FailoverRoles(asker, role).BuildRequest();
}

// Tie-break numbers given in order, the last one for every draw after.
std::function<std::uint64_t()> Numbers(std::vector<std::uint64_t> n) {
    return
        [n = std::move(n), i = std::size_t{0}]() mutable { return n[std::min(i++, n.size() - 1)]; };
}

TEST(FailoverMessage, RequestAndReplyBytes) {
    FailoverRoles alpha("alpha", kRoleUndecided, Numbers({0x1122334455667788}));
    const tfailoverrec request = alpha.BuildRequest();
    const Patch number{78, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}};
    EXPECT_TRUE(
        BytesEqual(request.bytes,
                   ImageOf(88, {I32Patch(0, 110908), TextPatch(4, "alpha"), number, {86, {1}}})));
    EXPECT_EQ(request.TieBreak(), 0x1122334455667788u);
    FailoverRoles beta("beta", kRoleOnline);
    const auto answer = beta.Request(request);
    ASSERT_TRUE(answer);
    // The reply is the request with kind, replier name and replier role written over it; the
    // rest of the replier name's field keeps the request's bytes.
    EXPECT_TRUE(BytesEqual(answer->reply.bytes, ImageOf(88, {I32Patch(0, 251295),
                                                             TextPatch(4, "alpha"),
                                                             TextPatch(45, "beta"),
                                                             number,
                                                             {86, {1}},
                                                             {87, {2}}})));
    // The name is cut to 40 bytes in the message; a 40-byte replier name covers the number.
    const std::string long_name(50, 'n');
    EXPECT_EQ(FailoverRoles(long_name, 1).BuildRequest().RequesterName(), std::string(40, 'n'));
    const auto long_answer = FailoverRoles(long_name, kRoleOnline).Request(request);
    EXPECT_EQ(long_answer->reply.ReplierName(), std::string(40, 'n'));
    EXPECT_EQ(long_answer->reply.TieBreak(), 0x6E6E6E6E6E6E6E6Eu);
    // A drawn 0 is no number: it is drawn again.
    EXPECT_EQ(FailoverRoles("a", 1, Numbers({0, 0, 7})).TieBreak(), 7u);
    EXPECT_NE(FailoverRoles("a", 1).TieBreak(), 0u);
}

TEST(FailoverNames, CompareWholeNamesByUnsignedBytes) {
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"site-a", "site-b", -1},  // a name cut at "-" would compare equal
        {"site", "site-a", -1},    // a prefix is smaller
        {"abc", "abc", 0},
        {"\xe4ly", "zeta", 1},  // a byte above 127 is greater than any ASCII byte
        {"Zeta", "alpha", -1},  // upper case sorts before lower case
    };
    for (const auto& c : cases) {
        const int r = CompareInstallationNames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// The role table, client side: what a failed connection, a missing answer and each reply do.
TEST(FailoverRoles, ClientRowsOfTheRoleTable) {
    struct Case {
        const char* row;
        std::uint8_t role;
        int event;  // 0 refused, 1 no answer, 2 reply
        std::string partner;
        std::uint8_t partner_role;
        std::uint8_t role_after;
        FailoverAction action;
        bool poll_again;
    } cases[] = {
        {"1 refused", 1, 0, "", 0, 2, FailoverAction::kBecomeOnline, false},
        {"1 no answer", 1, 1, "", 0, 2, FailoverAction::kInitiateFailover, false},
        {"1 partner STANDBY", 1, 2, "a", 3, 2, FailoverAction::kBecomeOnline, false},
        {"1 partner undecided, own greater", 1, 2, "a", 1, 2, FailoverAction::kBecomeOnline, false},
        {"1 partner undecided, own smaller", 1, 2, "z", 1, 3, FailoverAction::kBecomeStandby, true},
        {"1 partner undecided, equal", 1, 2, "m", 1, 3, FailoverAction::kBecomeStandby, true},
        {"1 partner ONLINE", 1, 2, "a", 2, 3, FailoverAction::kBecomeStandby, true},
        {"3 refused", 3, 0, "", 0, 2, FailoverAction::kInitiateFailover, false},
        {"3 no answer", 3, 1, "", 0, 2, FailoverAction::kInitiateFailover, false},
        {"3 partner ONLINE", 3, 2, "a", 2, 3, FailoverAction::kNone, true},
        {"3 partner STANDBY", 3, 2, "a", 3, 2, FailoverAction::kBecomeOnline, false},
        {"2 no answer", 2, 1, "", 0, 2, FailoverAction::kInitiateFailover, false},
        // A poll that crossed the partner's request, answered meanwhile: ONLINE only once.
        {"2 crossing reply: partner STANDBY", 2, 2, "a", 3, 2, FailoverAction::kNone, false},
    };
    for (const auto& c : cases) {
        FailoverRoles roles("m", c.role);
        FailoverStep step;
        if (c.event == 0) step = roles.ConnectFailed();
        if (c.event == 1) step = roles.NoAnswer();
        if (c.event == 2) step = roles.Reply(ReplyFrom("m", c.partner, c.partner_role));
        EXPECT_EQ(roles.Role(), c.role_after) << c.row;
        EXPECT_EQ(step.action, c.action) << c.row;
        if (c.event == 2) {
            EXPECT_EQ(step.poll_again, c.poll_again) << c.row;
        }
    }
}

// The role table, server side: a partner's request to each role.
TEST(FailoverRoles, ServerRowsOfTheRoleTable) {
    struct Case {
        const char* row;
        std::uint8_t role;
        std::string asker;
        std::uint8_t role_after;
        FailoverAction action;
    } cases[] = {
        {"1 own greater", 1, "a", 2, FailoverAction::kBecomeOnline},
        {"1 own smaller", 1, "z", 3, FailoverAction::kBecomeStandby},
        {"1 equal", 1, "m", 3, FailoverAction::kBecomeStandby},
        {"3 own greater", 3, "a", 2, FailoverAction::kBecomeOnline},
        {"3 own smaller", 3, "z", 3, FailoverAction::kBecomeStandby},
        {"2 stays ONLINE", 2, "z", 2, FailoverAction::kNone},
    };
    for (const auto& c : cases) {
        FailoverRoles roles("m", c.role);
        const auto answer = roles.Request(RequestFrom(c.asker, 1));
        ASSERT_TRUE(answer) << c.row;
        EXPECT_EQ(roles.Role(), c.role_after) << c.row;
        EXPECT_EQ(answer->step.action, c.action) << c.row;
        EXPECT_EQ(answer->reply.ReplierRole(), c.role_after) << c.row;
        EXPECT_EQ(answer->reply.ReplierName(), "m") << c.row;
    }
    // Off and polling rules.
    EXPECT_FALSE(FailoverRoles("m", kRoleOnline).PollDue());
    EXPECT_FALSE(FailoverRoles("m", kRoleOff).PollDue());
    EXPECT_TRUE(FailoverRoles("m", kRoleStandby).PollDue());
    FailoverRoles off("m", kRoleOff);
    EXPECT_EQ(off.ConnectFailed().action, FailoverAction::kNone);
    EXPECT_EQ(off.Role(), kRoleOff);
}

TEST(FailoverRoles, WrongKindsAreIgnored) {
    FailoverRoles roles("site", kRoleUndecided);
    EXPECT_FALSE(roles.Request(ReplyFrom("x", "y", 1)));               // a reply is no request
    const FailoverStep ignored = roles.Reply(RequestFrom("site", 1));  // nor a request a reply
    EXPECT_EQ(ignored.action, FailoverAction::kNone);
    EXPECT_TRUE(ignored.poll_again);
    EXPECT_EQ(roles.Role(), kRoleUndecided);
}

// A partner of the same name that leaves the request's free bytes empty (no tie-break number)
// is answered and heard as before: the answering side goes STANDBY, a STANDBY answer makes
// the asker ONLINE, also after answering the partner, which that partner does too.
TEST(FailoverRoles, APartnerWithoutANumberIsAnsweredAndHeardAsBefore) {
    const tfailoverrec bare_request = [] {
        tfailoverrec r;
        r.SetKind(kFailoverRequestKind);
        r.SetRequesterName("site");
        r.SetRequesterRole(kRoleUndecided);
        return r;
    }();
    struct Case {
        const char* row;
        bool answers_first;  // this station answers the partner's request before it hears
        std::uint8_t partner_role;
        std::uint8_t role_after;
        FailoverAction action;
        EqualNames said;
    } cases[] = {
        {"heard STANDBY", false, 3, 2, FailoverAction::kBecomeOnline, EqualNames::kPartnerStandby},
        {"heard ONLINE", false, 2, 3, FailoverAction::kBecomeStandby, EqualNames::kPartnerOnline},
        {"answered, then heard STANDBY", true, 3, 2, FailoverAction::kBecomeOnline,
         EqualNames::kCrossedNoNumber},
        {"answered, then heard ONLINE", true, 2, 3, FailoverAction::kNone, EqualNames::kNone},
    };
    for (const auto& c : cases) {
        FailoverRoles roles("site", kRoleUndecided);
        if (c.answers_first) {
            const auto answer = roles.Request(bare_request);
            ASSERT_TRUE(answer) << c.row;
            EXPECT_EQ(answer->step.action, FailoverAction::kBecomeStandby) << c.row;
            EXPECT_EQ(answer->step.equal_names, EqualNames::kAnswered) << c.row;
            EXPECT_EQ(answer->reply.ReplierRole(), kRoleStandby) << c.row;
        }
        const FailoverStep step = roles.Reply(ReplyFrom("site", "site", c.partner_role));
        EXPECT_EQ(roles.Role(), c.role_after) << c.row;
        EXPECT_EQ(step.action, c.action) << c.row;
        EXPECT_EQ(step.equal_names, c.said) << c.row;
    }
}

// Two stations' messages, held in flight as a network or relay holds them. A script of
// events: "a?" a sends its request, "a>" it reaches b and b answers, "a<" a hears the reply;
// the same for b.
struct Pair {
    FailoverRoles a, b;
    std::optional<tfailoverrec> a_request, a_reply, b_request, b_reply;
    std::vector<EqualNames> a_said, b_said;

    bool Run(const std::string& event) {
        const bool is_a = event[0] == 'a';
        FailoverRoles& self = is_a ? a : b;
        FailoverRoles& other = is_a ? b : a;
        auto& request = is_a ? a_request : b_request;
        auto& reply = is_a ? a_reply : b_reply;
        auto& self_said = is_a ? a_said : b_said;
        auto& other_said = is_a ? b_said : a_said;
        const auto note = [](std::vector<EqualNames>& said, const FailoverStep& s) {
            if (s.equal_names != EqualNames::kNone) said.push_back(s.equal_names);
        };
        if (event[1] == '?') {
            if (request || reply || !self.PollDue()) return false;
            request = self.BuildRequest();
        } else if (event[1] == '>') {
            if (!request) return false;
            const auto answer = other.Request(*request);
            request.reset();
            note(other_said, answer->step);
            reply = answer->reply;
        } else {
            if (!reply) return false;
            note(self_said, self.Reply(*reply));
            reply.reset();
        }
        return true;
    }
    bool BothOnline() const { return a.Role() == kRoleOnline && b.Role() == kRoleOnline; }
    // Exchanges that do not cross, the polling side's whole, until one side is ONLINE.
    void Settle() {
        for (int round = 0; round < 10; ++round) {
            if (a.Role() == kRoleOnline || b.Role() == kRoleOnline) return;
            for (const char* s : {"a", "b"})
                for (const char* e : {"?", ">", "<"}) Run(std::string(s) + e);
        }
    }
};

using enum EqualNames;

TEST(FailoverCrossing, InterleavingsEndWithOneOnline) {
    struct Case {
        const char* row;
        std::string a_name, b_name;
        std::vector<std::uint64_t> a_numbers, b_numbers;
        std::string script;
        std::uint8_t a_role, b_role;  // after the script
        std::vector<EqualNames> a_said, b_said;
        char online;  // after settling
    } cases[] = {
        {"not crossing: a asks, b answers",
         "site",
         "site",
         {9},
         {4},
         "a? a> a<",
         2,
         3,
         {kPartnerStandby},
         {kAnswered},
         'a'},
        {"not crossing, the smaller number asks",
         "site",
         "site",
         {4},
         {9},
         "a? a> a< b? b> b<",
         2,
         3,
         {kPartnerStandby},
         {kAnswered},
         'a'},
        {"a hears before it answers",
         "site",
         "site",
         {4},
         {9},
         "a? b? a> a< b> b<",
         2,
         3,
         {kPartnerStandby},
         {kAnswered},
         'a'},
        {"crossing, replies in order",
         "site",
         "site",
         {9},
         {4},
         "a? b? a> b> a< b<",
         2,
         3,
         {kAnswered, kCrossedWon},
         {kAnswered, kCrossedLost},
         'a'},
        {"crossing, replies the other way",
         "site",
         "site",
         {9},
         {4},
         "a? b? b> a> b< a<",
         2,
         3,
         {kAnswered, kCrossedWon},
         {kAnswered, kCrossedLost},
         'a'},
        {"crossing, b's number greater",
         "site",
         "site",
         {4},
         {9},
         "a? b? a> b> a< b<",
         3,
         2,
         {kAnswered, kCrossedLost},
         {kAnswered, kCrossedWon},
         'b'},
        {"b answers, then asks as STANDBY and is answered first",
         "site",
         "site",
         {9},
         {4},
         "a? a> b? b> b< a<",
         2,
         3,
         {kAnswered, kCrossedWon},
         {kAnswered, kCrossedLost},
         'a'},
        {"b answers twice before it hears",
         "site",
         "site",
         {4},
         {9},
         "a? b? a> b> a< a? a> b< a<",
         3,
         2,
         {kAnswered, kCrossedLost, kCrossedLost},
         {kAnswered, kAnswered, kCrossedWon},
         'b'},
        {"equal numbers: both stay STANDBY and draw again",
         "site",
         "site",
         {5, 7},
         {5, 3},
         "a? b? a> b> a< b<",
         3,
         3,
         {kAnswered, kCrossedTie},
         {kAnswered, kCrossedTie},
         'a'},
        {"equal numbers, b hears after a drew again and asked",
         "site",
         "site",
         {5, 7},
         {5, 3},
         "a? b? a> b> a< a? a> b< a<",
         3,
         3,
         {kAnswered, kCrossedTie},
         {kAnswered, kAnswered, kCrossedLost},
         'a'},
        {"different names crossing: the greater name",
         "alpha",
         "beta",
         {9},
         {4},
         "a? b? a> b> a< b<",
         3,
         2,
         {},
         {},
         'b'},
    };
    for (const auto& c : cases) {
        Pair p{FailoverRoles(c.a_name, kRoleUndecided, Numbers(c.a_numbers)),
               FailoverRoles(c.b_name, kRoleUndecided, Numbers(c.b_numbers))};
        for (std::size_t at = 0; at < c.script.size(); at += 3)
            ASSERT_TRUE(p.Run(c.script.substr(at, 2))) << c.row << " at " << at;
        EXPECT_EQ(p.a.Role(), c.a_role) << c.row;
        EXPECT_EQ(p.b.Role(), c.b_role) << c.row;
        EXPECT_EQ(p.a_said, c.a_said) << c.row;
        EXPECT_EQ(p.b_said, c.b_said) << c.row;
        p.Settle();
        EXPECT_EQ(p.a.Role(), c.online == 'a' ? kRoleOnline : kRoleStandby) << c.row;
        EXPECT_EQ(p.b.Role(), c.online == 'b' ? kRoleOnline : kRoleStandby) << c.row;
    }
}

// Every order of up to three polls from each of two equal-named stations, with one restart of
// b (a new number, two polls more) at a moment when nothing is in flight: never both ONLINE, and
// once the scripted polls are spent, exchanges that do not cross leave exactly one ONLINE.
TEST(FailoverCrossing, EveryOrderOfThreePollsEachNeverGoesOnlineTwice) {
    struct Explorer {
        std::function<std::uint64_t()> restart_numbers;
        int ends = 0;
        std::string failure;

        void Explore(const Pair& p, int a_polls, int b_polls, bool restarted,
                     const std::string& path) {
            if (!failure.empty()) return;
            if (p.BothOnline()) {
                failure = "both ONLINE after" + path;
                return;
            }
            bool moved = false;
            for (const char* e : {"a?", "a>", "a<", "b?", "b>", "b<"}) {
                const bool ask = e[1] == '?';
                if (ask && (e[0] == 'a' ? a_polls : b_polls) == 0) continue;
                Pair next = p;
                if (!next.Run(e)) continue;
                moved = true;
                Explore(next, a_polls - (ask && e[0] == 'a'), b_polls - (ask && e[0] == 'b'),
                        restarted, path + " " + e);
            }
            const bool quiet = !p.a_request && !p.a_reply && !p.b_request && !p.b_reply;
            if (quiet && !restarted) {
                Pair next = p;
                next.b = FailoverRoles("site", kRoleUndecided, restart_numbers);
                moved = true;
                Explore(next, a_polls, 2, true, path + " b-restart");
            }
            if (moved) return;
            ++ends;
            Pair settled = p;
            settled.Settle();
            if ((settled.a.Role() == kRoleOnline) == (settled.b.Role() == kRoleOnline))
                failure = "no single ONLINE after" + path;
        }
    };
    struct Case {
        std::vector<std::uint64_t> a, b, b_restarted;
    } cases[] = {
        {{9}, {4}, {6}},
        {{4}, {9}, {2}},
        {{5, 7}, {5, 3}, {6}},
        {{5, 3}, {5, 7}, {5, 8}},
    };
    for (const auto& c : cases) {
        Explorer x{Numbers(c.b_restarted)};
        x.Explore(Pair{FailoverRoles("site", kRoleUndecided, Numbers(c.a)),
                       FailoverRoles("site", kRoleUndecided, Numbers(c.b))},
                  3, 3, false, "");
        EXPECT_EQ(x.failure, "") << c.a[0] << " vs " << c.b[0];
        EXPECT_GT(x.ends, 100);
    }
}

// Two stations decide through their own messages, whichever asks first, with names that
// differ only after a "-".
TEST(FailoverRoles, AnyOrderOfPollsEndsWithTheGreaterNameOnline) {
    for (bool a_first : {true, false}) {
        FailoverRoles a("site-a", 1), b("site-b", 1);
        FailoverRoles& asker = a_first ? a : b;
        FailoverRoles& replier = a_first ? b : a;
        const auto answer = replier.Request(asker.BuildRequest());
        ASSERT_TRUE(answer);
        asker.Reply(answer->reply);
        // The standby side polls on and is told to stay.
        FailoverRoles& standby = a.Role() == kRoleStandby ? a : b;
        FailoverRoles& online = a.Role() == kRoleStandby ? b : a;
        standby.Reply(online.Request(standby.BuildRequest())->reply);
        EXPECT_EQ(b.Role(), kRoleOnline) << a_first;
        EXPECT_EQ(a.Role(), kRoleStandby) << a_first;
    }
}

TEST(FailoverAccumulator, MessageOnlyAtExactly88Bytes) {
    const tfailoverrec msg = RequestFrom("alpha", 1);
    const std::vector<std::uint8_t> bytes(msg.bytes.begin(), msg.bytes.end());
    auto part = [&](std::size_t from, std::size_t n) {
        return std::span<const std::uint8_t>(bytes.data() + from, n);
    };
    {  // split in two reads
        FailoverAccumulator acc;
        EXPECT_FALSE(acc.Add(part(0, 40)));
        const auto m = acc.Add(part(40, 48));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->RequesterName(), "alpha");
    }
    {  // 87 bytes wait for more
        FailoverAccumulator acc;
        EXPECT_FALSE(acc.Add(part(0, 87)));
        EXPECT_FALSE(acc.Overflowed());
    }
    {  // 89 bytes in one write are no message, nor is anything after them
        std::vector<std::uint8_t> longer = bytes;
        longer.push_back(0);
        FailoverAccumulator acc;
        EXPECT_FALSE(acc.Add(longer));
        EXPECT_TRUE(acc.Overflowed());
        EXPECT_FALSE(acc.Add(part(0, 88)));
    }
    {  // a buffer that runs past 88 over several reads
        FailoverAccumulator acc;
        EXPECT_FALSE(acc.Add(part(0, 80)));
        EXPECT_FALSE(acc.Add(part(0, 9)));
        EXPECT_TRUE(acc.Overflowed());
    }
}

}  // namespace
