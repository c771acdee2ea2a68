#include "alarms/failover/failoverroles.h"

#include <algorithm>

namespace vdl::alarms {

int CompareInstallationNames(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

FailoverRoles::FailoverRoles(std::string_view own_name, std::uint8_t role)
    : own_name_(own_name.substr(0, kFailoverNameCap)), role_(role) {}

bool FailoverRoles::EqualNamesOnce(std::string_view other) {
    if (equal_reported_ || CompareInstallationNames(own_name_, other) != 0) return false;
    equal_reported_ = true;
    return true;
}

FailoverStep FailoverRoles::ConnectFailed() {
    if (role_ == kRoleUndecided) {
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline};
    }
    if (role_ == kRoleStandby) {
        role_ = kRoleOnline;
        return {FailoverAction::kInitiateFailover};
    }
    return {};
}

FailoverStep FailoverRoles::NoAnswer() {
    role_ = kRoleOnline;
    return {FailoverAction::kInitiateFailover};
}

tfailoverrec FailoverRoles::BuildRequest() const {
    tfailoverrec rec;
    rec.SetKind(kFailoverRequestKind);
    rec.SetRequesterName(own_name_);
    rec.SetRequesterRole(role_);
    return rec;
}

FailoverStep FailoverRoles::Reply(const tfailoverrec& reply) {
    FailoverStep step{FailoverAction::kNone, true};
    if (reply.Kind() != kFailoverReplyKind) return step;
    // Whatever the roles, a partner with this station's name is reported (once).
    step.equal_names = EqualNamesOnce(reply.ReplierName());
    const std::uint8_t partner = reply.ReplierRole();
    if (partner == kRoleStandby) {
        // A poll that crossed the partner's own request may find this side ONLINE already:
        // going online twice would log and start everything twice.
        if (role_ == kRoleOnline) return {FailoverAction::kNone, false, step.equal_names};
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline, false, step.equal_names};
    }
    if (role_ != kRoleUndecided) return step;
    // The requester name of the reply is this station's own, as it asked.
    if (partner == kRoleUndecided &&
        CompareInstallationNames(reply.ReplierName(), reply.RequesterName()) < 0) {
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline, false, step.equal_names};
    }
    role_ = kRoleStandby;
    step.action = FailoverAction::kBecomeStandby;
    return step;
}

std::optional<FailoverRoles::Answer> FailoverRoles::Request(const tfailoverrec& request) {
    if (request.Kind() != kFailoverRequestKind) return std::nullopt;
    Answer answer{request, {}};
    answer.step.equal_names = EqualNamesOnce(request.RequesterName());
    tfailoverrec& reply = answer.reply;
    reply.SetReplierRole(role_);
    reply.SetReplierName(own_name_);
    reply.SetKind(kFailoverReplyKind);
    if (role_ == kRoleUndecided || role_ == kRoleStandby) {
        if (CompareInstallationNames(own_name_, request.RequesterName()) > 0) {
            role_ = kRoleOnline;
            answer.step.action = FailoverAction::kBecomeOnline;
        } else {
            role_ = kRoleStandby;
            answer.step.action = FailoverAction::kBecomeStandby;
        }
        reply.SetReplierRole(role_);
    }
    return answer;
}

}  // namespace vdl::alarms
