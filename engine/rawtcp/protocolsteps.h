#pragma once
// Steps that more than one raw TCP protocol takes in the same way, on its ProtocolHost.
#include <string_view>

#include "engine/rawtcp/protocolhost.h"

namespace vdl::engine::rawtcp {

// The client's connected event of a protocol that speaks first: a failed connect (code not
// 0) gives the connection up, an open one gets the protocol's first message.
void SendOnConnect(ProtocolHost& host, int code, std::string_view first_message);

// The start of handling picture bytes: the camera is alive, the watchdog is off while the
// bytes are handled, the connection is up and pictures arrive. False when the thread is
// ending: the connection is then closed and the bytes are left alone.
bool BeginPictureBytes(ProtocolHost& host);

}  // namespace vdl::engine::rawtcp
