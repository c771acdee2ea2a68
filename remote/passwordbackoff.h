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
//    any second: at most 100 wrong answers a second, however many addresses guess. The
//    waiting checks go oldest first among those whose own turn has come, so one guessing
//    address holds back no other, and a trusted viewer never queues at all.
// A request that ends before its password is looked at (a refused client, a malformed one)
// gives its address's turn back unless the address is in a run.
// A right password makes its address trusted and starts its delays from nothing. A check
// already under way when its address guessed wrong elsewhere is answered at the address's
// turn too, right or wrong. A wrong password from a trusted address (a viewer who mistyped, or
// a guesser behind the viewer's address) is answered at once unless the spacing says later.
//
// The fifth wrong password of a run asks for one line in the events log, once: the run (and
// its line) ends, and the address is forgotten, 60 s after it was last seen. When 20 addresses
// start runs within a minute, one line for the station says so, at most one a minute.
// Addresses come from outside, so both tables are bounded (kMaxAddresses each, least recently
// seen forgotten first); only a right password enters the trusted one. Waiting checks are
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

    // Where a password check stands. ticket 0: make it now; otherwise wait until Due gives the
    // ticket. paced: its time was fixed before the check, so its answer leaves as soon as made.
    struct Place {
        Ticket ticket = 0;
        bool paced = false;
    };
    // A password check from address asked for at now.
    Place Ask(const std::string& address, TimePoint now);
    // The waiting check will not be made (its connection went).
    void Cancel(Ticket ticket);
    // The waiting checks whose turn has come at now, oldest first; they count as made now.
    std::vector<Ticket> Due(TimePoint now);
    // When Due may next give a ticket; none while nothing waits.
    std::optional<TimePoint> NextDue() const;
    std::size_t Waiting() const { return waiting_.size(); }

    struct Answer {
        TimePoint at;          // when the answer may leave
        int wrong = 0;         // wrong passwords in the address's run so far
        bool log_run = false;  // this one makes the run worth its line in the events log
        int many = 0;          // > 0: the station's line, for this many guessing addresses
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
    };
    struct Waiter {
        std::string address;
        TimePoint since;
    };
    Entry* Find(const std::string& address);
    const Entry* Find(const std::string& address) const;
    // Found or made, and seen now.
    Entry& Touch(const std::string& address, TimePoint now);
    void ForgetEnded(TimePoint now);
    void Trust(const std::string& address);
    TimePoint ReadyAt(const Waiter& w) const;
    // The earliest time the station gives its next turn.
    TimePoint StationTurn() const;
    // Takes the address's and the station's next turn at or after `earliest`.
    TimePoint TakeTurn(Entry& e, TimePoint earliest);
    int NoteRunStart(TimePoint now);

    // Least recently seen first.
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> table_;
    std::list<std::string> trusted_order_;
    std::unordered_map<std::string, std::list<std::string>::iterator> trusted_;
    // Tickets rise, so the map is oldest first.
    std::map<Ticket, Waiter> waiting_;
    Ticket next_ticket_ = 1;
    // The station's last kStationPerSecond turns, oldest first.
    std::deque<TimePoint> station_turns_;
    std::deque<TimePoint> run_starts_;
    std::optional<TimePoint> many_logged_;
};

}  // namespace vdl::remote
