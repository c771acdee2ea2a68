#pragma once
// Slows password guessing down without holding anyone but the guessers, and so that neither
// an answer nor its absence tells a guesser anything sooner.
//
// An address whose last password was right is trusted: its checks are made at once, however
// busy the station is. Every other address (a new one, or one that guessed wrong) has its
// checks wait for their turn, right or wrong, and answered as soon as they are made: the time
// of an answer is fixed before the password is looked at, so a right password is never heard
// sooner than a wrong one would have been. Its turn:
//  - per address, in a run of wrong passwords the first is checked at once and each later one
//    100 ms later than the one before, up to 1 s, and checks of one address (over any number
//    of connections of either server) are made at least 100 ms apart: at most 10 a second;
//  - for the whole station, at most 100 checks of addresses that are not trusted are made in
//    any second: at most 100 wrong answers a second to them, however many addresses guess.
//    The waiting checks go in the order of their places in the line, oldest first, among
//    those whose own turn has come, so one guessing address holds back no other, and a trusted
//    viewer never queues at all.
// A check's place is when it was asked, or, when a check of its address left the line unmade
// (its connection went: a full server closed it, or the client gave up), that check's place:
// the address asking again keeps its place instead of going to the back. The place is kept
// with the address (in the table below), so an address that asks again before 4,096 others
// have been seen keeps it; one of many thousands of addresses coming round again has lost it.
// Next() names the checks the station makes next, which a full server does not close.
// A request that ends before its password is looked at (a refused client, a malformed one)
// gives its address's turn back unless the address is in a run.
// A right password makes its address trusted and starts its delays from nothing. It releases
// no backlog: checks of the address already waiting (a guesser sharing a viewer's address,
// behind one NAT) go one by one at the address's own turns, at least 100 ms apart, and are
// answered as soon as made, right or wrong. A check already under way when its address guessed
// wrong elsewhere is answered at the address's turn too, right or wrong. A wrong password from a
// trusted address (a viewer who mistyped, or a guesser behind the viewer's address) is answered at
// once unless the spacing says later; such checks were never in the station's line, so their turns
// are booked on their address alone: however many a trusted address sends at once, they hold back
// no other address.
//
// The fifth wrong password of a run asks for one line in the events log, once: the run (and
// its line) ends, and the address is forgotten, 60 s after it was last seen. When 20 addresses
// start runs within a minute, one line for the station says so, at most one a minute, with the
// number of addresses that gave a wrong password within that minute.
// Addresses come from outside, so every table is bounded (kMaxAddresses for the runs and the
// trusted, least recently seen forgotten first; kMaxGuessing for the minute's count, which
// then says "at least"); only a right password enters the trusted one. Waiting checks are
// the connections' own requests (one each), and a connection that goes cancels its check.
//
// Network thread only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vdl::remote {

class PasswordBackoff {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Ticket = std::uint64_t;

    static constexpr std::chrono::milliseconds kSpacing{100};
    static constexpr std::chrono::milliseconds kStep{100};
    static constexpr std::chrono::milliseconds kLongest{1000};
    static constexpr int kStationPerSecond = 100;
    static constexpr std::chrono::seconds kRunEnds{60};
    static constexpr int kLoggedAt = 5;
    static constexpr int kManyAddresses = 20;
    static constexpr std::chrono::seconds kManyWindow{60};
    static constexpr std::size_t kMaxAddresses = 4096;
    // The station makes at most 6,000 checks a minute for addresses not trusted, and a trusted
    // address guesses wrong once before it is no longer trusted: far below this.
    static constexpr std::size_t kMaxGuessing = 4 * kMaxAddresses;

