/*
 * Joins the backoff's timing rules to callbacks and a single timer. Ask stores a callback under
 * its ticket, Arm aims the timer at the earliest due check, and Fire collects the due tickets and
 * runs their callbacks. Calls that can change who is due end in Arm, so the timer follows the
 * line.
 */
#include "remote/passwordturns.h"

#include <algorithm>
#include <vector>

namespace vdl::remote {

PasswordBackoff::Place PasswordTurns::Ask(const std::string& address,
                                          vdl::platform::WorkerLoop& loop,
                                          std::function<void()> go) {
    const PasswordBackoff::Place place = backoff_.Ask(address, clock_.Monotonic());
    if (place.ticket == 0) return place;
    // Set before Arm, which needs the loop to create the timer.
    loop_ = &loop;
    go_.emplace(place.ticket, std::move(go));
    Arm(false);
    return place;
}

void PasswordTurns::Cancel(PasswordBackoff::Ticket ticket) {
    if (ticket == 0) return;
    backoff_.Cancel(ticket, clock_.Monotonic());
    go_.erase(ticket);
    // A check that goes may let the next one come sooner.
    Arm(false);
}

std::vector<PasswordBackoff::Ticket> PasswordTurns::Next() const {
    auto next = backoff_.Next(clock_.Monotonic());
    // The line is ordered by place and then ticket, so a newer ticket with a kept place can
    // precede an older one until this sort.
    std::sort(next.begin(), next.end());
    return next;
}

PasswordBackoff::Answer PasswordTurns::Wrong(const std::string& address, bool paced) {
    const auto answer = backoff_.Wrong(address, clock_.Monotonic(), paced);
    Arm(true);
    return answer;
}

PasswordBackoff::Answer PasswordTurns::Right(const std::string& address, bool paced) {
    const auto answer = backoff_.Right(address, clock_.Monotonic(), paced);
    // The address's next waiting check may go now, at its own turn.
    Arm(true);
    return answer;
}

void PasswordTurns::Unchecked(const std::string& address, bool paced) {
    backoff_.Unchecked(address, paced);
    Arm(true);
}

void PasswordTurns::Arm(bool may_fire) {
    const auto next = backoff_.NextDue();
    if (!next) {
        timer_.reset();  // nothing waits: no timer outlives the servers' connections
        return;
    }
    // A callback run by Fire may report its result through Wrong or Right and arrive here again;
    // firing_ then sends it to the timer instead of a nested Fire.
    if (may_fire && !firing_ && *next <= clock_.Monotonic()) {
        Fire();
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<vdl::platform::WorkerTimer>(*loop_);
        timer_->OnTimer = [this] { Fire(); };
    }
    // Rounded up so the timer does not aim before the turn: 0.4 ms left becomes 1 ms, where
    // rounding down would give 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - clock_.Monotonic());
    // A late pass fires once; an interval of 0 would never fire.
    const auto ms = static_cast<unsigned>(std::max<std::int64_t>(wait.count(), 1));
    timer_->SetEnabled(false);
    timer_->SetInterval(ms);
    timer_->SetEnabled(true);
}

void PasswordTurns::Fire() {
    firing_ = true;
    // Callbacks are moved out of go_ before any runs, because one may call Ask or Cancel and
    // change the map.
    std::vector<std::function<void()>> ready;
    for (const PasswordBackoff::Ticket ticket : backoff_.Due(clock_.Monotonic())) {
        const auto found = go_.find(ticket);
        if (found == go_.end()) continue;
        ready.push_back(std::move(found->second));
        go_.erase(found);
    }
    Arm(false);
    for (auto& go : ready) go();
    firing_ = false;
}

}  // namespace vdl::remote
