#pragma once
// A server's table of known clients, keyed without regard to case (the binary form keys by
// client id, the HTTP form by remote address). Any thread.
//
// A new client gets a record only after its password proved good, so requests with bogus ids
// and wrong passwords cannot fill the table. A known key seen from another address is refused
// (820) until the purge drops its record; a new key finds the table full at racmaxclients (822).
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "remote/tclientauthrecord.h"

namespace vdl::remote {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class ClientTable {
  public:
    // A record unused for longer than this goes at the next purge tick.
    static constexpr std::chrono::seconds kIdleLimit{20};

    ClientTable(vdl::platform::Clock& clock, int max_clients)
        : clock_(clock), max_clients_(max_clients) {}

    struct Admission {
        std::int32_t status = 0;  // 0 = admitted; 820, 822 or the password's refusal
        std::shared_ptr<tclientauthrecord> record;
    };
    // password_status runs outside the lock is not needed: it is a pure comparison.
    // It returns an odd status for a good password; a new client is added only then.
    Admission Admit(const std::string& key, const std::string& address, std::int32_t port,
                    const std::string& clientregid, std::uint16_t connection_id,
                    std::int32_t password_status);

    // Drops the first record (in key order) unused for more than kIdleLimit; true when one went.
    bool PurgeOne();
    std::size_t Size() const;
    std::vector<std::shared_ptr<tclientauthrecord>> Records() const;

  private:
    vdl::platform::Clock& clock_;
    const int max_clients_;
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<tclientauthrecord>, CaseInsensitiveLess> table_;
};

}  // namespace vdl::remote
