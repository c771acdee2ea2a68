#pragma once
// The pool of local TCP ports the reader links use: 50 slots, ports first..first+49 (the
// station's pool is 8001..8050). Every reader takes two: the command port on which its reader
// program listens and the OK port on which the station waits for the greeting.
//
// Readers are opened by the player on the main thread and by the remote-access server on its
// own thread, so the pool is behind its own lock.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vdl::rec {

class ReaderPortPool {
  public:
    static constexpr int kSlots = 50;
    // Says whether a port can be used now; a port some other program holds is passed over.
    using PortProbe = std::function<bool(std::int32_t port)>;

    explicit ReaderPortPool(std::int32_t first_port, PortProbe probe = {});

    // The first free slot searching round the slots, starting with the slot handed out last
    // (slot 1 before the first); 0 when every slot is taken (or every free port is in use).
    std::int32_t Allocate();
    // Frees the slot of a port of this pool; any other value is ignored.
    void Release(std::int32_t port);

    std::int32_t FirstPort() const { return first_; }
    std::int32_t LastPort() const { return first_ + kSlots - 1; }

  private:
    const std::int32_t first_;
    PortProbe probe_;
    std::mutex pool_mu_;
    std::array<bool, kSlots> taken_{};
    int last_slot_ = 1;  // 1-based, as handed out
};

// The process-wide pool, ports 8001..8050; ports another program is listening on are passed
// over.
ReaderPortPool& ReaderPorts();
std::int32_t AllocateReaderPort();
void ReleaseReaderPort(std::int32_t port);

// True when a TCP listener could be bound to 127.0.0.1:port right now.
bool LoopbackPortFree(std::int32_t port);

}  // namespace vdl::rec
