#pragma once
// Slows password guessing down without holding anyone but the guesser. Wrong passwords from one
// address are answered later and later: the first of a run at once, each later one 100 ms
// later than the one before, up to 1 s; and however many connections (of either server) they
// come over, the wrong answers to one address leave at least 100 ms apart, so it gets at most
// 10 a second. Only the time of the reply moves: the 802 itself is the same, and the network
// thread never waits for it (the caller holds the reply back on a timer).
//
// A right password from the address is served at once and starts the delays from nothing: a
// viewer who mistyped is not kept waiting afterwards. The 100 ms spacing of wrong answers
// still holds, so a guesser behind the same address as a real viewer gains nothing from the
// viewer's requests. The fifth wrong password of a run asks for one line in the events log,
// once: the run (and its line) ends, and the address is forgotten, only 60 s after its last
// wrong password, so a guesser sharing an address with a viewer writes no line per viewer
// request. Addresses come from outside, so the table is bounded: past kMaxAddresses the
// address whose last wrong password is oldest is forgotten first.
//
// Network thread only.
#include <chrono>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace vdl::remote {

class PasswordBackoff {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr std::chrono::milliseconds kSpacing{100};
    static constexpr std::chrono::milliseconds kStep{100};
    static constexpr std::chrono::milliseconds kLongest{1000};
    static constexpr std::chrono::seconds kRunEnds{60};
    static constexpr int kLoggedAt = 5;
    static constexpr std::size_t kMaxAddresses = 4096;

    struct Answer {
        TimePoint at;          // when the 802 may leave
        int wrong = 0;         // wrong passwords in the run so far
        bool log_run = false;  // this one makes the run worth its line in the events log
    };
    // A wrong password from address, judged at now.
    Answer Wrong(const std::string& address, TimePoint now);
    // A right password from address.
    void Right(const std::string& address);
    std::size_t Size() const { return table_.size(); }

  private:
    struct Entry {
        std::string address;
        int wrong = 0;
        bool logged = false;
        TimePoint last_wrong{};
        TimePoint next_free{};  // the earliest time the next wrong answer may leave
    };
    void ForgetEnded(TimePoint now);

    // Least recently wrong first.
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> table_;
};

}  // namespace vdl::remote
