#pragma once
// The turns of password checks (PasswordBackoff) on the remote network thread, shared by both
// servers: a check that must wait is handed back through its callback when its turn comes, on
// one timer of the network thread that runs only while some check waits.
//
// Network thread only. Every waiting check must be cancelled (or handed back) before the
// network loop ends; the servers cancel theirs when their connections go.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/thread/workerloop.h"
#include "platform/thread/workertimer.h"
#include "remote/passwordbackoff.h"

namespace vdl::remote {

class PasswordTurns {
  public:
    explicit PasswordTurns(vdl::platform::Clock& clock) : clock_(clock) {}
    PasswordTurns(const PasswordTurns&) = delete;
    PasswordTurns& operator=(const PasswordTurns&) = delete;

    // A password check from address. ticket 0: make it now. Otherwise go runs when its turn
    // comes, unless Cancel(ticket) came first.
    PasswordBackoff::Place Ask(const std::string& address, vdl::platform::WorkerLoop& loop,
                               std::function<void()> go);
    void Cancel(PasswordBackoff::Ticket ticket);
    // The waiting checks the station makes next (PasswordBackoff::Next), sorted by ticket.
    std::vector<PasswordBackoff::Ticket> Next() const;
    // What a check found (PasswordBackoff); checks of other connections that this lets go
    // now are handed back before these return.
    PasswordBackoff::Answer Wrong(const std::string& address, bool paced);
    PasswordBackoff::Answer Right(const std::string& address, bool paced);
    void Unchecked(const std::string& address, bool paced);

    const PasswordBackoff& Backoff() const { return backoff_; }

  private:
    void Fire();
    // Sets the timer for the next waiting check. may_fire: one due already is handed back at
    // once (never while a server is in the middle of a connection's change).
    void Arm(bool may_fire);

    vdl::platform::Clock& clock_;
    PasswordBackoff backoff_;
    vdl::platform::WorkerLoop* loop_ = nullptr;
    std::unique_ptr<vdl::platform::WorkerTimer> timer_;
    std::map<PasswordBackoff::Ticket, std::function<void()>> go_;
    bool firing_ = false;
};

}  // namespace vdl::remote
