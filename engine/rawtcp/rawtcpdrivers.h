#pragma once
// The raw TCP drivers: each runs its camera protocol on the connection's TCP client for one
// connection attempt. The driver binds the protocol to the client's events, connects, and
// pumps the thread's loop until the connection is given up (an error, a bad header, the
// camera closing a type-8 connection, the watchdog), the camera stops or the thread is told
// to end; all protocol work happens in the events, called from the pump.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/http/driverhost.h"

namespace vdl::engine::rawtcp {

inline constexpr int kImgHdrDefaultPort = 8080;
inline constexpr int kCtrlDefaultPort = 7777;
inline constexpr int kLengthDefaultPort = 4321;

// Lumivex web view (type 2), Didiv (type 4), Hawking (type 8).
void RunImgHdrProtocol(http::DriverHost& host);
void RunCtrlProtocol(http::DriverHost& host);
void RunLengthProtocol(http::DriverHost& host);
// The driver of a raw TCP connection type; other types run nothing.
void RunRawTcpType(http::DriverHost& host, std::int32_t type);

// The host to connect to: the address up to its first ":" (a port written there is not
// used; the record's VideoPort is).
std::string RemoteHostOf(std::string_view address);

}  // namespace vdl::engine::rawtcp
