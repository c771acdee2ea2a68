#pragma once
// One known remote client: where its first accepted request came from and when it was last
// used. Shared between the client table and the requests that use it, so a purge never frees
// a record a request still holds.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clock.h"

namespace vdl::remote {

class tracmjpegplayer;

struct tclientauthrecord {
    std::string remote_address;
    std::int32_t remote_port = 0;
    std::string clientregid;
    std::uint16_t connection_id = 0;
    // Guarded by the client table's lock.
    vdl::platform::Clock::MonoTime last_use{};
    // The client's own recording player; its lock serialises the client's recording commands.
    std::shared_ptr<tracmjpegplayer> player;
    std::mutex player_lock;
};

}  // namespace vdl::remote
