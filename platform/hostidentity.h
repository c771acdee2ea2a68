#pragma once
// How this installation names itself to its peers (remote viewers, the failover partner) and
// where its listeners bind.
#include <string>

namespace vdl::platform {

// $VARDOLIN_SERVER_NAME when set and not empty, else the host name ("" when it cannot be read).
std::string InstallationName();

// $VARDOLIN_LISTEN_ADDRESS when set and not empty (two stations on 127.0.0.1 and 127.0.0.2 of
// one machine), else "" for every interface.
std::string ListenAddress();

}  // namespace vdl::platform
