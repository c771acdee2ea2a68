#pragma once
// The role rules of a failover pair, without sockets or timers: what a poll, a failed
// connection, a missing answer, a reply and a partner's request do to this station's role.
// The socket side (FailoverLink) feeds the events in and carries out the returned action.
//
// Roles: 1 undecided, 2 ONLINE, 3 STANDBY, 4 failover off. The greater installation name
// runs ONLINE; names are compared whole (their first 40 bytes), byte by byte, a prefix
// before the longer name. With equal names the answering side goes STANDBY and the asker, told
// so, goes ONLINE.
//
// Equal names whose exchanges cross: each station answers the other's request while undecided
// or STANDBY, so both go STANDBY and each then hears that the other did. Both then know the same
// two tie-break numbers, each drawn at start and sent in the station's requests: its own, and
// the one in the request it answered. The greater number goes ONLINE, the other stays STANDBY,
// so the two agree however the messages cross or a relay changes their addresses. Equal
// numbers decide nothing: both stay STANDBY, draw again, and from then on only the numbers
// decide. A partner that sends no number is answered as before, and a crossing with it ends as
// before (both may go ONLINE; the warning says so).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "alarms/failover/tfailoverrec.h"

namespace vdl::alarms {

inline constexpr std::uint8_t kRoleUndecided = 1;
inline constexpr std::uint8_t kRoleOnline = 2;
inline constexpr std::uint8_t kRoleStandby = 3;
inline constexpr std::uint8_t kRoleOff = 4;

enum class FailoverAction { kNone, kBecomeOnline, kBecomeStandby, kInitiateFailover };

// How an exchange with a partner of this station's own name decided this station's role.
enum class EqualNames {
    kNone,              // names differ, or the role was not decided by this exchange
    kAnswered,          // this station answered the partner's request: STANDBY
    kPartnerStandby,    // the partner answered this station's request as STANDBY: ONLINE
    kPartnerOnline,     // the partner answered as ONLINE: STANDBY
    kPartnerUndecided,  // the partner answered without deciding (role 1 or 4): STANDBY
    kCrossedWon,        // both answered each other; this station's number is greater: ONLINE
    kCrossedLost,       // both answered each other; the partner's number is greater: STANDBY
    kCrossedTie,        // both answered each other with equal numbers: STANDBY, drawn again
    kCrossedNoNumber,   // both answered each other and the partner sent no number: ONLINE
};

struct FailoverStep {
    FailoverAction action = FailoverAction::kNone;
    // The poll timer runs again (after a reply that did not make this station ONLINE).
    bool poll_again = false;
    // The partner has this station's name and this exchange decided the role so.
    EqualNames equal_names = EqualNames::kNone;
};

// A tie-break number: random, never 0.
std::uint64_t DrawTieBreak();

// <0, 0, >0 as a is smaller, equal or greater: unsigned bytes, a prefix is smaller.
int CompareInstallationNames(std::string_view a, std::string_view b);

class FailoverRoles {
  public:
    // own_name is cut to its first 40 bytes. draw gives the tie-break numbers (a 0 is drawn
    // again).
    FailoverRoles(std::string_view own_name, std::uint8_t role,
                  std::function<std::uint64_t()> draw = DrawTieBreak);

    std::uint8_t Role() const { return role_; }
    const std::string& OwnName() const { return own_name_; }
    std::uint64_t TieBreak() const { return tie_break_; }
    // The poll timer connects only while the role is undecided or STANDBY.
    bool PollDue() const { return role_ == kRoleUndecided || role_ == kRoleStandby; }

    // The connection to the partner failed (refused, unreachable).
    FailoverStep ConnectFailed();
    // No reply within the time-out, whatever the role.
    FailoverStep NoAnswer();
    // The request this station sends when connected.
    tfailoverrec BuildRequest() const;
    // A reply of 88 bytes arrived; anything that is not a reply only polls again.
    FailoverStep Reply(const tfailoverrec& reply);
    // A partner's request: the reply to send and what it did to this role; nothing for a
    // message that is not a request.
    struct Answer {
        tfailoverrec reply;
        FailoverStep step;
    };
    std::optional<Answer> Request(const tfailoverrec& request);

  private:
    std::uint64_t Draw();
    // The partner of this station's name answered this station's request as STANDBY.
    FailoverStep PartnerOfEqualNameStandby();

    std::string own_name_;
    std::uint8_t role_;
    std::function<std::uint64_t()> draw_;
    std::uint64_t tie_break_;
    // The number in the last request of an equal-named partner that this station answered as
    // STANDBY (0: that request carried none); empty once the partner has answered as ONLINE.
    std::optional<std::uint64_t> answered_standby_;
    // Equal numbers were drawn: a STANDBY answer alone no longer makes this station ONLINE.
    bool numbers_only_ = false;
};

}  // namespace vdl::alarms
