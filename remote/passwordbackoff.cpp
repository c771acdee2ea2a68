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
        order_.push_back(Entry{address, now, 0, false, std::nullopt, std::nullopt});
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

PasswordBackoff::TimePoint PasswordBackoff::OwnReadyAt(const Waiter& w) const {
    TimePoint at = w.since;
    // A trusted address is in no run (its delay is nothing), but its checks stay a turn apart.
    if (const Entry* e = Find(w.address)) {
        at = std::max(at, w.since + Grown(e->wrong));
        if (e->last_turn) at = std::max(at, *e->last_turn + kSpacing);
    }
    return at;
}

PasswordBackoff::TimePoint PasswordBackoff::ReadyAt(const Waiter& w) const {
    if (Trusted(w.address)) return OwnReadyAt(w);
    return std::max(OwnReadyAt(w), StationTurn());
}

PasswordBackoff::TimePoint PasswordBackoff::TakeOwnTurn(Entry& e, TimePoint earliest) {
    TimePoint at = earliest;
    if (e.last_turn) at = std::max(at, *e.last_turn + kSpacing);
    e.last_turn = at;
    return at;
}

PasswordBackoff::TimePoint PasswordBackoff::TakeTurn(Entry& e, TimePoint earliest) {
    // Only made at a time the station's turn has come, so its turns are all in the past: a
    // turn booked ahead would hold every address back.
    const TimePoint at = TakeOwnTurn(e, std::max(earliest, StationTurn()));
    station_turns_.push_back(at);
    while (station_turns_.size() > static_cast<std::size_t>(kStationPerSecond))
        station_turns_.pop_front();
    return at;
}

PasswordBackoff::Place PasswordBackoff::Ask(const std::string& address, TimePoint now) {
    if (Trusted(address)) return Place{0, false};
    ForgetEnded(now);
    TimePoint place = now;
    if (Entry* e = Find(address); e && e->kept) {
        place = std::min(place, *e->kept);
        e->kept.reset();
    }
    const Ticket ticket = next_ticket_++;
    const auto self = waiting_.emplace(LineKey{place, ticket}, Waiter{address, now, place}).first;
    places_.emplace(ticket, place);
    if (ReadyAt(self->second) > now) return Place{ticket, true};
    // Its turn has come; it goes now unless a check ahead of it is due before it.
    for (auto it = waiting_.begin(); it != self; ++it)
        if (ReadyAt(it->second) <= now) return Place{ticket, true};
    waiting_.erase(self);
    places_.erase(ticket);
    TakeTurn(Touch(address, now), now);
    return Place{0, true};
}

void PasswordBackoff::Cancel(Ticket ticket, TimePoint now) {
    const auto found = places_.find(ticket);
    if (found == places_.end()) return;
    const auto it = waiting_.find(LineKey{found->second, ticket});
    places_.erase(found);
    if (it == waiting_.end()) return;
    const Waiter w = std::move(it->second);
    waiting_.erase(it);
    Entry& e = Touch(w.address, now);
    e.kept = e.kept ? std::min(*e.kept, w.place) : w.place;
}

std::vector<PasswordBackoff::Ticket> PasswordBackoff::Next(TimePoint now) const {
    std::vector<Ticket> next;
    for (const auto& [key, w] : waiting_) {
        if (next.size() >= static_cast<std::size_t>(kStationPerSecond)) break;
        if (OwnReadyAt(w) <= now) next.push_back(key.second);
    }
    return next;
}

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
        // A trusted address's check takes its address's turn only, as one made at once does:
        // the trust its address regained releases no backlog past the address's spacing.
        Entry& e = Touch(it->second.address, now);
        if (Trusted(it->second.address))
            TakeOwnTurn(e, now);
        else
            TakeTurn(e, now);
        due.push_back(it->first.second);
        places_.erase(it->first.second);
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

void PasswordBackoff::NoteGuessing(const std::string& address, TimePoint now) {
    while (!guessing_order_.empty() && now - guessing_order_.front().second > kManyWindow) {
        guessing_.erase(guessing_order_.front().first);
        guessing_order_.pop_front();
    }
    if (const auto found = guessing_.find(address); found != guessing_.end()) {
        found->second->second = now;
        guessing_order_.splice(guessing_order_.end(), guessing_order_, found->second);
        return;
    }
    if (guessing_order_.size() >= kMaxGuessing) {
        // Still inside the window: the count says "at least" until this one would have left.
        guessing_overflow_ = guessing_order_.front().second;
        guessing_.erase(guessing_order_.front().first);
        guessing_order_.pop_front();
    }
    guessing_order_.emplace_back(address, now);
    guessing_.emplace(address, std::prev(guessing_order_.end()));
}

void PasswordBackoff::NoteRunStart(TimePoint now, Answer& answer) {
    // The last kManyAddresses run starts tell whether that many came within the window.
    run_starts_.push_back(now);
    while (run_starts_.size() > static_cast<std::size_t>(kManyAddresses)) run_starts_.pop_front();
    if (run_starts_.size() < static_cast<std::size_t>(kManyAddresses) ||
        now - run_starts_.front() > kManyWindow)
        return;
    if (many_logged_ && now - *many_logged_ < kManyWindow) return;
    many_logged_ = now;
    answer.many = static_cast<int>(guessing_order_.size());
    answer.many_at_least = guessing_overflow_ && now - *guessing_overflow_ <= kManyWindow;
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
    NoteGuessing(address, now);
    if (e.wrong == 0) NoteRunStart(now, answer);
    // Counted far enough to pass every bound above, never to overflow.
    e.wrong = std::min(e.wrong + 1, 1 << 20);
    answer.wrong = e.wrong;
    // A check made at its turn is answered now; one made at once (the address was trusted
    // then) waits for the address's own turn.
    answer.at = paced ? now : TakeOwnTurn(e, now);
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
    if (!paced && !Trusted(address) && e) answer.at = TakeOwnTurn(*e, now);
    // The delays start again from nothing; the spacing and the logged run stay.
    if (e) e->wrong = 0;
    Trust(address);
    return answer;
}

}  // namespace vdl::remote
