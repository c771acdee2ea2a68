#include "alarms/failover/failoverroles.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>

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

std::uint64_t DrawTieBreak() {
    static std::mutex lock;
    static std::mt19937_64 engine = [] {
        std::random_device seed;
        std::seed_seq seq{seed(), seed(), seed(), seed()};
        return std::mt19937_64(seq);
    }();
    const std::lock_guard hold(lock);
    return engine();
}

FailoverRoles::FailoverRoles(std::string_view own_name, std::uint8_t role,
                             std::function<std::uint64_t()> draw)
    : own_name_(own_name.substr(0, kFailoverNameCap)),
      role_(role),
      draw_(std::move(draw)),
      tie_break_(Draw()) {}

std::uint64_t FailoverRoles::Draw() {
    std::uint64_t n = 0;
    while (n == 0) n = draw_();
    return n;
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
    rec.SetTieBreak(tie_break_);
    return rec;
}

FailoverStep FailoverRoles::PartnerOfEqualNameStandby() {
    const FailoverStep online{FailoverAction::kBecomeOnline, false, EqualNames::kPartnerStandby};
    const FailoverStep standby{FailoverAction::kNone, true, EqualNames::kNone};
    if (!answered_standby_) {
        // Only the partner went STANDBY: this station has not told it the same. After equal
        // numbers, though, the answer may be one the partner gave before it drew again; the
        // numbers decide once this station has answered the partner's next request.
        if (numbers_only_) return standby;
        role_ = kRoleOnline;
        return online;
    }
    // Both answered each other as STANDBY: the partner decides by the same two numbers.
    const std::uint64_t partner = *answered_standby_;
    if (partner == 0) {
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline, false, EqualNames::kCrossedNoNumber};
    }
    if (tie_break_ > partner) {
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline, false, EqualNames::kCrossedWon};
    }
    if (tie_break_ < partner) return {FailoverAction::kNone, true, EqualNames::kCrossedLost};
    tie_break_ = Draw();
    answered_standby_.reset();
    numbers_only_ = true;
    return {FailoverAction::kNone, true, EqualNames::kCrossedTie};
}

FailoverStep FailoverRoles::Reply(const tfailoverrec& reply) {
    FailoverStep step{FailoverAction::kNone, true};
    if (reply.Kind() != kFailoverReplyKind) return step;
    const bool equal = CompareInstallationNames(own_name_, reply.ReplierName()) == 0;
    const std::uint8_t partner = reply.ReplierRole();
    // An ONLINE partner stays so: what this station told it earlier decides nothing more.
    if (partner == kRoleOnline) answered_standby_.reset();
    if (partner == kRoleStandby) {
        // A poll that crossed the partner's own request may find this side ONLINE already:
        // going online twice would log and start everything twice.
        if (role_ == kRoleOnline) return {FailoverAction::kNone, false};
        if (equal && role_ != kRoleOff) return PartnerOfEqualNameStandby();
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline, false};
    }
    if (role_ != kRoleUndecided) return step;
    // The requester name of the reply is this station's own, as it asked.
    if (partner == kRoleUndecided &&
        CompareInstallationNames(reply.ReplierName(), reply.RequesterName()) < 0) {
        role_ = kRoleOnline;
        return {FailoverAction::kBecomeOnline, false};
    }
    role_ = kRoleStandby;
    step.action = FailoverAction::kBecomeStandby;
    if (equal)
        step.equal_names =
            partner == kRoleOnline ? EqualNames::kPartnerOnline : EqualNames::kPartnerUndecided;
    return step;
}

std::optional<FailoverRoles::Answer> FailoverRoles::Request(const tfailoverrec& request) {
    if (request.Kind() != kFailoverRequestKind) return std::nullopt;
    // Read before the reply's replier name is written over its bytes.
    const std::uint64_t partner_number = request.TieBreak();
    Answer answer{request, {}};
    tfailoverrec& reply = answer.reply;
    reply.SetReplierRole(role_);
    reply.SetReplierName(own_name_);
    reply.SetKind(kFailoverReplyKind);
    if (role_ == kRoleUndecided || role_ == kRoleStandby) {
        const int order = CompareInstallationNames(own_name_, request.RequesterName());
        if (order > 0) {
            role_ = kRoleOnline;
            answer.step.action = FailoverAction::kBecomeOnline;
        } else {
            role_ = kRoleStandby;
            answer.step.action = FailoverAction::kBecomeStandby;
            if (order == 0) {
                answered_standby_ = partner_number;
                answer.step.equal_names = EqualNames::kAnswered;
            }
        }
        reply.SetReplierRole(role_);
    }
    return answer;
}

}  // namespace vdl::alarms