    // Where a password check stands. ticket 0: make it now; otherwise wait until Due gives the
    // ticket. paced: its time was fixed before the check, so its answer leaves as soon as made.
    struct Place {
        Ticket ticket = 0;
        bool paced = false;
    };
    // A password check from address asked for at now.
    Place Ask(const std::string& address, TimePoint now);
    // The waiting check will not be made (its connection went) at now; its address keeps the
    // check's place for its next check.
    void Cancel(Ticket ticket, TimePoint now);
    // The waiting checks whose turn has come at now, oldest first; they count as made now. A
    // trusted address's check takes its address's turn only, one a turn.
    std::vector<Ticket> Due(TimePoint now);
    // When Due may next give a ticket; none while nothing waits.
    std::optional<TimePoint> NextDue() const;
    std::size_t Waiting() const { return waiting_.size(); }
    // The waiting checks the station makes next: the first kStationPerSecond in the line whose
    // own address's turn has come at now (the station's turn aside), in the line's order.
    std::vector<Ticket> Next(TimePoint now) const;

    struct Answer {
        TimePoint at;                // when the answer may leave
        int wrong = 0;               // wrong passwords in the address's run so far
        bool log_run = false;        // this one makes the run worth its line in the events log
        int many = 0;                // > 0: the station's line, for this many guessing addresses
        bool many_at_least = false;  // more may have guessed (the count's table was full)
    };
    // The check found the password wrong (right). paced as Ask gave it.
    Answer Wrong(const std::string& address, TimePoint now, bool paced);
    Answer Right(const std::string& address, TimePoint now, bool paced);
    // The request ended before its password was looked at.
    void Unchecked(const std::string& address, bool paced);

    std::size_t Size() const { return table_.size(); }
    bool Trusted(const std::string& address) const { return trusted_.count(address) != 0; }

  private:
    struct Entry {
        std::string address;
        TimePoint seen{};
        int wrong = 0;
        bool logged = false;
        std::optional<TimePoint> last_turn;  // when its last paced check was made
        std::optional<TimePoint> kept;       // the place of a check that left the line unmade
    };
    struct Waiter {
        std::string address;
        TimePoint since;  // asked
        TimePoint place;  // its place in the line
    };
    // Place, then ticket: the line's order.
    using LineKey = std::pair<TimePoint, Ticket>;
    Entry* Find(const std::string& address);
    const Entry* Find(const std::string& address) const;
    // Found or made, and seen now.
    Entry& Touch(const std::string& address, TimePoint now);
    void ForgetEnded(TimePoint now);
    void Trust(const std::string& address);
    TimePoint ReadyAt(const Waiter& w) const;
    // The earliest time the station gives its next turn.
    TimePoint StationTurn() const;
    // When the address's own turn comes for the waiter, the station's turn aside.
    TimePoint OwnReadyAt(const Waiter& w) const;
    // Takes the address's and the station's next turn at or after `earliest`.
    TimePoint TakeTurn(Entry& e, TimePoint earliest);
    // Takes the address's next turn only: a check made at once for a trusted address.
    TimePoint TakeOwnTurn(Entry& e, TimePoint earliest);
    // The station's line of many guessing addresses, when a run starts at now.
    void NoteRunStart(TimePoint now, Answer& answer);
    void NoteGuessing(const std::string& address, TimePoint now);

    // Least recently seen first.
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> table_;
    std::list<std::string> trusted_order_;
    std::unordered_map<std::string, std::list<std::string>::iterator> trusted_;
    // The line: oldest place first.
    std::map<LineKey, Waiter> waiting_;
    std::unordered_map<Ticket, TimePoint> places_;
    Ticket next_ticket_ = 1;
    // The station's last kStationPerSecond turns, oldest first.
    std::deque<TimePoint> station_turns_;
    // The last kManyAddresses run starts, oldest first.
    std::deque<TimePoint> run_starts_;
    std::optional<TimePoint> many_logged_;
    // The addresses that gave a wrong password within kManyWindow, least recently first; and
    // when one still inside the window was last forgotten for room.
    std::list<std::pair<std::string, TimePoint>> guessing_order_;
    std::unordered_map<std::string, std::list<std::pair<std::string, TimePoint>>::iterator>
        guessing_;
    std::optional<TimePoint> guessing_overflow_;
};

}  // namespace vdl::remote
