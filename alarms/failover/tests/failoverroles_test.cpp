// The role rules of a failover pair: every row of the role table, name order, the messages'
// bytes and the gathering of a message over TCP reads.
#include <gtest/gtest.h>

#include <vector>

#include "alarms/failover/failoveraccumulator.h"
#include "alarms/failover/failoverroles.h"
#include "testing/golden.h"

namespace {

using namespace vdl::alarms;
using vdl::testing::BytesEqual;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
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

TEST(FailoverMessage, RequestAndReplyBytes) {
    FailoverRoles alpha("alpha", kRoleUndecided);
    const tfailoverrec request = alpha.BuildRequest();
    EXPECT_TRUE(BytesEqual(request.bytes, ImageOf(88, {I32Patch(0, 110908), TextPatch(4, "alpha"),
                                                       {86, {1}}})));
    FailoverRoles beta("beta", kRoleOnline);
    const auto answer = beta.Request(request);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(BytesEqual(answer->reply.bytes,
                           ImageOf(88, {I32Patch(0, 251295), TextPatch(4, "alpha"),
                                        TextPatch(45, "beta"), {86, {1}}, {87, {2}}})));
    // The name is cut to 40 bytes in the message.
    const std::string long_name(50, 'n');
    EXPECT_EQ(FailoverRoles(long_name, 1).BuildRequest().RequesterName(), std::string(40, 'n'));
}

TEST(FailoverNames, CompareWholeNamesByUnsignedBytes) {
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"site-a", "site-b", -1},      // a name cut at "-" would compare equal
        {"site", "site-a", -1},        // a prefix is smaller
        {"abc", "abc", 0},
        {"\xe4ly", "zeta", 1},         // a byte above 127 is greater than any ASCII byte
        {"Zeta", "alpha", -1},         // upper case sorts before lower case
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
        {"1 partner undecided, own greater", 1, 2, "a", 1, 2, FailoverAction::kBecomeOnline,
         false},
        {"1 partner undecided, own smaller", 1, 2, "z", 1, 3, FailoverAction::kBecomeStandby,
         true},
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

TEST(FailoverRoles, WrongKindsAreIgnoredAndEqualNamesReportedOnce) {
    FailoverRoles roles("site", kRoleUndecided);
    EXPECT_FALSE(roles.Request(ReplyFrom("x", "y", 1)));  // a reply is no request
    const FailoverStep ignored = roles.Reply(RequestFrom("site", 1));  // nor a request a reply
    EXPECT_EQ(ignored.action, FailoverAction::kNone);
    EXPECT_TRUE(ignored.poll_again);
    EXPECT_EQ(roles.Role(), kRoleUndecided);

    const auto first = roles.Request(RequestFrom("site", 1));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->step.equal_names);
    const auto again = roles.Request(RequestFrom("site", 3));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->step.equal_names);

    // An ONLINE side reports the partner's equal name too (it was never compared for a role).
    FailoverRoles online("site", kRoleOnline);
    EXPECT_TRUE(online.Request(RequestFrom("site", 1))->step.equal_names);
    FailoverRoles standby("site", kRoleStandby);
    EXPECT_TRUE(standby.Reply(ReplyFrom("site", "site", kRoleOnline)).equal_names);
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
