#include "remote/passwordbackoff.h"

#include <algorithm>

namespace vdl::remote {

namespace {

// The delay of a run's check after `wrong` wrong passwords.
std::chrono::milliseconds Grown(int wrong) {
    return std::min<std::chrono::milliseconds>(PasswordBackoff::kStep * wrong,
                                               PasswordBackoff::kLongest);
}

}  // namespace

PasswordBackoff::Entry* PasswordBackoff::Find(const std::string& address) {
    const auto found = table_.find(address);
    return found == table_.end() ? nullptr : &*found->second;
}

const PasswordBackoff::Entry* PasswordBackoff::Find(const std::string& address) const {
    const auto found = table_.find(address);
    return found == table_.end() ? nullptr : &*found->second;
}

PasswordBackoff::Entry& PasswordBackoff::Touch(const std::string& address, TimePoint now) {
    auto found = table_.find(address);
    if (found == table_.end()) {
        if (table_.size() >= kMaxAddresses) {
            table_.erase(order_.front().address);
            order_.pop_front();
        }
        order_.push_back(Entry{address, now, 0, false, std::nullopt});
        found = table_.emplace(address, std::prev(order_.end())).first;
    } else {
        // Most recently seen goes to the back.
        order_.splice(order_.end(), order_, found->second);
    }
    found->second->seen = now;
    return *found->second;
}

void PasswordBackoff::ForgetEnded(TimePoint now) {
    while (!order_.empty() && now - order_.front().seen > kRunEnds) {
        table_.erase(order_.front().address);
        order_.pop_front();
    }
}

void PasswordBackoff::Trust(const std::string& address) {
    const auto found = trusted_.find(address);
    if (found != trusted_.end()) {
        trusted_order_.splice(trusted_order_.end(), trusted_order_, found->second);
        return;
    }
    if (trusted_.size() >= kMaxAddresses) {
        trusted_.erase(trusted_order_.front());
        trusted_order_.pop_front();
    }
    trusted_order_.push_back(address);
    trusted_.emplace(address, std::prev(trusted_order_.end()));
}

PasswordBackoff::TimePoint PasswordBackoff::StationTurn() const {
    if (station_turns_.empty()) return {};
    // Never before the last turn given, and a full second's turns hold the next back until
    // the oldest of them is a second old.
    TimePoint at = station_turns_.back();
    if (station_turns_.size() >= static_cast<std::size_t>(kStationPerSecond))
        at = std::max(at, station_turns_.front() + std::chrono::seconds(1));
    return at;
}

PasswordBackoff::TimePoint PasswordBackoff::ReadyAt(const Waiter& w) const {
    if (Trusted(w.address)) return w.since;
    TimePoint at = w.since;
    if (const Entry* e = Find(w.address)) {
        at = std::max(at, w.since + Grown(e->wrong));
        if (e->last_turn) at = std::max(at, *e->last_turn + kSpacing);
    }
    return std::max(at, StationTurn());
}

PasswordBackoff::TimePoint PasswordBackoff::TakeTurn(Entry& e, TimePoint earliest) {
    TimePoint at = earliest;
    if (e.last_turn) at = std::max(at, *e.last_turn + kSpacing);
    at = std::max(at, StationTurn());
    e.last_turn = at;
    station_turns_.push_back(at);
    while (station_turns_.size() > static_cast<std::size_t>(kStationPerSecond))
        station_turns_.pop_front();
    return at;
}

PasswordBackoff::Place PasswordBackoff::Ask(const std::string& address, TimePoint now) {
    if (Trusted(address)) return Place{0, false};
    ForgetEnded(now);
    const Ticket ticket = next_ticket_++;
    const auto self = waiting_.emplace(ticket, Waiter{address, now}).first;
    if (ReadyAt(self->second) > now) return Place{ticket, true};
    // Its turn has come; it goes now unless an older check is due before it.
    for (auto it = waiting_.begin(); it != self; ++it)
        if (ReadyAt(it->second) <= now) return Place{ticket, true};
    waiting_.erase(self);
    TakeTurn(Touch(address, now), now);
    return Place{0, true};
}

void PasswordBackoff::Cancel(Ticket ticket) { waiting_.erase(ticket); }

void PasswordBackoff::Unchecked(const std::string& address, bool paced) {
    Entry* e = Find(address);
    // Nothing was answered about a password: an address not in a run owes no spacing for it.
    if (paced && e && e->wrong == 0) e->last_turn.reset();
}

std::vector<PasswordBackoff::Ticket> PasswordBackoff::Due(TimePoint now) {
    ForgetEnded(now);
    std::vector<Ticket> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (ReadyAt(it->second) > now) {
            ++it;
            continue;
        }
        // A trusted address's check takes no turn: it would have been made at once.
        if (!Trusted(it->second.address)) TakeTurn(Touch(it->second.address, now), now);
        due.push_back(it->first);
        it = waiting_.erase(it);
    }
    return due;
}

std::optional<PasswordBackoff::TimePoint> PasswordBackoff::NextDue() const {
    std::optional<TimePoint> next;
    for (const auto& [ticket, w] : waiting_) {
        const TimePoint at = ReadyAt(w);
        if (!next || at < *next) next = at;
    }
    return next;
}

int PasswordBackoff::NoteRunStart(TimePoint now) {
    while (!run_starts_.empty() && now - run_starts_.front() > kManyWindow) run_starts_.pop_front();
    run_starts_.push_back(now);
    if (run_starts_.size() > kMaxAddresses) run_starts_.pop_front();
    if (static_cast<int>(run_starts_.size()) < kManyAddresses) return 0;
    if (many_logged_ && now - *many_logged_ < kManyWindow) return 0;
    many_logged_ = now;
    return static_cast<int>(run_starts_.size());
}

PasswordBackoff::Answer PasswordBackoff::Wrong(const std::string& address, TimePoint now,
                                               bool paced) {
    ForgetEnded(now);
    const auto trusted = trusted_.find(address);
    if (trusted != trusted_.end()) {
        trusted_order_.erase(trusted->second);
        trusted_.erase(trusted);
    }
    Entry& e = Touch(address, now);
    Answer answer;
    if (e.wrong == 0) answer.many = NoteRunStart(now);
    // Counted far enough to pass every bound above, never to overflow.
    e.wrong = std::min(e.wrong + 1, 1 << 20);
    answer.wrong = e.wrong;
    // A check made at its turn is answered now; one made at once waits for the turn.
    answer.at = paced ? now : TakeTurn(e, now);
    if (!e.logged && e.wrong >= kLoggedAt) {
        e.logged = true;
        answer.log_run = true;
    }
    return answer;
}

PasswordBackoff::Answer PasswordBackoff::Right(const std::string& address, TimePoint now,
                                               bool paced) {
    ForgetEnded(now);
    Answer answer;
    answer.at = now;
    Entry* e = Find(address);
    // Made at once for a trusted address that has guessed wrong since: its turn, as a wrong
    // password would have had.
    if (!paced && !Trusted(address) && e) answer.at = TakeTurn(*e, now);
    // The delays start again from nothing; the spacing and the logged run stay.
    if (e) e->wrong = 0;
    Trust(address);
    return answer;
}

}  // namespace vdl::remote
