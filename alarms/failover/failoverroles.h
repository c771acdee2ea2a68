#pragma once
// The role rules of a failover pair, without sockets or timers: what a poll, a failed
// connection, a missing answer, a reply and a partner's request do to this station's role.
// The socket side (FailoverLink) feeds the events in and carries out the returned action.
//
// Roles: 1 undecided, 2 ONLINE, 3 STANDBY, 4 failover off. The greater installation name
// runs ONLINE; names are compared whole (their first 40 bytes), byte by byte, a prefix
// before the longer name. With equal names the answering side goes STANDBY.
#include <cstdint>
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

struct FailoverStep {
    FailoverAction action = FailoverAction::kNone;
    // The poll timer runs again (after a reply that did not make this station ONLINE).
    bool poll_again = false;
    // The partner has this station's name; reported once per run.
    bool equal_names = false;
};

// <0, 0, >0 as a is smaller, equal or greater: unsigned bytes, a prefix is smaller.
int CompareInstallationNames(std::string_view a, std::string_view b);

class FailoverRoles {
  public:
    // own_name is cut to its first 40 bytes.
    FailoverRoles(std::string_view own_name, std::uint8_t role);

    std::uint8_t Role() const { return role_; }
    const std::string& OwnName() const { return own_name_; }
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
    bool EqualNamesOnce(std::string_view other);

    std::string own_name_;
    std::uint8_t role_;
    bool equal_reported_ = false;
};

}  // namespace vdl::alarms
