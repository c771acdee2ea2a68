#include "remote/passwordbackoff.h"

#include <algorithm>

namespace vdl::remote {

void PasswordBackoff::ForgetEnded(TimePoint now) {
    while (!order_.empty() && now - order_.front().last_wrong > kRunEnds) {
        table_.erase(order_.front().address);
        order_.pop_front();
    }
}

PasswordBackoff::Answer PasswordBackoff::Wrong(const std::string& address, TimePoint now) {
    ForgetEnded(now);
    auto found = table_.find(address);
    if (found == table_.end()) {
        if (table_.size() >= kMaxAddresses) {
            table_.erase(order_.front().address);
            order_.pop_front();
        }
        order_.push_back(Entry{address, 0, false, now, now});
        found = table_.emplace(address, std::prev(order_.end())).first;
    } else {
        // Most recently wrong goes to the back.
        order_.splice(order_.end(), order_, found->second);
    }
    Entry& e = *found->second;
    // Counted far enough to pass every bound above, never to overflow.
    e.wrong = std::min(e.wrong + 1, 1 << 20);
    e.last_wrong = now;
    const auto grown = std::min<std::chrono::milliseconds>(kStep * (e.wrong - 1), kLongest);
    Answer answer;
    answer.at = std::max(now + grown, e.next_free);
    answer.wrong = e.wrong;
    e.next_free = answer.at + kSpacing;
    if (!e.logged && e.wrong >= kLoggedAt) {
        e.logged = true;
        answer.log_run = true;
    }
    return answer;
}

void PasswordBackoff::Right(const std::string& address) {
    const auto found = table_.find(address);
    if (found == table_.end()) return;
    // The delays start again from nothing; the spacing and the logged run stay.
    found->second->wrong = 0;
}

}  // namespace vdl::remote
